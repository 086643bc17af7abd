#include "richtext/BuiltInRichText.h"
#include "richtext/TextDocumentBridge.h"

#include <QBuffer>
#include <QImage>
#include <QSet>
#include <QTextBlock>
#include <QTextLayout>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace tq;

TEST(TextDocumentBridgeTest, AttributedStringSurvivesATextDocument)
{
    AttributedString s;
    TextAttributes heading;
    heading.fontFamily = QStringLiteral("Helvetica");
    heading.fontSize = 20;
    heading.bold = true;
    heading.foregroundColor = QColor(10, 20, 30);
    heading.alignment = TextAlignment::Center;
    heading.paragraphSpacingAfter = 8;
    s.append(QStringLiteral("Heading"), heading);
    s.append(QStringLiteral("\n"), heading);
    TextAttributes body;
    body.italic = true;
    body.headIndent = 20;
    body.firstLineHeadIndent = 10;
    body.lineHeightMultiple = 1.5;
    body.tabStops = QList<TabStop>{{50, TextAlignment::Right}};
    s.append(QStringLiteral("Body "), body);
    TextAttributes link = body;
    link.link = QStringLiteral("https://example.org");
    link.underline = true;
    s.append(QStringLiteral("link"), link);
    TextAttributes image = body;
    image.attachment = TextAttachment{QStringLiteral("a.png"), QByteArray("not really an image"), 12, 10};
    s.append(QString(QChar(0xFFFC)), image);

    QTextDocument document;
    TextDocumentBridge::write(s, &document);
    EXPECT_EQ(document.blockCount(), 2);
    EXPECT_EQ(document.begin().text(), QStringLiteral("Heading"));
    EXPECT_EQ(TextDocumentBridge::read(document), s);
}

TEST(TextDocumentBridgeTest, ReadsWhatAnEditorMade)
{
    QTextDocument document;
    document.setHtml(QStringLiteral("<p align=\"right\"><b>Bold</b> and <i>italic</i></p><p>Second</p>"));
    const AttributedString s = TextDocumentBridge::read(document);
    EXPECT_EQ(s.text(), QStringLiteral("Bold and italic\nSecond"));
    EXPECT_EQ(s.attributesAt(0).bold, true);
    EXPECT_EQ(s.attributesAt(0).alignment, TextAlignment::Right);
    EXPECT_EQ(s.attributesAt(9).italic, true);
    EXPECT_NE(s.attributesAt(16).alignment, TextAlignment::Right);
}

TEST(TextDocumentBridgeTest, TheReleaseNotesSurviveATextDocument)
{
    const std::optional<AttributedString> notes = loadBuiltInRichText(QStringLiteral("changelog.rtfd"));
    ASSERT_TRUE(notes.has_value());
    QTextDocument document;
    TextDocumentBridge::write(*notes, &document);
    EXPECT_EQ(TextDocumentBridge::read(document), *notes);
    EXPECT_EQ(document.begin().blockFormat().bottomMargin(), 3);  // the title's spacing after
}

TEST(TextDocumentBridgeTest, PostScriptFontNamesFallBackToTheirFamily)
{
    TextAttributes bold;
    bold.fontFamily = QStringLiteral("Helvetica-Bold");
    const AttributedString s(QStringLiteral("Title"), bold);
    QTextDocument document;
    TextDocumentBridge::write(s, &document);
    const QTextCharFormat format = document.begin().begin().fragment().charFormat();
    EXPECT_EQ(format.fontFamilies().toStringList(), (QStringList{"Helvetica-Bold", "Helvetica"}));
    EXPECT_EQ(TextDocumentBridge::read(document), s);
}

TEST(TextDocumentBridgeTest, ParagraphDirectionIsTheBlockLayoutDirection)
{
    struct Case
    {
        QString text;
        std::optional<WritingDirection> direction;
        std::optional<Qt::LayoutDirection> layout;  // none: the block has no direction of its own
        bool startsAtTheRight;
    };
    const Case cases[] = {
        {QStringLiteral("עברית מימין"), WritingDirection::RightToLeft, Qt::RightToLeft, true},
        {QStringLiteral("Left to right"), WritingDirection::LeftToRight, Qt::LeftToRight, false},
        {QStringLiteral("عربي natural"), WritingDirection::Natural, Qt::LayoutDirectionAuto, true},
        {QStringLiteral("None given"), std::nullopt, std::nullopt, false},
    };
    AttributedString s;
    for (const Case &c : cases) {
        TextAttributes a;
        a.baseWritingDirection = c.direction;
        a.alignment = TextAlignment::Natural;
        s.append(c.text + u'\n', a);
    }
    QTextDocument document;
    document.setTextWidth(400);
    TextDocumentBridge::write(s, &document);
    (void)document.size();  // lays the document out
    QTextBlock block = document.begin();
    for (const Case &c : cases) {
        ASSERT_TRUE(block.isValid());
        const QTextBlockFormat format = block.blockFormat();
        EXPECT_EQ(format.hasProperty(QTextFormat::LayoutDirection), c.layout.has_value()) << c.text.toStdString();
        if (c.layout) {
            EXPECT_EQ(format.layoutDirection(), *c.layout) << c.text.toStdString();
        }
        // Natural alignment follows the direction.
        ASSERT_GT(block.layout()->lineCount(), 0);
        const QRectF line = block.layout()->lineAt(0).naturalTextRect();
        EXPECT_EQ(line.right() > 300, c.startsAtTheRight) << c.text.toStdString();
        block = block.next();
    }
    EXPECT_EQ(TextDocumentBridge::read(document), s);
}

namespace {

QByteArray png(int width, int height, QColor color = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One picture character per attachment, separated by blanks.
AttributedString showing(const QList<TextAttachment> &attachments)
{
    AttributedString s;
    for (const TextAttachment &attachment : attachments) {
        TextAttributes a;
        a.attachment = attachment;
        s.append(QString(QChar(0xFFFC)), a);
        s.append(QStringLiteral(" "));
    }
    return s;
}

QSet<QString> imageNames(const QTextDocument &document)
{
    QSet<QString> names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().isImageFormat())
                names.insert(it.fragment().charFormat().toImageFormat().name());
        }
    }
    return names;
}

} // namespace

TEST(TextDocumentBridgeTest, APictureShownManyTimesIsDecodedOnce)
{
    // The same bytes under one name and as separate copies under another,
    // as an RTFD package and an RTF with repeated pictures give them.
    const QByteArray bytes = png(300, 200);
    QList<TextAttachment> attachments;
    for (int i = 0; i < 16; ++i) {
        const QByteArray copy(bytes.constData(), bytes.size());
        attachments.append(TextAttachment{i % 2 ? QStringLiteral("a.png") : QStringLiteral("b.png"),
                                          i % 3 ? bytes : copy, 0, 0});
    }
    attachments.append(TextAttachment{QStringLiteral("c.png"), png(10, 10, Qt::blue), 0, 0});
    const AttributedString s = showing(attachments);

    QTextDocument document;
    const DocumentPictures::Summary summary = TextDocumentBridge::write(s, &document);
    EXPECT_EQ(summary.shown, 17);
    EXPECT_EQ(summary.decoded, 2);
    EXPECT_EQ(summary.decodedPixels, 300 * 200 + 10 * 10);
    EXPECT_EQ(summary.scaledDown, 0);
    // The document holds one image per picture and file name, shared by its showings.
    EXPECT_EQ(imageNames(document).size(), 3);
    const QImage shown = document.resource(QTextDocument::ImageResource, QUrl(*imageNames(document).begin())).value<QImage>();
    EXPECT_FALSE(shown.isNull());
    EXPECT_EQ(TextDocumentBridge::read(document), s);
}

TEST(TextDocumentBridgeTest, PicturesPastTheBudgetAreScaledDownAndKeepTheirSize)
{
    const QList<TextAttachment> attachments = {
        TextAttachment{QStringLiteral("big.png"), png(400, 300), 0, 0},
        TextAttachment{QStringLiteral("sized.png"), png(200, 200, Qt::green), 50, 40},
        TextAttachment{QStringLiteral("big.png"), png(400, 300), 0, 0},
    };
    const AttributedString s = showing(attachments);
    const qint64 budget = 30'000;
    const DocumentPictures pictures(s, budget, 10 * budget);
    EXPECT_EQ(pictures.summary().decoded, 2);
    EXPECT_EQ(pictures.summary().scaledDown, 2);
    EXPECT_LE(pictures.summary().decodedPixels, budget);
    const DocumentPictures::Picture *big = pictures.picture(attachments[0].data);
    ASSERT_TRUE(big);
    EXPECT_EQ(big->naturalSize, QSize(400, 300));
    // Scaled alike, so the shape stays.
    EXPECT_NEAR(double(big->image.width()) / big->image.height(), 4.0 / 3.0, 0.05);

    // Through the bridge (with its own, larger budget) the text comes back
    // unchanged; a picture decoded smaller keeps its own size on the page.
    const QByteArray huge = png(6000, 6000);
    const AttributedString large = showing({TextAttachment{QStringLiteral("huge.png"), huge, 0, 0},
                                            TextAttachment{QStringLiteral("huge.png"), huge, 0, 0}});
    QTextDocument document;
    const DocumentPictures::Summary summary = TextDocumentBridge::write(large, &document);
    EXPECT_EQ(summary.decoded, 1);
    EXPECT_EQ(summary.scaledDown, 1);
    EXPECT_LE(summary.decodedPixels, DocumentPictures::kPixelBudget);
    const QTextImageFormat format = document.begin().begin().fragment().charFormat().toImageFormat();
    EXPECT_EQ(format.width(), 6000);
    EXPECT_EQ(format.height(), 6000);
    EXPECT_EQ(TextDocumentBridge::read(document), large);
}

TEST(TextDocumentBridgeTest, PicturesPastTheSourceLimitShowAsPlaceholders)
{
    const QList<TextAttachment> attachments = {
        TextAttachment{QStringLiteral("1.png"), png(100, 100), 0, 0},
        TextAttachment{QStringLiteral("2.png"), png(100, 100, Qt::green), 0, 0},
        TextAttachment{QStringLiteral("3.png"), png(100, 100, Qt::blue), 0, 0},
        TextAttachment{QStringLiteral("junk.png"), QByteArray("not a picture"), 0, 0},
    };
    const AttributedString s = showing(attachments);
    const DocumentPictures pictures(s, 1'000'000, 25'000);
    EXPECT_EQ(pictures.summary().decoded, 2);
    EXPECT_EQ(pictures.summary().placeholders, 1);
    EXPECT_TRUE(pictures.picture(attachments[2].data)->placeholder);
    EXPECT_FALSE(pictures.picture(attachments[2].data)->image.isNull());
    // Bytes that are no picture are neither decoded nor replaced.
    EXPECT_TRUE(pictures.picture(attachments[3].data)->image.isNull());
    EXPECT_FALSE(pictures.picture(attachments[3].data)->placeholder);
}

namespace {

// `runs` runs of `piece`, bold and plain by turns, each followed by `gap`.
AttributedString alternating(int runs, const QString &piece, const QString &gap = QString())
{
    AttributedString s;
    for (int i = 0; i < runs; ++i) {
        TextAttributes a;
        a.bold = i % 2 == 0;
        s.append(piece, a);
        if (!gap.isEmpty())
            s.append(gap);
    }
    return s;
}

} // namespace

TEST(TextDocumentBridgeTest, LongOrCrowdedStretchesWithoutABreakAreWrappedAnywhere)
{
    const int many = int(TextDocumentBridge::kMaxRunsWithoutBreak) + 1;
    const struct {
        const char *name;
        AttributedString text;
        bool crowded;
    } cases[] = {
        {"one word of many styles", alternating(many, QStringLiteral("ab")), true},
        {"the same behind ordinary words", [&] {
             AttributedString s(QStringLiteral("Some words first. "));
             s.append(alternating(many, QStringLiteral("x")));
             return s;
         }(), true},
        {"a word of as many styles as allowed", alternating(many - 1, QStringLiteral("ab")), false},
        {"many styles between blanks", alternating(4 * many, QStringLiteral("word"), QStringLiteral(" ")), false},
        {"many styles between line breaks", alternating(4 * many, QStringLiteral("word\n")), false},
        {"a long word of one style", AttributedString(QString(TextDocumentBridge::kMaxCharactersWithoutBreak + 1, u'x')), true},
        {"a word as long as allowed", AttributedString(QString(TextDocumentBridge::kMaxCharactersWithoutBreak, u'x')), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TextDocumentBridge::crowdsTheLayout(c.text), c.crowded);
        QTextDocument document;
        QTextOption option = document.defaultTextOption();
        option.setWrapMode(QTextOption::WordWrap);
        document.setDefaultTextOption(option);
        TextDocumentBridge::write(c.text, &document);
        EXPECT_EQ(document.defaultTextOption().wrapMode(),
                  c.crowded ? QTextOption::WrapAnywhere : QTextOption::WordWrap);
        EXPECT_EQ(TextDocumentBridge::read(document), c.text);
        // The next text that needs no such wrapping gets the document's own back.
        TextDocumentBridge::write(AttributedString(QStringLiteral("plain")), &document);
        EXPECT_EQ(document.defaultTextOption().wrapMode(), QTextOption::WordWrap);
    }
}
