// The built-in rich-text templates filled from the small fixed document,
// compared run by run with the expected output under
// tests/data/render/richtext: every run's text and every attribute it sets.
// Run with TQ_UPDATE_EXPECTED=1 to write the files afresh (then read them
// through).

#include "../text/TextFixtures.h"

#include "TestData.h"

#include "render/TemplateBuilder.h"
#include "richtext/AttributedString.h"
#include "richtext/BuiltInRichText.h"

#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

namespace tq {
namespace {

QString number(double value) { return QString::number(value, 'g', 17); }

QString color(const QColor &c)
{
    const QRgba64 rgba = c.rgba64();
    return QStringLiteral("rgba64(%1,%2,%3,%4)").arg(rgba.red()).arg(rgba.green()).arg(rgba.blue()).arg(rgba.alpha());
}

// Every field the attributes set, one "name=value" after the other.
QString describe(const TextAttributes &a)
{
    QStringList fields;
    const auto add = [&fields](const char *name, const auto &value, auto format) {
        if (value)
            fields.append(QString::fromLatin1(name) + u'=' + format(*value));
    };
    const auto text = [](const QString &s) { return u'"' + s + u'"'; };
    const auto flag = [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); };
    const auto integer = [](auto i) { return QString::number(int(i)); };
    add("fontFamily", a.fontFamily, text);
    add("fontSize", a.fontSize, number);
    add("bold", a.bold, flag);
    add("italic", a.italic, flag);
    add("underline", a.underline, flag);
    add("strikethrough", a.strikethrough, flag);
    add("foregroundColor", a.foregroundColor, color);
    add("backgroundColor", a.backgroundColor, color);
    add("link", a.link, text);
    add("baselineOffset", a.baselineOffset, number);
    add("superscript", a.superscript, integer);
    add("attachment", a.attachment, [](const TextAttachment &t) {
        return QStringLiteral("%1 %2x%3 sha1:%4")
            .arg(t.fileName, number(t.width), number(t.height),
                 QString::fromLatin1(QCryptographicHash::hash(t.data, QCryptographicHash::Sha1).toHex()));
    });
    add("alignment", a.alignment, integer);
    add("headIndent", a.headIndent, number);
    add("tailIndent", a.tailIndent, number);
    add("firstLineHeadIndent", a.firstLineHeadIndent, number);
    add("paragraphSpacingBefore", a.paragraphSpacingBefore, number);
    add("paragraphSpacingAfter", a.paragraphSpacingAfter, number);
    add("lineHeightMultiple", a.lineHeightMultiple, number);
    add("tabStops", a.tabStops, [](const QList<TabStop> &stops) {
        QStringList list;
        for (const TabStop &stop : stops)
            list.append(number(stop.location) + u'/' + QString::number(int(stop.alignment)));
        return u'[' + list.join(u',') + u']';
    });
    add("baseWritingDirection", a.baseWritingDirection, integer);
    return fields.join(u' ');
}

// One line per run: its text (line breaks shown as "\n") and its attributes.
QString describe(const AttributedString &s)
{
    QString out;
    qsizetype position = 0;
    for (const AttributeRun &run : s.runs()) {
        QString piece = s.text().mid(position, run.length);
        piece.replace(u'\\', QStringLiteral("\\\\")).replace(u'\n', QStringLiteral("\\n"));
        out += u'[' + piece + QStringLiteral("] ") + describe(run.attributes) + u'\n';
        position += run.length;
    }
    return out;
}

struct BuiltInCase {
    const char *file;
    const char *templateName;
    const char *lang;
};

void PrintTo(const BuiltInCase &c, std::ostream *os)
{
    *os << c.file;
}

class BuiltInRichTexts : public testing::TestWithParam<BuiltInCase>
{
};

TEST_P(BuiltInRichTexts, FillRunByRunAsExpected)
{
    const BuiltInCase &c = GetParam();
    const std::optional<AttributedString> templ = loadBuiltInRichText(QString::fromLatin1(c.templateName));
    ASSERT_TRUE(templ.has_value());
    const auto changelog = test::sampleChangelog();
    const AttributedString filled =
        TemplateBuilder::fillTemplateRTFD(*templ, QString::fromLatin1(c.lang), *changelog, 99999);
    const QString file = QStringLiteral("render/richtext/%1").arg(QString::fromLatin1(c.file));

    if (qEnvironmentVariableIsSet("TQ_UPDATE_EXPECTED")) {
        QFile out(test::testDataPath(file));
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(describe(filled).toUtf8());
        return;
    }
    EXPECT_EQ(describe(filled).toStdString(), test::readTestData(file).toStdString());
}

const BuiltInCase cases[] = {
    {"rftdTemplate.txt", "rftdTemplate", "en"},
    {"rftdTemplate-de.txt", "rftdTemplate", "de"},
    {"rftdTemplate_2.txt", "rftdTemplate_2", "en"},
    {"rftdTemplate_2-de.txt", "rftdTemplate_2", "de"},
};

INSTANTIATE_TEST_SUITE_P(RichTextFilling, BuiltInRichTexts, testing::ValuesIn(cases));

} // namespace
} // namespace tq
