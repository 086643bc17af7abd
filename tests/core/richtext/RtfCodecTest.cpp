/*
 * Tests reading and writing rich text as RTF: RtfWriter turns an AttributedString into RTF bytes,
 * RtfReader parses bytes back into an optional AttributedString, and richTextFileData with
 * readRichTextData carry attachments with their file names in a single-file form. One test writes
 * a sample using most attributes and expects to read it back equal; others read fixture files from
 * the test data and check chosen attributes at positions found with indexOf. Table-driven tests
 * cover Unicode escapes and their fallback characters, malformed and deeply nested input, font
 * character sets and hyperlink field instructions.
 */
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "richtext/RtfdPackage.h"

#include "TestData.h"


#include <gtest/gtest.h>

using namespace tq;
using tq::test::tinyPng;

namespace {

AttributedString richSample()
{
    // The sample mixes a centred bold title paragraph with a justified body paragraph whose runs
    // each add one attribute, so a round trip shows whether each survives on its own.
    AttributedString s;
    TextAttributes title;
    title.fontFamily = QStringLiteral("Helvetica");
    title.fontSize = 18;
    title.bold = true;
    title.foregroundColor = QColor(200, 30, 40);
    title.alignment = TextAlignment::Center;
    title.paragraphSpacingAfter = 6;
    s.append(QStringLiteral("Title\n"), title);

    TextAttributes body;
    body.fontFamily = QStringLiteral("Times New Roman");
    body.fontSize = 12.5;
    body.headIndent = 36;
    body.firstLineHeadIndent = 18;
    body.tailIndent = 10;
    body.paragraphSpacingBefore = 4;
    body.lineHeightMultiple = 1.2;
    body.alignment = TextAlignment::Justified;
    body.tabStops = QList<TabStop>{{72, TextAlignment::Left}, {144, TextAlignment::Right}};
    // The body text holds braces, a backslash and a tab, which RTF uses as syntax, plus non-ASCII
    // letters and an emoji outside the Basic Multilingual Plane, which need Unicode escapes.
    s.append(QStringLiteral("Plain {braces} \\ back\tslash, café, € and 🚀 "), body);
    TextAttributes styled = body;
    styled.italic = true;
    styled.underline = true;
    styled.strikethrough = true;
    styled.backgroundColor = QColor(255, 255, 0);
    s.append(QStringLiteral("styled"), styled);
    TextAttributes link = body;
    link.link = QStringLiteral("https://example.org/caf\u00e9?a=b&c=d");
    s.append(QStringLiteral(" link"), link);
    TextAttributes raised = body;
    raised.superscript = 1;
    raised.baselineOffset = 3;
    s.append(QStringLiteral("2"), raised);
    TextAttributes notBold = body;
    notBold.bold = false;
    // notBold sets bold to false explicitly, which differs from leaving it unset, and U+2028 is a
    // line break inside the paragraph.
    s.append(QStringLiteral(" line\u2028break\n"), notBold);
    // The last two appends carry no attributes, so the empty paragraph and "last" must come back
    // with an empty set.
    s.append(QStringLiteral("\n"));
    s.append(QStringLiteral("last"));
    return s;
}

// Reports the first difference found: the two texts in full if they differ, else the first
// position whose attributes differ with bold, link, family and alignment of both sides; if neither
// differs, only the run layout does.
QString describeDifference(const AttributedString &a, const AttributedString &b)
{
    if (a.text() != b.text())
        return QStringLiteral("text: \"%1\" vs \"%2\"").arg(a.text(), b.text());
    for (qsizetype i = 0; i < a.length(); ++i) {
        if (a.attributesAt(i) != b.attributesAt(i))
            return QStringLiteral("attributes differ at %1: bold %2/%3 link %4/%5 family %6/%7 align %8/%9").arg(i).arg(a.attributesAt(i).bold.value_or(-1)).arg(b.attributesAt(i).bold.value_or(-1)).arg(a.attributesAt(i).link.value_or("-"), b.attributesAt(i).link.value_or("-"), a.attributesAt(i).fontFamily.value_or("-"), b.attributesAt(i).fontFamily.value_or("-")).arg(int(a.attributesAt(i).alignment.value_or(TextAlignment(9)))).arg(int(b.attributesAt(i).alignment.value_or(TextAlignment(9))));
    }
    return QStringLiteral("runs differ");
}

} // namespace

TEST(RtfCodecTest, OurOwnRtfReadsBackEqual)
{
    const AttributedString original = richSample();
    const QByteArray rtf = RtfWriter::write(original);
    const std::optional<AttributedString> read = RtfReader::read(rtf);
    ASSERT_TRUE(read.has_value());
    // On failure the written RTF is printed after the difference, to show what the writer
    // produced.
    EXPECT_EQ(*read, original) << describeDifference(*read, original).toStdString() << "\n" << rtf.toStdString();
}

TEST(RtfCodecTest, SingleFileFormCarriesAttachmentsWithTheirNames)
{
    AttributedString s(QStringLiteral("Logo: "));
    TextAttributes image;
    image.attachment = TextAttachment{QStringLiteral("logo.png"), tinyPng(), 32, 16};
    s.append(QString(QChar(0xFFFC)), image);
    TextAttributes file;
    file.attachment = TextAttachment{QStringLiteral("notes.txt"), QByteArray("some notes\n"), 0, 0};
    s.append(QString(QChar(0xFFFC)), file);
    s.append(QStringLiteral(" end"));

    // The single-file form must bring back both attachments with data, names and sizes, so the
    // whole string compares equal.
    const std::optional<AttributedString> read = readRichTextData(richTextFileData(s));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, s) << describeDifference(*read, s).toStdString();

    // Plain RTF embeds the picture only.
    const std::optional<AttributedString> plain = RtfReader::read(RtfWriter::write(s));
    ASSERT_TRUE(plain.has_value());
    // Only one U+FFFC remains, so the text-file attachment is dropped along with its character;
    // index 6 is just after "Logo: ".
    EXPECT_EQ(plain->text(), QStringLiteral("Logo: \uFFFC end"));
    EXPECT_EQ(plain->attributesAt(6).attachment->data, tinyPng());
}

TEST(RtfCodecTest, ReadsCocoaRtf)
{
    const std::optional<AttributedString> s = RtfReader::read(test::readTestData(QStringLiteral("richtext/cocoa.rtf")));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text(), QStringLiteral("Title\nPlain café € and italic and a link\nIndented struck 2"));

    const TextAttributes title = s->attributesAt(0);
    // The family comes back as the name written in the file's font table, "Helvetica-Bold", while
    // bold is also set.
    EXPECT_EQ(title.fontFamily, QStringLiteral("Helvetica-Bold"));
    EXPECT_EQ(title.fontSize, 18);
    EXPECT_EQ(title.bold, true);
    EXPECT_EQ(title.foregroundColor, QColor(255, 0, 0));
    EXPECT_EQ(title.alignment, TextAlignment::Center);

    const qsizetype italic = s->indexOf(QStringLiteral("italic"));
    EXPECT_EQ(s->attributesAt(italic).italic, true);
    EXPECT_FALSE(s->attributesAt(italic).foregroundColor.has_value());  // \cf0 is the default colour
    const qsizetype link = s->indexOf(QStringLiteral("a link"));
    EXPECT_EQ(s->attributesAt(link).link, QStringLiteral("https://example.org/"));
    EXPECT_EQ(s->attributesAt(link).underline, true);
    EXPECT_EQ(s->attributesAt(link).foregroundColor, QColor(0, 0, 255));
    // The character just before "a link" is a space outside the field result, so it carries no
    // link.
    EXPECT_FALSE(s->attributesAt(link - 1).link.has_value());

    const qsizetype indented = s->indexOf(QStringLiteral("Indented"));
    const TextAttributes paragraph = s->attributesAt(indented);
    EXPECT_EQ(paragraph.headIndent, 36);
    EXPECT_EQ(paragraph.firstLineHeadIndent, 18);
    EXPECT_EQ(paragraph.paragraphSpacingAfter, 6);
    EXPECT_EQ(paragraph.lineHeightMultiple, 1.2);
    EXPECT_EQ(s->attributesAt(s->indexOf(QStringLiteral("struck"))).strikethrough, true);
    EXPECT_EQ(s->attributesAt(s->length() - 1).superscript, 1);
    EXPECT_EQ(s->attributesAt(s->indexOf(QStringLiteral("Plain"))).tabStops,
              (QList<TabStop>{{28.3, TextAlignment::Left}, {56.65, TextAlignment::Left}}));
}

TEST(RtfCodecTest, ReadsLibreOfficeRtfWithCodePages)
{
    const std::optional<AttributedString> s =
        RtfReader::read(test::readTestData(QStringLiteral("richtext/libreoffice.rtf")));
    ASSERT_TRUE(s.has_value());
    // Style sheet, info and page descriptions leave no text behind.
    EXPECT_EQ(s->text(), QStringLiteral("Grüße – plain\nПривет\n"));
    EXPECT_EQ(s->attributesAt(0).bold, true);
    EXPECT_EQ(s->attributesAt(0).foregroundColor, QColor(0, 128, 0));
    EXPECT_EQ(s->attributesAt(0).fontFamily, QStringLiteral("Liberation Sans"));
    const TextAttributes second = s->attributesAt(s->indexOf(QStringLiteral("Привет")));
    EXPECT_EQ(second.fontFamily, QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(second.alignment, TextAlignment::Right);
    EXPECT_EQ(second.headIndent, 28.35);
}

TEST(RtfCodecTest, ReadsWordRtfWithPicturesAndDoubleByteText)
{
    const std::optional<AttributedString> s = RtfReader::read(test::readTestData(QStringLiteral("richtext/word.rtf")));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text(),
              QStringLiteral("Heading one\nText with \u201Cquotes\u201D and a link. Japanese: 日本\n\uFFFC\n"));
    EXPECT_EQ(s->attributesAt(0).fontSize, 16);
    EXPECT_EQ(s->attributesAt(0).alignment, TextAlignment::Center);
    EXPECT_EQ(s->attributesAt(s->indexOf(QStringLiteral("a link"))).link, QStringLiteral("https://example.com/page"));
    // The picture is looked up at the object replacement character standing for it in the text.
    const std::optional<TextAttachment> picture = s->attributesAt(s->indexOf(QChar(0xFFFC))).attachment;
    ASSERT_TRUE(picture.has_value());
    EXPECT_TRUE(picture->data.startsWith("\x89PNG"));
    EXPECT_EQ(picture->fileName, QStringLiteral("Image 1.png"));
    EXPECT_DOUBLE_EQ(picture->width, 0.375);  // 15 twips at 50 %
}

TEST(RtfCodecTest, UnicodeEscapesSkipTheirFallbacks)
{
    struct Case { QByteArray rtf; QString text; };
    const Case cases[] = {
        {"{\\rtf1 a\\u8364?b}", QStringLiteral("a€b")},
        {"{\\rtf1\\uc2 a\\u8364??b}", QStringLiteral("a€b")},
        {"{\\rtf1\\uc0 a\\u8364 b}", QStringLiteral("a€b")},
        {"{\\rtf1 a\\u-10179?\\u-8576?b}", QStringLiteral("a🚀b")},
        {"{\\rtf1 {\\uc1 a\\u8364\\'80}b}", QStringLiteral("a€b")},
        {"{\\rtf1 x\\~y\\_z\\line w\\tab v}", QStringLiteral("x\u00A0y\u2011z\u2028w\tv")},
        {"{\\rtf1\\ansi\\ansicpg1251 \\'cf}", QStringLiteral("П")},
        {"{\\rtf1\\mac \\'8a}", QStringLiteral("ä")},
    };
    for (const Case &c : cases) {
        const std::optional<AttributedString> s = RtfReader::read(c.rtf);
        ASSERT_TRUE(s.has_value()) << c.rtf.toStdString();
        EXPECT_EQ(s->text(), c.text) << c.rtf.toStdString();
    }
}

TEST(RtfCodecTest, HostileInputGivesAnErrorOrBestEffortText)
{
    // 100000 nested groups, each opening bold and none closed, must still yield the inner text.
    QByteArray deep = "{\\rtf1 ";
    for (int i = 0; i < 100000; ++i)
        deep += "{\\b ";
    deep += "deep";
    QByteArray junk = "{\\rtf1 ";
    // The bytes follow a fixed arithmetic pattern over all 256 values; the only check is that
    // reading gives some result.
    for (int i = 0; i < 5000; ++i)
        junk += char((i * 7919) % 256);

    // readable says whether a value must come back; the text is checked only then, and otherwise
    // the error out-parameter must have been filled.
    struct Case { QByteArray rtf; bool readable; QString text; };
    const Case cases[] = {
        {"", false, {}},
        {"plain text", false, {}},
        {"{\\rtf1 unbalanced", true, QStringLiteral("unbalanced")},
        {"{\\rtf1 a}}}}} b}", true, QStringLiteral("a b")},
        {"{\\rtf1 \\fs99999999999999999999 big\\u99999999999999 x}", true, QStringLiteral("big\uFFFD")},
        {"{\\rtf1 \\bin99999999999 abc}", true, QString()},
        {"{\\rtf1 {\\pict\\pngblip 89504e47zz", true, QString()},
        {"{\\rtf1 {\\*\\unknown skipped {nested}} kept}", true, QStringLiteral(" kept")},
        {"{\\rtf1 {\\*\\x {\\field{\\*\\fldinst HYPERLINK \"a\"}{\\fldrslt hidden}}}shown}", true,
         QStringLiteral("shown")},
        {"{\\rtf1 {\\nonshppict{\\pict\\pngblip 89504e470d0a1a0a}}x}", true, QStringLiteral("x")},
        {"{\\rtf1 \\f99\\cf77\\cb-5 text}", true, QStringLiteral("text")},
        {"{\\rtf1 {{\\NeXTGraphic ../../etc/passwd \\width-5}\\'ac}}", true, QStringLiteral("\uFFFC")},
        {deep, true, QStringLiteral("deep")},
    };
    for (const Case &c : cases) {
        QString error;
        const std::optional<AttributedString> s = RtfReader::read(c.rtf, &error);
        // Only the first 40 bytes go into the message, since the deep case runs to about 400
        // kilobytes.
        EXPECT_EQ(s.has_value(), c.readable) << c.rtf.left(40).toStdString();
        if (c.readable)
            EXPECT_EQ(s->text(), c.text) << c.rtf.left(40).toStdString();
        else
            EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_TRUE(RtfReader::read(junk).has_value());

    // Attachment names never point outside their package.
    const auto graphic = RtfReader::read("{\\rtf1 {{\\NeXTGraphic ../../etc/passwd \\width-5}\\'ac}}");
    // Only the last component of the \NeXTGraphic path is kept as the file name, and the negative
    // width doesn't stop the attachment being made.
    EXPECT_EQ(graphic->attributesAt(0).attachment->fileName, QStringLiteral("passwd"));
}

TEST(RtfCodecTest, FontNamesUseTheirFontsCharacterSet)
{
    // The font table gives font 1 charset 128, and both the font's name and the text after \f1 are
    // decoded in that character set instead of the document's code page 1252, as the expected
    // strings show.
    const std::optional<AttributedString> s =
        RtfReader::read("{\\rtf1\\ansi\\ansicpg1252{\\fonttbl{\\f1\\fnil\\fcharset128 \\'82\\'6c\\'82\\'72 Mincho;}}"
                        "\\f1 \\'93\\'fa}");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text(), QStringLiteral("日"));
    EXPECT_EQ(s->attributesAt(0).fontFamily, QStringLiteral("ＭＳ Mincho"));
}

TEST(RtfCodecTest, HyperlinkFieldsLinkTheirResultToTheirTarget)
{
    QByteArray manySwitches;
    // Each "\\\\o " in the C++ literal is the RTF text \\o, an escaped backslash followed by o,
    // which the field instruction reads as a switch.
    for (int i = 0; i < 5000; ++i)
        manySwitches += "\\\\o ";
    struct Case { const char *name; QByteArray field; std::optional<QString> link; };
    // Switches before the target are skipped, \l marks an anchor that gets a "#" prefix, a quote
    // left open runs to the end of the instruction, and another field kind or a HYPERLINK with no
    // target gives no link.
    const Case cases[] = {
        {"quoted", "{\\*\\fldinst HYPERLINK \"https://example.org/a b\"}", QStringLiteral("https://example.org/a b")},
        {"unquoted", "{\\*\\fldinst  hyperlink https://example.org/ \\\\o tip}", QStringLiteral("https://example.org/")},
        {"switches first", "{\\*\\fldinst HYPERLINK \\\\t \\\\m \"https://example.org/\"}",
         QStringLiteral("https://example.org/")},
        {"an anchor", "{\\*\\fldinst HYPERLINK \\\\l \"part\"}", QStringLiteral("#part")},
        {"an anchor before the target", "{\\*\\fldinst HYPERLINK \\\\l \"part\" \"doc.html\"}",
         QStringLiteral("#part#doc.html")},
        {"an unclosed quote", "{\\*\\fldinst HYPERLINK \"https://example.org/}", QStringLiteral("https://example.org/")},
        {"many switches", "{\\*\\fldinst HYPERLINK " + manySwitches + "\"https://example.org/\"}",
         QStringLiteral("https://example.org/")},
        {"another kind of field", "{\\*\\fldinst PAGE}", std::nullopt},
        {"nothing after the word", "{\\*\\fldinst HYPERLINK  }", std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each field wraps its instruction around the result "shown", followed by a separate
        // "plain" result group outside the field; only "shown" may carry a link.
        const std::optional<AttributedString> s =
            RtfReader::read("{\\rtf1 {\\field" + c.field + "{\\fldrslt shown}}{\\fldrslt plain}}");
        ASSERT_TRUE(s.has_value());
        EXPECT_EQ(s->text(), QStringLiteral("shownplain"));
        EXPECT_EQ(s->attributesAt(0).link, c.link);
        // Position 5 is the "p" of "plain", just after the five characters of "shown".
        EXPECT_FALSE(s->attributesAt(5).link.has_value());
    }

    // An instruction that goes on after a result links the next result to
    // all of it.
    const std::optional<AttributedString> s = RtfReader::read(
        "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK}{\\fldrslt a}{\\*\\fldinst  \"https://example.org/\"}{\\fldrslt b}}}");
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->text(), QStringLiteral("ab"));
    // The first instruction is the bare word HYPERLINK, so "a" gets no link; the second continues
    // it, and "b" links to the quoted target of both together.
    EXPECT_FALSE(s->attributesAt(0).link.has_value());
    EXPECT_EQ(s->attributesAt(1).link, QStringLiteral("https://example.org/"));
}
