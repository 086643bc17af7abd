// RTF as other word processors write and read it: the styling of every
// script, paragraph direction, font names, pictures in drawing objects and
// footnote marks.

#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "richtext/TextDocumentBridge.h"

#include <QImage>
#include <QBuffer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

using namespace tq;

namespace {

// One line per run: the text in quotes, then its size and the flags that
// differ from plain text (b bold, i italic, rtl/ltr paragraph direction,
// alignment), and the font when it has one.
QString describeRuns(const AttributedString &s)
{
    QStringList lines;
    qsizetype position = 0;
    for (const AttributeRun &run : s.runs()) {
        const TextAttributes &a = run.attributes;
        QString line = u'"' + s.text().mid(position, run.length).replace(u'\n', QLatin1String("\\n")) + u'"';
        line += u' ' + (a.fontSize ? QString::number(*a.fontSize) : QStringLiteral("-"));
        if (a.bold.value_or(false))
            line += QLatin1String(" b");
        if (a.italic.value_or(false))
            line += QLatin1String(" i");
        if (a.superscript.value_or(0) > 0)
            line += QLatin1String(" super");
        if (a.baseWritingDirection == WritingDirection::RightToLeft)
            line += QLatin1String(" rtl");
        if (a.baseWritingDirection == WritingDirection::LeftToRight)
            line += QLatin1String(" ltr");
        if (a.alignment) {
            static const char *const names[] = {"natural", "left", "right", "center", "justified"};
            line += QLatin1String(" ") + QLatin1String(names[int(*a.alignment)]);
        }
        if (a.fontFamily)
            line += QLatin1String(" F=") + *a.fontFamily;
        if (a.attachment)
            line += QLatin1String(" picture");
        lines.append(line);
        position += run.length;
    }
    return lines.join(u'\n');
}

QByteArray pngOf(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QByteArray jpegOf(const QSize &size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return jpeg;
}

const QByteArray kHeader = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\froman\\fcharset0 Liberation Serif;}"
                           "{\\f1\\fnil\\fcharset0 DejaVu Sans;}{\\f2\\fnil\\fcharset0 \\'dcn\\'efcode Serif;}"
                           "{\\f3\\fnil\\fcharset134 \\'ce\\'a2\\'c8\\'ed\\'d1\\'c5\\'ba\\'da;}}\n";

} // namespace

TEST(RtfInteropTest, ReadsTheStylingOtherWordProcessorsWrite)
{
    struct Case
    {
        const char *name;
        QByteArray body;
        QStringList runs;
    };
    const Case cases[] = {
        {"associated properties style right-to-left and East Asian text",
         "\\pard\\plain\\f0\\fs24 Latin {\\ltrch \\rtlch\\ab\\ai \\u1506\\'3f\\u1489\\'3f\\u1512\\'3f\\u1497\\'3f"
         "\\u1514\\'3f} {\\dbch\\ab\\afs36 \\u26085\\'3f\\u26412\\'3f}\\par",
         {"\"Latin \" 12 F=Liberation Serif", "\"עברית\" 12 b i F=Liberation Serif",
          "\" \" 12 F=Liberation Serif", "\"日本\" 18 b F=Liberation Serif", "\"\\n\" 12 F=Liberation Serif"}},
        {"plain words after a kind of run style that kind only",
         "\\pard\\plain\\rtlch\\af1\\afs28 \\ltrch\\hich\\af0\\loch\\f0\\fs24\\dbch\\af1 {\\loch Hi }"
         "{\\rtlch\\ai\\ab \\ltrch\\loch\\i\\b\\loch bold} {\\ltrch \\rtlch\\ab \\u1506\\'3f\\u1489\\'3f}"
         "{\\rtlch\\ab \\ltrch\\loch only}\\par",
         {"\"Hi \" 12 F=Liberation Serif", "\"bold\" 12 b i F=Liberation Serif", "\" \" 12 F=DejaVu Sans",
          "\"עב\" 14 b F=DejaVu Sans", "\"only\" 12 F=Liberation Serif", "\"\\n\" 12 F=DejaVu Sans"}},
        {"characters of each script take their own properties whatever the run says",
         "\\pard\\plain\\rtlch\\af1\\afs32\\ab \\ltrch\\loch\\f0\\fs20 Word \\u1602?\\u1604?\\u1605? \\u26085?!\\par",
         {"\"Word \" 10 F=Liberation Serif", "\"قلم \" 16 b F=DejaVu Sans",
          "\"日!\\n\" 10 F=Liberation Serif"}},
        {"plain words without a kind of run style every script",
         "\\pard\\plain\\f1\\fs30\\b Quill \\u1602?\\u1604?\\u1605? \\u26085?\\par",
         {"\"Quill قلم 日\\n\" 15 b F=DejaVu Sans"}},
        {"right-to-left and left-to-right paragraphs",
         "\\pard\\plain\\rtlpar\\ql \\u1506?\\par\\pard\\plain\\rtlpar\\qr \\u1506?\\par"
         "\\pard\\plain\\ltrpar x\\par\\pard\\plain y\\par\\pard\\plain\\rtlpar \\u1506?\\par\\pard\\plain\\rtlpar\\qc z",
         {"\"ע\\n\" - rtl left", "\"ע\\n\" - rtl right", "\"x\\n\" - ltr", "\"y\\n\" -", "\"ע\\n\" - rtl",
          "\"z\" - rtl center"}},
        {"font names in their font's code page",
         "\\pard\\plain{\\f2 a}{\\dbch\\af3 \\u20013?}{\\f3 b}\\par",
         {"\"a\" - F=Ünïcode Serif", "\"中b\" - F=微软雅黑", "\"\\n\" -"}},
        {"footnote marks are numbered in order and the notes left out",
         "\\pard\\plain Main text{\\super\\chftn{\\*\\footnote\\pard\\plain{\\super\\chftn} The note.}} continues"
         "{{\\super \\loch \\chftn{\\*\\footnote \\chftn\\pard\\plain Second.}}}.\\par",
         {"\"Main text\" -", "\"1\" - super", "\" continues\" -", "\"2\" - super", "\".\\n\" -"}},
        {"footnote numbers may start elsewhere",
         "\\ftnstart5\\pard\\plain a{\\super\\chftn{\\*\\footnote x}}\\par",
         {"\"a\" -", "\"5\" - super", "\"\\n\" -"}},
        {"list labels drawn from symbol fonts become bullets",
         "{\\fonttbl{\\f9\\fnil\\fcharset2 Symbol;}}\\pard\\plain{\\listtext\\pard\\plain \\u61589\\'3f\\tab}Item\\par"
         "\\pard\\plain{\\listtext\\pard\\plain\\f9 \\'b7\\tab}Word\\par\\pard\\plain{\\listtext 1.\\tab}One",
         {"\"\u2022\tItem\\n\" -", "\"\u2022\t\" - F=Symbol", "\"Word\\n1.\tOne\" -"}},
    };
    for (const Case &c : cases) {
        const QByteArray rtf = kHeader + c.body + "}";
        const std::optional<AttributedString> read = RtfReader::read(rtf);
        ASSERT_TRUE(read.has_value()) << c.name;
        EXPECT_EQ(describeRuns(*read).toStdString(), c.runs.join(u'\n').toStdString()) << c.name;

        // What we write of it reads back the same.
        const QByteArray written = RtfWriter::write(*read);
        const std::optional<AttributedString> again = RtfReader::read(written);
        ASSERT_TRUE(again.has_value()) << c.name;
        EXPECT_EQ(describeRuns(*again).toStdString(), describeRuns(*read).toStdString())
            << c.name << "\n" << written.toStdString();
        EXPECT_EQ(*again, *read) << c.name;
    }
}

TEST(RtfInteropTest, WritesEveryScriptWithItsStyling)
{
    // A filled title: one run with Latin, Latin-1 and Arabic letters.
    TextAttributes title;
    title.fontFamily = QStringLiteral("Helvetica-Bold");
    title.fontSize = 26;
    title.bold = true;
    title.foregroundColor = QColor(200, 0, 0);
    AttributedString s(QStringLiteral("Quill Ünïcode قلم\n"), title);
    TextAttributes japanese;
    japanese.fontFamily = QStringLiteral("微软雅黑");
    s.append(QStringLiteral("日本語 and more"), japanese);

    const QByteArray rtf = RtfWriter::write(s);
    const std::string text = rtf.toStdString();
    // Complex-script and East Asian properties beside the plain ones.
    EXPECT_NE(text.find("\\rtlch\\af1\\afs52\\ab \\ltrch\\dbch\\af1\\afs52\\ab \\loch\\f1\\fs52\\b"), std::string::npos)
        << text;
    // The Arabic is a right-to-left run, the rest left to right.
    EXPECT_NE(text.find("Quill \\u220?n\\u239?code \\rtlch \\u1602?\\u1604?\\u1605?"), std::string::npos) << text;
    // Runs without a size get the default one for other readers.
    EXPECT_NE(text.find("\\afs24 \\ltrch\\dbch\\af2\\afs24 \\loch\\f2\\fs24"), std::string::npos) << text;
    // Font names keep every character: code page 1252 or Unicode escapes.
    EXPECT_NE(text.find("{\\f2\\fnil\\fcharset0 \\u24494?\\u-28817?\\u-26939?\\u-24879?;}"), std::string::npos) << text;
    EXPECT_EQ(text.find("????"), std::string::npos) << text;

    const std::optional<AttributedString> read = RtfReader::read(rtf);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, s) << describeRuns(*read).toStdString();

    TextAttributes accented;
    accented.fontFamily = QStringLiteral("Ünïcode Serif");
    const QByteArray latin1Name = RtfWriter::write(AttributedString(QStringLiteral("x"), accented));
    EXPECT_TRUE(latin1Name.contains("{\\f1\\fnil\\fcharset0 \\'dcn\\'efcode Serif;}")) << latin1Name.toStdString();
    EXPECT_EQ(RtfReader::read(latin1Name)->attributesAt(0).fontFamily, QStringLiteral("Ünïcode Serif"));
}

TEST(RtfInteropTest, ScriptsAndDirectionsSurviveAWriteAndRead)
{
    struct Paragraph
    {
        QString text;
        std::optional<WritingDirection> direction;
        std::optional<TextAlignment> alignment;
        std::optional<QString> font;
        std::optional<double> size;
        std::optional<bool> bold;
    };
    const Paragraph paragraphs[] = {
        {QStringLiteral("עברית עם מילה מודגשת"), WritingDirection::RightToLeft, std::nullopt,
         QStringLiteral("DejaVu Sans"), 14, true},
        {QStringLiteral("العربية: قلم ١٢٣"), WritingDirection::RightToLeft, TextAlignment::Natural,
         QStringLiteral("Noto Naskh Arabic"), std::nullopt, std::nullopt},
        {QStringLiteral("日本語のテキスト、漢字とかな"), std::nullopt, TextAlignment::Justified,
         QStringLiteral("IPAGothic"), 10.5, false},
        {QStringLiteral("Mixed: English, עברית and العربية in one line"), WritingDirection::LeftToRight,
         TextAlignment::Left, std::nullopt, 12, std::nullopt},
        {QStringLiteral("פסקה עם English ו-日本"), WritingDirection::RightToLeft, TextAlignment::Right,
         std::nullopt, std::nullopt, true},
        {QStringLiteral("Natural 🚀 direction"), WritingDirection::Natural, TextAlignment::Center,
         QStringLiteral("Helvetica"), 12, std::nullopt},
    };
    AttributedString s;
    for (const Paragraph &p : paragraphs) {
        TextAttributes a;
        a.baseWritingDirection = p.direction;
        a.alignment = p.alignment;
        a.fontFamily = p.font;
        a.fontSize = p.size;
        a.bold = p.bold;
        s.append(p.text + u'\n', a);
    }
    // One styled word inside a right-to-left paragraph.
    TextAttributes italic = s.attributesAt(0);
    italic.italic = true;
    s.mergeAttributes(s.indexOf(QStringLiteral("מילה")), 4, italic);

    const QByteArray rtf = RtfWriter::write(s);
    const std::optional<AttributedString> read = RtfReader::read(rtf);
    ASSERT_TRUE(read.has_value());
    // A natural direction is what a paragraph has without one.
    AttributedString expected = s;
    const qsizetype natural = s.indexOf(QStringLiteral("Natural"));
    for (qsizetype i = natural; i < s.length(); ++i) {
        TextAttributes a = expected.attributesAt(i);
        a.baseWritingDirection.reset();
        expected.setAttributes(i, 1, a);
    }
    EXPECT_EQ(describeRuns(*read).toStdString(), describeRuns(expected).toStdString()) << rtf.toStdString();
    EXPECT_EQ(*read, expected);

    // Right-to-left paragraphs start at the right for readers without natural alignment.
    EXPECT_TRUE(rtf.contains("\\pard\\rtlpar\\qr\\tqnoalign")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("\\pard\\rtlpar\\qr\\qnatural")) << rtf.toStdString();
}

TEST(RtfInteropTest, ReadsPicturesInsideDrawingObjects)
{
    const QByteArray png = pngOf(QSize(40, 20));
    const QByteArray jpeg = jpegOf(QSize(8, 8));
    const QByteArray other = pngOf(QSize(3, 3));
    struct Case
    {
        const char *name;
        QByteArray rtf;
        QString text;
        QByteArray data;
        double width, height;
    };
    const Case cases[] = {
        {"an anchored picture as LibreOffice writes it",
         "{\\rtf1 a{\\field{\\*\\fldinst SHAPE }{\\fldrslt{\\shp{\\*\\shpinst\\shpleft3685\\shptop0\\shpright5951"
         "\\shpbottom1132{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw40\\pich20\n"
             + png.toHex() + "}}}{\\sp{\\sn fillBlip}{\\sv {\\pict\\pngblip\n" + other.toHex()
             + "}}}{\\sp{\\sn wzName}{\\sv img2}}}}}}b}",
         QStringLiteral("a\uFFFCb"), png, 113.3, 56.6},
        {"a floating picture as Word writes it, with its fallback",
         "{\\rtf1 a{\\shp{\\*\\shpinst\\shpleft0\\shpright100{\\sp{\\sn pib}{\\sv {\\pict\\picscalex200\\picscaley100"
         "\\picwgoal600\\pichgoal300\\jpegblip " + jpeg.toHex() + "}}}}{\\shprslt{\\*\\do\\dobxcolumn}{\\pict\\pngblip "
             + other.toHex() + "}}}b}",
         QStringLiteral("a\uFFFCb"), jpeg, 60, 15},
        {"a drawing object without a picture leaves nothing",
         "{\\rtf1 a{\\shp{\\*\\shpinst{\\sp{\\sn shapeType}{\\sv 1}}{\\sp{\\sn pib}{\\sv {\\pict\\wmetafile8 0100}}}"
         "{\\shptxt inside}}}b}",
         QStringLiteral("ab"), {}, 0, 0},
        {"shape properties outside a drawing object stay hidden",
         "{\\rtf1 a{\\sp{\\sn pib}{\\sv {\\pict\\pngblip " + png.toHex() + "}}}b}", QStringLiteral("ab"), {}, 0, 0},
    };
    for (const Case &c : cases) {
        const std::optional<AttributedString> s = RtfReader::read(c.rtf);
        ASSERT_TRUE(s.has_value()) << c.name;
        EXPECT_EQ(s->text(), c.text) << c.name;
        const qsizetype at = s->text().indexOf(QChar(0xFFFC));
        if (c.data.isEmpty()) {
            EXPECT_LT(at, 0) << c.name;
            continue;
        }
        ASSERT_GE(at, 0) << c.name;
        const std::optional<TextAttachment> picture = s->attributesAt(at).attachment;
        ASSERT_TRUE(picture.has_value()) << c.name;
        EXPECT_EQ(picture->data, c.data) << c.name;
        EXPECT_NEAR(picture->width, c.width, 0.1) << c.name;
        EXPECT_NEAR(picture->height, c.height, 0.1) << c.name;
        // Written back as an embedded picture.
        const std::optional<AttributedString> again = RtfReader::read(RtfWriter::write(*s));
        ASSERT_TRUE(again.has_value()) << c.name;
        EXPECT_EQ(again->attributesAt(at).attachment->data, c.data) << c.name;
    }
}

TEST(RtfInteropTest, ListLabelsInSymbolFontsShowTheBulletOfTheirLevel)
{
    // Lists as LibreOffice and Word write them: each level names its bullet
    // in the list table, and the label before an item repeats it in a
    // symbol font.
    const QByteArray header =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Liberation Serif;}{\\f1\\fnil\\fcharset2 OpenSymbol;}"
        "{\\f2\\fnil\\fcharset2 Symbol;}{\\f3\\fmodern Courier New;}}"
        "{\\*\\listtable{\\list\\listtemplateid1"
        "{\\listlevel\\levelnfc23\\leveljc0{\\leveltext \\'01\\u8226 ?;}{\\levelnumbers;}\\f1\\fi-360\\li720}"
        "{\\listlevel\\levelnfc23\\leveljc0{\\leveltext \\'01\\u9702 ?;}{\\levelnumbers;}\\f1\\fi-360\\li1080}"
        "{\\listlevel\\levelnfc23\\leveljc0{\\leveltext \\'01\\u9642 ?;}{\\levelnumbers;}\\f1\\fi-360\\li1440}"
        "{\\listlevel\\levelnfc0{\\leveltext \\'02\\'03.;}{\\levelnumbers\\'01;}}"
        "{\\listlevel\\levelnfc23{\\leveltext\\leveltemplateid5 \\'01\\u-3913 ?;}{\\levelnumbers;}\\f2}"
        "{\\listname ;}\\listid77}}"
        "{\\*\\listoverridetable{\\listoverride\\listid77\\listoverridecount0\\ls1}}\n";
    struct Case {
        const char *name;
        const char *body;
        const char *text;
    };
    const Case cases[] = {
        {"LibreOffice: the label follows the list words",
         "\\pard\\plain\\ilvl0\\ls1{\\listtext\\pard\\plain\\f1 \\u8226\\'95\\tab}One\\par"
         "\\pard\\plain\\ilvl1\\ls1{\\listtext\\pard\\plain\\f1 \\u9702\\'3f\\tab}Two\\par"
         "\\pard\\plain\\ilvl2\\ls1{\\listtext\\pard\\plain\\f1 \\u9642\\'3f\\tab}Three\\par",
         "•\tOne\n◦\tTwo\n▪\tThree\n"},
        {"Word: the label comes before the paragraph's list words",
         "{\\listtext\\pard\\plain\\f2 \\'b7\\tab}\\pard\\plain\\ls1\\ilvl1 Two\\par"
         "{\\listtext\\pard\\plain\\f2 \\'b7\\tab}\\pard\\plain\\ls1 One\\par",
         "◦\tTwo\n•\tOne\n"},
        {"a label written in a text font shows as written",
         "\\pard\\plain\\ilvl1\\ls1{\\listtext\\pard\\plain\\f3 o\\tab}Two\\par", "o\tTwo\n"},
        {"levels without a bullet of their own, unknown lists and old-style labels keep the bullet",
         "\\pard\\plain\\ilvl3\\ls1{\\listtext\\f2 \\'b7\\tab}Number\\par"
         "\\pard\\plain\\ilvl4\\ls1{\\listtext\\f2 \\'b7\\tab}Private\\par"
         "\\pard\\plain\\ilvl9\\ls1{\\listtext\\f2 \\'b7\\tab}Deep\\par"
         "\\pard\\plain\\ilvl1\\ls2{\\listtext\\f2 \\'b7\\tab}Other\\par"
         "\\pard\\plain{\\pntext\\f2 \\'b7\\tab}Old\\par",
         "•\tNumber\n•\tPrivate\n•\tDeep\n•\tOther\n•\tOld\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<AttributedString> read = RtfReader::read(header + c.body + "}");
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->text().toStdString(), std::string(c.text));
    }
}

TEST(RtfInteropTest, AListNumberStandsForTheFirstListAndOverrideThatMatch)
{
    // Each level text names its bullet; a level without one of its own
    // keeps the label's "•".
    auto list = [](int id, const QList<int> &bullets) {
        QByteArray out = "{\\list";
        for (const int bullet : bullets)
            out += "{\\listlevel{\\leveltext \\'01\\u" + QByteArray::number(bullet) + " ?;}}";
        return out + "\\listid" + QByteArray::number(id) + "}";
    };
    auto override = [](int id, int number) {
        return "{\\listoverride\\listid" + QByteArray::number(id) + "\\ls" + QByteArray::number(number) + "}";
    };
    struct Case {
        const char *name;
        QByteArray lists;
        QByteArray overrides;
        const char *text;  // of items at levels 0 and 1 of list number 1
    };
    const Case cases[] = {
        {"one list", list(7, {9702, 9642}), override(7, 1), "◦\t0\n▪\t1\n"},
        {"the first of two lists with one id", list(7, {9702, 9642}) + list(7, {9633, 9633}), override(7, 1),
         "◦\t0\n▪\t1\n"},
        {"a list with the level, when the first with the id has too few", list(7, {9702}) + list(7, {9633, 9642}),
         override(7, 1), "◦\t0\n▪\t1\n"},
        {"the first of two overrides with one number", list(7, {9702, 9642}) + list(8, {9633, 9633}),
         override(7, 1) + override(8, 1), "◦\t0\n▪\t1\n"},
        {"an override whose number changed", list(7, {9702, 9642}) + list(8, {9633, 9633}),
         "{\\listoverride\\listid8\\ls1\\ls2}" + override(7, 1), "◦\t0\n▪\t1\n"},
        {"a list whose id changed", "{\\list\\listid7{\\listlevel{\\leveltext \\'01\\u9633 ?;}}\\listid9}"
         + list(7, {9702, 9642}), override(7, 1), "◦\t0\n▪\t1\n"},
        {"a list without an id", list(0, {9702}).replace("\\listid0", ""), override(0, 1), "◦\t0\n•\t1\n"},
        {"no list with the id", list(7, {9702}), override(8, 1), "•\t0\n•\t1\n"},
        {"no override with the number", list(7, {9702}), override(7, 2), "•\t0\n•\t1\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf = "{\\rtf1\\ansi{\\fonttbl{\\f1\\fnil\\fcharset2 Symbol;}}{\\*\\listtable" + c.lists
            + "}{\\*\\listoverridetable" + c.overrides + "}"
            "\\pard\\ls1\\ilvl0{\\listtext\\f1 \\'b7\\tab}0\\par\\pard\\ls1\\ilvl1{\\listtext\\f1 \\'b7\\tab}1\\par}";
        const std::optional<AttributedString> read = RtfReader::read(rtf);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->text().toStdString(), std::string(c.text));
    }
}

TEST(RtfInteropTest, ARightToLeftParagraphWithoutAlignmentStartsAtTheRight)
{
    // As word processors show it: no alignment word, so the paragraph starts
    // where its direction starts. A left-aligned one stays at the left.
    const std::optional<AttributedString> read =
        RtfReader::read("{\\rtf1\\ansi\\pard\\rtlpar \\u1506?\\u1489?\\par\\pard\\rtlpar\\ql \\u1506?\\u1489?\\par}");
    ASSERT_TRUE(read.has_value());
    QTextDocument document;
    document.setTextWidth(400);
    TextDocumentBridge::write(*read, &document);
    (void)document.size();  // lays the document out
    const QTextBlock first = document.begin();
    ASSERT_GT(first.layout()->lineCount(), 0);
    EXPECT_GT(first.layout()->lineAt(0).naturalTextRect().right(), 300);
    const QTextBlock second = first.next();
    ASSERT_GT(second.layout()->lineCount(), 0);
    EXPECT_LT(second.layout()->lineAt(0).naturalTextRect().right(), 100);

    // Written again, other readers start it at the right too.
    EXPECT_TRUE(RtfWriter::write(*read).contains("\\rtlpar\\qr\\tqnoalign"));
}
