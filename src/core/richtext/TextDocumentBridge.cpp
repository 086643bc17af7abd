/*
 * Converts rich text between AttributedString and QTextDocument. write() clears the document,
 * chooses the wrap mode, then walks the runs, joining neighbouring text with equal character
 * formats into one insertion, starting a block at each newline and inserting an image for each
 * U+FFFC whose run carries an attachment; decoded pictures come from DocumentPictures and are
 * registered once each as document resources. Custom format properties keep what Qt's own
 * properties can't give back exactly (attachment name and bytes, baseline offset in points,
 * alignment and tab alignment values, a natural-size flag), and read() prefers them when it
 * rebuilds runs block by block, fragment by fragment, with a newline between blocks.
 */
#include "richtext/TextDocumentBridge.h"

#include "platform/Logger.h"

#include <QSet>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

namespace tq {

namespace {

// Only such a character in a run that has an attachment becomes an image; elsewhere it stays plain
// text.
constexpr char16_t kAttachmentChar = 0xFFFC;

// Values start above UserProperty so they stay clear of Qt's own properties; the later enumerators
// take consecutive values, so inserting one renumbers those after it.
enum Property {
    AttachmentFileName = QTextFormat::UserProperty + 101,
    AttachmentData,
    BaselineOffsetPoints,
    Alignment,
    TabAlignments,
    // Set when the image's width and height were filled in from the picture
    // (decoded smaller than it is) rather than given by the attachment.
    NaturalImageSize,
};

// Left and Right carry AlignAbsolute so they keep their side in right-to-left paragraphs; Natural
// uses AlignLeading, which follows the direction. paragraphAttributes also uses this mapping to
// check a stored alignment.
Qt::Alignment qtAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Natural: return Qt::AlignLeading;
    case TextAlignment::Left: return Qt::AlignLeft | Qt::AlignAbsolute;
    case TextAlignment::Right: return Qt::AlignRight | Qt::AlignAbsolute;
    case TextAlignment::Center: return Qt::AlignHCenter;
    case TextAlignment::Justified: return Qt::AlignJustify;
    }
    return Qt::AlignLeading;
}

// Only set fields become properties, so an unset field stays absent and characterAttributes leaves
// it unset on the way back.
QTextCharFormat charFormat(const TextAttributes &a)
{
    QTextCharFormat f;
    if (a.fontFamily) {
        // Cocoa names fonts by their PostScript names ("Helvetica-Bold"): the
        // family before the style suffix serves as a fallback for display.
        QStringList families{*a.fontFamily};
        // Example: "Helvetica-Bold" gives families "Helvetica-Bold", "Helvetica"; a name with no
        // dash or starting with one gets no fallback.
        const qsizetype dash = a.fontFamily->lastIndexOf(u'-');
        if (dash > 0)
            families.append(a.fontFamily->left(dash));
        f.setFontFamilies(families);
    }
    if (a.fontSize)
        f.setFontPointSize(*a.fontSize);
    // False is written as Normal weight rather than left out, so it overrides a bold block format.
    if (a.bold)
        f.setFontWeight(*a.bold ? QFont::Bold : QFont::Normal);
    if (a.italic)
        f.setFontItalic(*a.italic);
    if (a.underline)
        f.setFontUnderline(*a.underline);
    if (a.strikethrough)
        f.setFontStrikeOut(*a.strikethrough);
    if (a.foregroundColor)
        f.setForeground(*a.foregroundColor);
    if (a.backgroundColor)
        f.setBackground(*a.backgroundColor);
    if (a.link) {
        f.setAnchor(true);
        f.setAnchorHref(*a.link);
    }
    if (a.superscript) {
        f.setVerticalAlignment(*a.superscript > 0   ? QTextCharFormat::AlignSuperScript
                               : *a.superscript < 0 ? QTextCharFormat::AlignSubScript
                                                    : QTextCharFormat::AlignNormal);
    }
    // Qt's offset is a percentage of the font size; with fontSize unset 12 pt is assumed. Example:
    // 3 pt at 12 pt gives 25%. The points are kept separately so read() gets the exact value back.
    if (a.baselineOffset) {
        f.setProperty(BaselineOffsetPoints, *a.baselineOffset);
        f.setBaselineOffset(*a.baselineOffset / a.fontSize.value_or(12.0) * 100.0);
    }
    return f;
}

QTextBlockFormat blockFormat(const TextAttributes &a)
{
    QTextBlockFormat f;
    if (a.alignment) {
        // The enum value is kept beside the Qt flags so read() can tell alignments apart exactly.
        f.setProperty(Alignment, int(*a.alignment));
        f.setAlignment(qtAlignment(*a.alignment));
    }
    if (a.baseWritingDirection) {
        switch (*a.baseWritingDirection) {
        case WritingDirection::Natural: f.setLayoutDirection(Qt::LayoutDirectionAuto); break;
        case WritingDirection::LeftToRight: f.setLayoutDirection(Qt::LeftToRight); break;
        case WritingDirection::RightToLeft: f.setLayoutDirection(Qt::RightToLeft); break;
        }
    }
    if (a.headIndent)
        f.setLeftMargin(*a.headIndent);
    if (a.firstLineHeadIndent)
        f.setTextIndent(*a.firstLineHeadIndent - a.headIndent.value_or(0));
    if (a.tailIndent)
        f.setRightMargin(*a.tailIndent);
    if (a.paragraphSpacingBefore)
        f.setTopMargin(*a.paragraphSpacingBefore);
    if (a.paragraphSpacingAfter)
        f.setBottomMargin(*a.paragraphSpacingAfter);
    // Example: a multiple of 1.5 becomes a proportional height of 150.
    if (a.lineHeightMultiple)
        f.setLineHeight(*a.lineHeightMultiple * 100.0, QTextBlockFormat::ProportionalHeight);
    if (a.tabStops) {
        QList<QTextOption::Tab> tabs;
        QList<QVariant> alignments;
        for (const TabStop &stop : *a.tabStops) {
            // Qt has no justified or natural tab, so those become left tabs; the TabAlignments
            // list keeps each stop's own value by index.
            const QTextOption::TabType type = stop.alignment == TextAlignment::Right ? QTextOption::RightTab
                : stop.alignment == TextAlignment::Center                         ? QTextOption::CenterTab
                                                                                  : QTextOption::LeftTab;
            tabs.append(QTextOption::Tab(stop.location, type));
            alignments.append(int(stop.alignment));
        }
        f.setTabPositions(tabs);
        f.setProperty(TabAlignments, alignments);
    }
    return f;
}

TextAttributes characterAttributes(const QTextCharFormat &f)
{
    TextAttributes a;
    // The first family is the name charFormat put first, so a fallback family is dropped on the
    // way back.
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QStringList families = f.fontFamilies().toStringList();
        if (!families.isEmpty())
            a.fontFamily = families.first();
    } else if (f.hasProperty(QTextFormat::FontFamily)) {
        a.fontFamily = f.property(QTextFormat::FontFamily).toString();
    }
    if (f.hasProperty(QTextFormat::FontPointSize))
        a.fontSize = f.fontPointSize();
    // Weights from DemiBold up count as bold, so a medium weight reads as not bold.
    if (f.hasProperty(QTextFormat::FontWeight))
        a.bold = f.fontWeight() >= QFont::DemiBold;
    if (f.hasProperty(QTextFormat::FontItalic))
        a.italic = f.fontItalic();
    if (f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline))
        a.underline = f.fontUnderline();
    if (f.hasProperty(QTextFormat::FontStrikeOut))
        a.strikethrough = f.fontStrikeOut();
    // A brush set to NoBrush carries no color and leaves the field unset.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        a.foregroundColor = f.foreground().color();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        a.backgroundColor = f.background().color();
    if (f.isAnchor() && !f.anchorHref().isEmpty())
        a.link = f.anchorHref();
    // Vertical alignments other than these three leave superscript unset.
    if (f.hasProperty(QTextFormat::TextVerticalAlignment)) {
        switch (f.verticalAlignment()) {
        case QTextCharFormat::AlignSuperScript: a.superscript = 1; break;
        case QTextCharFormat::AlignSubScript: a.superscript = -1; break;
        case QTextCharFormat::AlignNormal: a.superscript = 0; break;
        default: break;
        }
    }
    // Only the points property is read, so an offset set as a percentage alone is not returned.
    if (f.hasProperty(BaselineOffsetPoints))
        a.baselineOffset = f.doubleProperty(BaselineOffsetPoints);
    return a;
}

TextAttributes paragraphAttributes(const QTextBlockFormat &f)
{
    TextAttributes a;
    // The stored alignment stands only while the paragraph still has the
    // alignment it was written with: an editor may have changed it since.
    const auto stored = [&f]() -> std::optional<TextAlignment> {
        if (!f.hasProperty(Alignment))
            return std::nullopt;
        const TextAlignment value = TextAlignment(std::clamp(f.intProperty(Alignment), 0, int(TextAlignment::Justified)));
        if (f.hasProperty(QTextFormat::BlockAlignment)
            && (f.alignment() & Qt::AlignHorizontal_Mask) != (qtAlignment(value) & Qt::AlignHorizontal_Mask))
            return std::nullopt;
        return value;
    }();
    if (stored) {
        a.alignment = stored;
    } else if (f.hasProperty(QTextFormat::BlockAlignment)) {
        // Justify is checked first since its bits include Left and Right; AlignLeft without
        // AlignAbsolute equals AlignLeading and reads as Natural.
        const Qt::Alignment alignment = f.alignment() & Qt::AlignHorizontal_Mask;
        if (alignment & Qt::AlignJustify)
            a.alignment = TextAlignment::Justified;
        else if (alignment & Qt::AlignHCenter)
            a.alignment = TextAlignment::Center;
        else if (alignment & Qt::AlignRight)
            a.alignment = TextAlignment::Right;
        else if (alignment & Qt::AlignAbsolute)
            a.alignment = TextAlignment::Left;
        else
            a.alignment = TextAlignment::Natural;
    }
    if (f.hasProperty(QTextFormat::LayoutDirection)) {
        switch (f.layoutDirection()) {
        case Qt::LeftToRight: a.baseWritingDirection = WritingDirection::LeftToRight; break;
        case Qt::RightToLeft: a.baseWritingDirection = WritingDirection::RightToLeft; break;
        case Qt::LayoutDirectionAuto: a.baseWritingDirection = WritingDirection::Natural; break;
        }
    }
    if (f.hasProperty(QTextFormat::BlockLeftMargin))
        a.headIndent = f.leftMargin();
    if (f.hasProperty(QTextFormat::TextIndent))
        a.firstLineHeadIndent = a.headIndent.value_or(0) + f.textIndent();
    if (f.hasProperty(QTextFormat::BlockRightMargin))
        a.tailIndent = f.rightMargin();
    if (f.hasProperty(QTextFormat::BlockTopMargin))
        a.paragraphSpacingBefore = f.topMargin();
    if (f.hasProperty(QTextFormat::BlockBottomMargin))
        a.paragraphSpacingAfter = f.bottomMargin();
    // Fixed or minimum line heights have no multiple and stay unset.
    if (f.hasProperty(QTextFormat::LineHeight) && f.lineHeightType() == QTextBlockFormat::ProportionalHeight)
        a.lineHeightMultiple = f.lineHeight() / 100.0;
    if (f.hasProperty(QTextFormat::TabPositions)) {
        const QList<QTextOption::Tab> tabs = f.tabPositions();
        const QList<QVariant> alignments = f.property(TabAlignments).toList();
        QList<TabStop> stops;
        // Stored alignments pair with tabs by index; tabs beyond the stored list, as an editor may
        // add, take their alignment from the Qt tab type.
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            TextAlignment alignment = tabs[i].type == QTextOption::RightTab ? TextAlignment::Right
                : tabs[i].type == QTextOption::CenterTab                   ? TextAlignment::Center
                                                                           : TextAlignment::Left;
            if (i < alignments.size())
                alignment = TextAlignment(std::clamp(alignments[i].toInt(), 0, int(TextAlignment::Justified)));
            stops.append(TabStop{tabs[i].position, alignment});
        }
        a.tabStops = stops;
    }
    return a;
}

// Qt lays out a stretch without a break opportunity once for every line it
// fills, from that line to the stretch's end, and each style run in it is a
// piece of its own: the cost grows with the square of the stretch. A text
// with such a long or crowded stretch is wrapped anywhere instead, which
// lays each line out once; the document's own wrap mode comes back with the
// next text that needs none.
void guardLayout(QTextDocument *document, bool crowded)
{
    static const char *const kSavedWrapMode = "tqWrapModeBeforeCrowdedText";
    QTextOption option = document->defaultTextOption();
    // The wrap mode from before the first crowded text is saved only once, so several crowded
    // texts in a row still restore the original mode rather than WrapAnywhere.
    const QVariant saved = document->property(kSavedWrapMode);
    if (crowded) {
        if (!saved.isValid())
            document->setProperty(kSavedWrapMode, int(option.wrapMode()));
        option.setWrapMode(QTextOption::WrapAnywhere);
        Logger::richText().info(QStringLiteral("Text with a long stretch without a line break opportunity: wrapped anywhere"));
    } else if (saved.isValid()) {
        option.setWrapMode(QTextOption::WrapMode(saved.toInt()));
        document->setProperty(kSavedWrapMode, QVariant());
    } else {
        // Neither crowded nor previously changed: the document's option is left as it is.
        return;
    }
    document->setDefaultTextOption(option);
}

} // namespace

bool TextDocumentBridge::crowdsTheLayout(const AttributedString &text)
{
    const QList<AttributeRun> &runs = text.runs();
    // Below both limits no single stretch can exceed them, so the boundary walk is skipped.
    if (text.length() <= kMaxCharactersWithoutBreak && runs.size() <= kMaxRunsWithoutBreak)
        return false;
    qsizetype run = 0;       // the run that holds the position asked last
    qsizetype runStart = 0;
    // Moves only forward; positions asked are nondecreasing, so the whole walk over runs is
    // linear. It relies on the run lengths adding up to the text length.
    const auto runAt = [&](qsizetype position) {
        while (runStart + runs[run].length <= position)
            runStart += runs[run++].length;
        return run;
    };
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.text());
    qsizetype previous = 0;
    for (qsizetype next; (next = finder.toNextBoundary()) != -1; previous = next) {
        // Skips the boundary at position 0 and any that doesn't advance.
        if (next <= previous)
            continue;
        if (next - previous > kMaxCharactersWithoutBreak)
            return true;
        const qsizetype first = runAt(previous);
        // Example: a stretch from 10 to 20 over runs 0–12, 12–15 and 15–30 spans runs 0 to 2,
        // which counts as three.
        const qsizetype last = runAt(next - 1);
        if (last - first + 1 > kMaxRunsWithoutBreak)
            return true;
    }
    return false;
}

DocumentPictures::Summary TextDocumentBridge::write(const AttributedString &text, QTextDocument *document)
{
    document->clear();
    // The wrap mode is set before inserting, so the new text is laid out under it.
    guardLayout(document, crowdsTheLayout(text));
    DocumentPictures pictures(text);
    // A picture shown many times is added as a resource only once.
    QSet<QUrl> added;  // resources already handed to the document
    QTextCursor cursor(document);
    // Groups every insertion into one edit, so it is undone as a single step.
    cursor.beginEditBlock();
    // Neighbouring runs that look alike in the document go in as one piece.
    QString pendingText;
    QTextCharFormat pendingFormat;
    const auto flush = [&] {
        if (!pendingText.isEmpty())
            cursor.insertText(pendingText, pendingFormat);
        pendingText.clear();
    };
    const QString &string = text.text();
    qsizetype position = 0;
    bool firstBlock = true;
    const QList<AttributeRun> &runs = text.runs();
    for (qsizetype k = 0; k < runs.size(); ++k) {
        const AttributeRun &run = runs[k];
        const TextAttributes &attributes = run.attributes;
        const QTextCharFormat format = charFormat(attributes);
        const qsizetype end = position + run.length;
        // A document always keeps one block after clear(), so the first run formats that block;
        // later blocks come from insertBlock.
        if (firstBlock) {
            cursor.setBlockFormat(blockFormat(attributes));
            cursor.setBlockCharFormat(format);
            firstBlock = false;
        }
        qsizetype start = position;
        // Going up to i == end lets the end act as a split point that emits the run's trailing
        // text.
        for (qsizetype i = position; i <= end; ++i) {
            const bool atEnd = i == end;
            const char16_t c = atEnd ? 0 : string.at(i).unicode();
            if (!atEnd && c != u'\n' && !(c == kAttachmentChar && attributes.attachment))
                continue;
            if (i > start) {
                // Runs whose attributes differ only in fields that give no character format
                // difference, such as alignment, share one insertion. Example: two runs differing
                // only in alignment are inserted as one piece.
                if (!pendingText.isEmpty() && format != pendingFormat)
                    flush();
                if (pendingText.isEmpty())
                    pendingFormat = format;
                pendingText += QStringView(string).mid(start, i - start);
            }
            if (atEnd)
                break;
            // Pending text is written before the block or image so document order follows the
            // text.
            flush();
            if (c == u'\n') {
                // The next paragraph's format is that of its own first character.
                const TextAttributes &next = i + 1 < end ? attributes : (k + 1 < runs.size() ? runs[k + 1].attributes.get() : attributes);
                cursor.insertBlock(blockFormat(next), format);
            } else {
                const TextAttachment &attachment = *attributes.attachment;
                // Without a picture the number in the resource name is 0 and no resource is added.
                const DocumentPictures::Picture *picture = pictures.picture(attachment.data);
                pictures.countShowing();
                QTextImageFormat image;
                image.merge(format);
                // Example: picture 3 with file name "a b.png" gives "tq-attachment:3/a%20b.png",
                // so equal pictures under one name share a resource.
                const QUrl name(QStringLiteral("tq-attachment:%1/%2").arg(picture ? picture->number : 0).arg(
                    QString::fromLatin1(QUrl::toPercentEncoding(attachment.fileName))));
                if (picture && !picture->image.isNull() && !added.contains(name)) {
                    added.insert(name);
                    document->addResource(QTextDocument::ImageResource, name, picture->image);
                }
                image.setName(name.toString());
                if (attachment.width > 0)
                    image.setWidth(attachment.width);
                if (attachment.height > 0)
                    image.setHeight(attachment.height);
                // When the attachment gives no size and the picture was decoded at another size,
                // its natural size is set and flagged so read() returns width and height 0 again.
                if (attachment.width <= 0 && attachment.height <= 0 && picture && picture->naturalSize.isValid()
                    && picture->image.size() != picture->naturalSize) {
                    // A picture decoded smaller (or a placeholder) still takes its own size.
                    image.setWidth(picture->naturalSize.width());
                    image.setHeight(picture->naturalSize.height());
                    image.setProperty(NaturalImageSize, true);
                }
                // Name and bytes ride on the format so read() rebuilds the attachment without the
                // resource.
                image.setProperty(AttachmentFileName, attachment.fileName);
                image.setProperty(AttachmentData, attachment.data);
                cursor.insertImage(image);
            }
            // The newline or attachment character itself is never added as text.
            start = i + 1;
        }
        position = end;
    }
    flush();
    cursor.endEditBlock();
    return pictures.summary();
}

AttributedString TextDocumentBridge::read(const QTextDocument &document)
{
    AttributedString result;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // The block's paragraph fields are merged into every run, since an AttributedString keeps
        // paragraph fields on its runs.
        const TextAttributes paragraph = paragraphAttributes(block.blockFormat());
        // Starts from the block's character format, so an empty block's newline still gets
        // attributes.
        TextAttributes last = characterAttributes(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            TextAttributes attributes = characterAttributes(format);
            // characterAttributes sets no paragraph fields, so merging only adds this block's
            // paragraph fields.
            attributes.merge(paragraph);
            last = attributes;
            if (format.isImageFormat()) {
                const QTextImageFormat image = format.toImageFormat();
                TextAttachment attachment;
                attachment.fileName = image.property(AttachmentFileName).toString();
                attachment.data = image.property(AttachmentData).toByteArray();
                // Images not inserted by write() fall back to the last path segment of their
                // resource URL.
                if (attachment.fileName.isEmpty())
                    attachment.fileName = QUrl(image.name()).fileName();
                const bool natural = image.boolProperty(NaturalImageSize);
                // A flagged natural size goes back as 0 so the picture's own size applies again.
                attachment.width = image.hasProperty(QTextFormat::ImageWidth) && !natural ? image.width() : 0;
                attachment.height = image.hasProperty(QTextFormat::ImageHeight) && !natural ? image.height() : 0;
                attributes.attachment = attachment;
                // One attachment character is appended for each character of the image fragment,
                // each with the same attachment.
                for (qsizetype i = 0; i < fragment.length(); ++i)
                    result.append(QString(QChar(kAttachmentChar)), attributes);
                continue;
            }
            result.append(fragment.text(), attributes);
        }
        // Newlines are added only between blocks, never after the last; their paragraph fields
        // become this block's.
        if (block.next().isValid()) {
            TextAttributes newline = last.characterAttributes();
            newline.merge(paragraph);
            result.append(QStringLiteral("\n"), newline);
        }
    }
    return result;
}

} // namespace tq
