#include "richtext/RtfWriter.h"

#include "TestData.h"

#include <QBuffer>

#include <gtest/gtest.h>

using namespace tq;
using tq::test::tinyPng;

namespace {

// A text that takes every path of the writer: fonts whose names need
// escaping or another character set, sizes out of range and none, colours
// shared between runs, every character attribute set and unset, links,
// right-to-left text in and out of surrogate pairs, tabs, breaks, control
// and non-ASCII characters, attachments of each kind (one shown twice, and
// the attachment character in a run without one), and every paragraph
// attribute. Runs cross paragraphs and paragraphs hold many runs, and
// equal character styling comes back with other links and paragraphs.
AttributedString variedText()
{
    AttributedString s;
    TextAttributes title;
    title.fontFamily = QStringLiteral("Avenir Next");
    title.fontSize = 24.25;
    title.bold = true;
    title.foregroundColor = QColor(200, 30, 40);
    title.alignment = TextAlignment::Center;
    title.paragraphSpacingAfter = 6;
    title.paragraphSpacingBefore = 2.5;
    s.append(QStringLiteral("Tallyquill {changes} \\ 1.0\n"), title);

    TextAttributes body;
    body.fontFamily = QStringLiteral("Times New Roman");
    body.fontSize = 12;
    body.headIndent = 36;
    body.firstLineHeadIndent = 18;
    body.tailIndent = -10;
    body.lineHeightMultiple = 1.15;
    body.alignment = TextAlignment::Justified;
    body.tabStops = QList<TabStop>{{72, TextAlignment::Left}, {144.4, TextAlignment::Right},
                                   {200, TextAlignment::Center}, {250, TextAlignment::Justified}};
    s.append(QStringLiteral("Plain\ttab, caf\u00e9 \u20ac 5\u00a0kg, \U0001F680 and \u65e5\u672c\u8a9e; "), body);
    TextAttributes styled = body;
    styled.italic = true;
    styled.underline = true;
    styled.strikethrough = true;
    styled.backgroundColor = QColor(255, 255, 0);
    styled.foregroundColor = QColor(200, 30, 40);
    s.append(QStringLiteral("styled"), styled);
    TextAttributes off = body;
    off.bold = false;
    off.italic = false;
    off.underline = false;
    off.strikethrough = false;
    off.backgroundColor = QColor(200, 30, 40);
    s.append(QStringLiteral(" all off "), off);
    TextAttributes link = body;
    link.link = QStringLiteral("https://example.org/caf\u00e9?q=\"a\"&b={c}");
    s.append(QStringLiteral("a link"), link);
    s.append(QStringLiteral(" "), body);
    TextAttributes otherLink = link;
    otherLink.link = QStringLiteral("mailto:someone@example.org");
    s.append(QStringLiteral("another"), otherLink);
    TextAttributes raised = body;
    raised.superscript = 1;
    raised.baselineOffset = 3.3;
    s.append(QStringLiteral("2"), raised);
    TextAttributes lowered = body;
    lowered.superscript = -1;
    lowered.baselineOffset = -2.2;
    s.append(QStringLiteral("i"), lowered);
    TextAttributes level = body;
    level.superscript = 0;
    level.baselineOffset = 5000;
    s.append(QStringLiteral("n"), level);
    s.append(QStringLiteral(" line\u2028break, ctrl\u0001\u007f\u001f end\nnext paragraph, same run\n"), body);

    TextAttributes tiny;
    tiny.fontSize = 0.1;
    tiny.fontFamily = QStringLiteral("Helvetica");
    s.append(QStringLiteral("tiny "), tiny);
    TextAttributes huge;
    huge.fontSize = 9000;
    huge.fontFamily = QStringLiteral("Caf\u00e9 Sans;{x}\\");
    s.append(QStringLiteral("huge "), huge);
    TextAttributes eastern;
    eastern.fontFamily = QStringLiteral("\u30d2\u30e9\u30ae\u30ce\u89d2\u30b4");
    s.append(QStringLiteral("\u3072\u3089\u304c\u306a "), eastern);
    // Lone surrogates too.
    s.append(QStringLiteral("no attributes at all \uE000\uFFFD\uFFFF") + QChar(0xD800) + u'x' + QChar(0xDC00) + u'\n');

    // Right to left: the text begins right to left, turns, and turns back
    // through neutral characters; a supplementary right-to-left letter.
    TextAttributes rtl;
    rtl.baseWritingDirection = WritingDirection::RightToLeft;
    rtl.fontFamily = QStringLiteral("Arial");
    s.append(QStringLiteral("\u05e9\u05dc\u05d5\u05dd 123, world \u0645\u0631\u062d\u0628\u0627 (\U0001E900) ok\n"), rtl);
    TextAttributes rtlNatural = rtl;
    rtlNatural.alignment = TextAlignment::Natural;
    s.append(QStringLiteral("\u05d0 natural\n"), rtlNatural);
    TextAttributes rtlCentered = rtl;
    rtlCentered.alignment = TextAlignment::Center;
    s.append(QStringLiteral("\u05d1 centered\n"), rtlCentered);
    TextAttributes ltr;
    ltr.baseWritingDirection = WritingDirection::LeftToRight;
    ltr.alignment = TextAlignment::Right;
    ltr.firstLineHeadIndent = 12;
    s.append(QStringLiteral("left to right, right aligned \u05d2\n"), ltr);
    TextAttributes natural;
    natural.baseWritingDirection = WritingDirection::Natural;
    natural.alignment = TextAlignment::Left;
    natural.paragraphSpacingAfter = 100000;
    s.append(QStringLiteral("natural, left\n"), natural);
    TextAttributes plainNatural;
    plainNatural.alignment = TextAlignment::Natural;
    s.append(QStringLiteral("natural alignment "), plainNatural);

    // Attachments: a picture with a size and one without, a JPEG whose
    // size cannot be read, another file, the same picture again, and the
    // attachment character where no attachment is.
    TextAttributes png;
    png.attachment = TextAttachment{QStringLiteral("logo \u00e9.png"), tinyPng(), 32.5, 16};
    s.append(QStringLiteral("\uFFFC"), png);
    TextAttributes bare;
    bare.attachment = TextAttachment{QStringLiteral("bare.png"), tinyPng(), 0, 0};
    bare.bold = true;
    s.append(QStringLiteral("\uFFFC"), bare);
    TextAttributes jpeg;
    jpeg.attachment = TextAttachment{QStringLiteral("photo.jpg"), QByteArray("\xFF\xD8\xFF\xE0 not really", 16), 10, 0};
    s.append(QStringLiteral("\uFFFC"), jpeg);
    TextAttributes file;
    file.attachment = TextAttachment{QStringLiteral("notes{1}.txt"), QByteArray(300, 'n'), 0, 12};
    s.append(QStringLiteral("a\uFFFCb\uFFFC\u05d3"), file);
    s.append(QStringLiteral("\uFFFC"), png);
    s.append(QStringLiteral(" stray \uFFFC\n"));
    s.append(QStringLiteral("last paragraph without an end"), body);
    return s;
}

// Where two outputs first differ, with some bytes around.
std::string firstDifference(const QByteArray &actual, const QByteArray &expected)
{
    qsizetype i = 0;
    while (i < actual.size() && i < expected.size() && actual[i] == expected[i])
        ++i;
    const qsizetype from = std::max<qsizetype>(0, i - 40);
    return "first difference at byte " + std::to_string(i) + ":\n  written:  " + actual.mid(from, 100).toStdString()
        + "\n  expected: " + expected.mid(from, 100).toStdString();
}

// A device that keeps each write as a piece and takes at most `taken`
// writes; after that it takes nothing, and counts what it is offered.
class PieceDevice : public QIODevice
{
public:
    explicit PieceDevice(qsizetype taken = -1) : m_taken(taken) { open(QIODevice::WriteOnly); }
    const QByteArrayList &pieces() const { return m_pieces; }
    QByteArray bytes() const { return m_pieces.join(); }
    int offers() const { return m_offers; }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 size) override
    {
        ++m_offers;
        if (m_taken >= 0 && m_pieces.size() >= m_taken)
            return -1;
        m_pieces.append(QByteArray(data, size));
        return size;
    }

private:
    qsizetype m_taken;
    QByteArrayList m_pieces;
    int m_offers = 0;
};

} // namespace

// The writer's output is fixed byte for byte: files published before and
// after any change to it stay alike, and other readers see what they saw.
TEST(RtfWriterTest, WritesTheSameBytesInEveryAttachmentMode)
{
    const AttributedString text = variedText();
    const struct {
        const char *file;
        RtfWriter::Attachments mode;
        QStringList fileNames;
    } cases[] = {
        {"richtext/writer/varied-pictures.rtf", RtfWriter::Attachments::EmbeddedPictures, {}},
        // One name fewer than attachments: the last falls back to its own.
        {"richtext/writer/varied-package.rtf", RtfWriter::Attachments::PackageFiles,
         {"logo e.png", "bare.png", "photo.jpg", "notes1.txt", "notes1.txt"}},
        {"richtext/writer/varied-embedded.rtf", RtfWriter::Attachments::Embedded, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        const QByteArray written = RtfWriter::write(text, c.mode, c.fileNames);
        const QByteArray expected = test::readTestData(QString::fromLatin1(c.file));
        EXPECT_TRUE(written == expected) << firstDifference(written, expected);
    }
    EXPECT_EQ(RtfWriter::write(AttributedString()), test::readTestData(QStringLiteral("richtext/writer/empty.rtf")));
}

// Written to a device in parts made side by side, the bytes are the same,
// also for a text whose RTF spans many parts and an attachment larger than
// a part; a device that takes less than it is given fails the write, and
// nothing is written after what it refused.
TEST(RtfWriterTest, WritesTheSameBytesToADevice)
{
    AttributedString large = variedText();
    TextAttributes bold;
    bold.bold = true;
    for (int i = 0; i < 20'000; ++i)
        large.append(QStringLiteral("Change %1 \u05d0 ").arg(i), i % 2 ? bold : TextAttributes());
    TextAttributes big;
    big.attachment = TextAttachment{QStringLiteral("big.bin"), QByteArray(3 * 1024 * 1024, '\x5a'), 0, 0};
    large.append(QStringLiteral("\uFFFC"), big);
    large.append(variedText());

    for (const RtfWriter::Attachments mode :
         {RtfWriter::Attachments::EmbeddedPictures, RtfWriter::Attachments::PackageFiles,
          RtfWriter::Attachments::Embedded}) {
        SCOPED_TRACE(int(mode));
        const QByteArray whole = RtfWriter::write(large, mode, {QStringLiteral("one.png")});
        PieceDevice device;
        ASSERT_TRUE(RtfWriter::encode(&device, large, mode, {QStringLiteral("one.png")}, 4096));
        EXPECT_GT(whole.size(), 1024 * 1024);
        EXPECT_GT(device.pieces().size(), 1);
        EXPECT_TRUE(device.bytes() == whole) << firstDifference(device.bytes(), whole);

        // Refused after the first part: that part is all it got.
        PieceDevice refusing(1);
        EXPECT_FALSE(RtfWriter::encode(&refusing, large, mode, {QStringLiteral("one.png")}, 4096));
        ASSERT_EQ(refusing.pieces().size(), 1);
        EXPECT_EQ(refusing.offers(), 2);
        EXPECT_TRUE(whole.startsWith(refusing.bytes()));
    }

    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_FALSE(RtfWriter::encode(&readOnly, variedText()));
}

// Made in parts side by side, the bytes are those the plain writer makes in
// one go: for parts of one paragraph each (every paragraph end a seam, runs
// and attachments crossing seams) up to parts of many, in every attachment
// mode, and for a long text cut as the writer cuts it by itself.
TEST(RtfWriterTest, EncodingInPartsWritesTheSameBytes)
{
    AttributedString text;
    TextAttributes heading;
    heading.fontFamily = QStringLiteral("Georgia");
    heading.fontSize = 18;
    heading.alignment = TextAlignment::Center;
    heading.paragraphSpacingAfter = 4;
    TextAttributes rtl;
    rtl.baseWritingDirection = WritingDirection::RightToLeft;
    rtl.foregroundColor = QColor(10, 120, 30);
    TextAttributes pictures;
    pictures.attachment = TextAttachment{QStringLiteral("shot.png"), tinyPng(), 20, 20};
    for (int i = 0; i < 6; ++i) {
        text.append(QStringLiteral("Section %1\n").arg(i), heading);
        text.append(variedText());
        // An attachment run across paragraph ends.
        text.append(QStringLiteral("\n\uFFFC one\n\uFFFC two \uFFFC\n"), pictures);
        text.append(variedText());
        // A run across the seam after the last paragraph of the varied text.
        text.append(QStringLiteral(" tail\n\u05e9\u05dc\u05d5\u05dd %1\nand on\n\n").arg(i), rtl);
    }
    QStringList names;
    for (int i = 0; i < 200; ++i)
        names.append(QStringLiteral("file%1.png").arg(i));

    for (const RtfWriter::Attachments mode :
         {RtfWriter::Attachments::EmbeddedPictures, RtfWriter::Attachments::PackageFiles,
          RtfWriter::Attachments::Embedded}) {
        const QByteArray plain = RtfWriter::write(text, mode, names);
        for (const qsizetype partLength : {1, 2, 40, 333, 2000, 1'000'000}) {
            SCOPED_TRACE(testing::Message() << "mode " << int(mode) << ", parts of " << partLength);
            PieceDevice parts;
            ASSERT_TRUE(RtfWriter::encode(&parts, text, mode, names, partLength));
            if (partLength == 1) {
                EXPECT_EQ(parts.pieces().size(), text.text().count(u'\n'));
                // A device that refuses the second part is offered no more.
                PieceDevice refusing(1);
                EXPECT_FALSE(RtfWriter::encode(&refusing, text, mode, names, partLength));
                EXPECT_EQ(refusing.offers(), 2);
                EXPECT_TRUE(refusing.bytes() == parts.pieces().first());
            }
            EXPECT_TRUE(parts.bytes() == plain) << firstDifference(parts.bytes(), plain);
        }
    }

    AttributedString large;
    while (large.length() < 400'000)
        large.append(text);
    PieceDevice encoded;
    ASSERT_TRUE(RtfWriter::encode(&encoded, large, RtfWriter::Attachments::PackageFiles, names));
    const QByteArray plain = RtfWriter::write(large, RtfWriter::Attachments::PackageFiles, names);
    EXPECT_GT(encoded.pieces().size(), 1);
    EXPECT_TRUE(encoded.bytes() == plain) << firstDifference(encoded.bytes(), plain);

    PieceDevice empty;
    ASSERT_TRUE(RtfWriter::encode(&empty, AttributedString()));
    EXPECT_EQ(empty.bytes(), RtfWriter::write(AttributedString()));
}
