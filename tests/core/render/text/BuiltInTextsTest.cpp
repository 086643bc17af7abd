// Every built-in text filled from the small fixed document, compared with
// the expected output under tests/data/render/text. Run with
// TQ_UPDATE_EXPECTED=1 to write the files afresh (then read them through).

#include "TextFixtures.h"

#include "TestData.h"

#include "model/BuiltInTemplates.h"
#include "model/Changelog.h"
#include "model/Template.h"
#include "render/TemplateBuilder.h"

#include <QFile>

#include <gtest/gtest.h>

namespace tq {
namespace {

struct BuiltInCase {
    const char *name;
    const QString &(*text)();
    const QString &kind;
    const char *lang;
};

void PrintTo(const BuiltInCase &c, std::ostream *os)
{
    *os << c.name;
}

class BuiltInTexts : public testing::TestWithParam<BuiltInCase>
{
};

TEST_P(BuiltInTexts, FillAsExpected)
{
    const BuiltInCase &c = GetParam();
    const auto changelog = test::sampleChangelog();
    const QString filled =
        TemplateBuilder::fillTemplate(c.text(), QString::fromUtf8(c.lang), *changelog, 99999, c.kind);
    const QString file = QStringLiteral("render/text/%1").arg(QString::fromUtf8(c.name));

    if (qEnvironmentVariableIsSet("TQ_UPDATE_EXPECTED")) {
        QFile out(test::testDataPath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(filled.toUtf8());
        return;
    }
    EXPECT_EQ(filled.toStdString(), test::readTestData(file).toStdString());
}

const BuiltInCase cases[] = {
    {"text.txt", &builtInTextTemplate, Template::kText, "en"},
    {"textGrouped.txt", &builtInTextTemplateGrouped, Template::kText, "en"},
    {"markdown.md", &builtInMarkdownTemplate, Template::kMarkdown, "en"},
    {"markdownGrouped.md", &builtInMarkdownTemplateGrouped, Template::kMarkdown, "en"},
    {"markdown-de.md", &builtInMarkdownTemplate, Template::kMarkdown, "de"},
    {"html.html", &builtInHTMLTemplate, Template::kHTML, "en"},
    {"htmlGrouped.html", &builtInHTMLTemplateGrouped, Template::kHTML, "en"},
};

std::string caseName(const testing::TestParamInfo<BuiltInCase> &info)
{
    std::string name = info.param.name;
    for (char &ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Render, BuiltInTexts, testing::ValuesIn(cases), caseName);

// A change without a category must not leave empty emphasis behind: "******"
// on a line of its own is a horizontal rule in Markdown, and "****** `Sync`"
// shows stray asterisks.
TEST(BuiltInMarkdown, ChangeWithoutCategoryPrintsNoEmphasis)
{
    const auto changelog = test::sampleChangelog();
    for (const QString *text : {&builtInMarkdownTemplate(), &builtInMarkdownTemplateGrouped()}) {
        for (const char *lang : {"en", "de"}) {
            const QString filled =
                TemplateBuilder::fillTemplate(*text, QString::fromUtf8(lang), *changelog, 99999, Template::kMarkdown);
            SCOPED_TRACE(filled.toStdString());
            EXPECT_FALSE(filled.contains(QStringLiteral("******")));
            // The categories that do exist keep their emphasis.
            EXPECT_TRUE(filled.contains(QStringLiteral("***UI***")) || filled.contains(QStringLiteral("***Sync***")));
        }
    }
}

} // namespace
} // namespace tq
