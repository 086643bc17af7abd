#include "render/MarkdownRenderer.h"

#include <gtest/gtest.h>

namespace tq {
namespace {

struct MarkdownCase {
    const char *name;
    const char *markdown;
    const char *html;
};

class MarkdownRendererCases : public ::testing::TestWithParam<MarkdownCase>
{
};

TEST_P(MarkdownRendererCases, RendersTheExtensions)
{
    const MarkdownCase &c = GetParam();
    EXPECT_EQ(MarkdownRenderer::toHtml(QString::fromUtf8(c.markdown)), QString::fromUtf8(c.html));
}

INSTANTIATE_TEST_SUITE_P(
    Gfm, MarkdownRendererCases,
    ::testing::Values(
        MarkdownCase{"Table",
                     "| Type | Text |\n|:-----|-----:|\n| ✨ | New |\n",
                     "<table>\n<thead>\n<tr>\n<th align=\"left\">Type</th>\n<th align=\"right\">Text</th>\n"
                     "</tr>\n</thead>\n<tbody>\n<tr>\n<td align=\"left\">✨</td>\n<td align=\"right\">New</td>\n"
                     "</tr>\n</tbody>\n</table>\n"},
        MarkdownCase{"TaskList",
                     "- [ ] open\n- [x] done\n",
                     "<ul>\n<li><input type=\"checkbox\" disabled=\"\" /> open</li>\n"
                     "<li><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>\n</ul>\n"},
        MarkdownCase{"Strikethrough", "~~old~~ new\n", "<p><del>old</del> new</p>\n"},
        MarkdownCase{"Autolink", "see www.example.org now\n",
                     "<p>see <a href=\"http://www.example.org\">www.example.org</a> now</p>\n"},
        MarkdownCase{"InlineCodeAndQuote", "> `x < y`\n",
                     "<blockquote>\n<p><code>x &lt; y</code></p>\n</blockquote>\n"},
        MarkdownCase{"Empty", "", ""}),
    [](const ::testing::TestParamInfo<MarkdownCase> &caseInfo) { return std::string(caseInfo.param.name); });

// Safe mode: a filled template comes from anywhere, so nothing it holds may
// turn into markup that runs or loads something.
TEST(MarkdownRenderer, LeavesOutRawHtmlAndScriptLinks)
{
    const QString html = MarkdownRenderer::toHtml(QStringLiteral(
        "<script>alert(1)</script>\n\n"
        "Text <img src=x onerror=alert(2)> more\n\n"
        "[click](javascript:alert(3)) ![img](vbscript:x) <iframe src=\"https://example.org\"></iframe>\n"));
    EXPECT_FALSE(html.contains(QStringLiteral("<script"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("onerror"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("javascript:"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("vbscript:"))) << html.toStdString();
    EXPECT_FALSE(html.contains(QStringLiteral("<iframe"))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("raw HTML omitted"))) << html.toStdString();
}

TEST(MarkdownRenderer, KeepsTextThatLooksLikeMarkupEscaped)
{
    // What Mustache escaped in a filled template stays text.
    EXPECT_EQ(MarkdownRenderer::toHtml(QStringLiteral("a &lt;b&gt; &amp; &apos;c&apos;")),
              QStringLiteral("<p>a &lt;b&gt; &amp; 'c'</p>\n"));
}

TEST(MarkdownRenderer, PageCarriesStyleAndForbidsEveryLoad)
{
    const QString page = MarkdownRenderer::page(QStringLiteral("<p>x</p>\n"), QStringLiteral("body { color: red; }"));
    EXPECT_TRUE(page.startsWith(QStringLiteral("<!DOCTYPE html>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<style>\nbody { color: red; }\n</style>")));
    EXPECT_TRUE(page.contains(QStringLiteral("default-src 'none'")));
    EXPECT_TRUE(page.contains(QStringLiteral("<body>\n<p>x</p>\n</body>")));
}

} // namespace
} // namespace tq
