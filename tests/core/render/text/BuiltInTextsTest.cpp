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

} // namespace
} // namespace tq
