#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace tq {

// Horizontal alignment of a paragraph. Natural follows the writing direction.
enum class TextAlignment { Natural, Left, Right, Center, Justified };

// Base writing direction of a paragraph. Natural follows the paragraph's
// first strong character.
enum class WritingDirection { Natural, LeftToRight, RightToLeft };

// One tab stop of a paragraph, in points from the leading margin.
struct TabStop
{
    double location = 0;
    TextAlignment alignment = TextAlignment::Left;

    bool operator==(const TabStop &other) const = default;
};

// An image (or other file) shown in place of one U+FFFC character.
struct TextAttachment
{
    QString fileName;  // name of the file inside an RTFD package, already cleaned
    QByteArray data;   // the file's bytes
    double width = 0;  // display size in points, 0 when the image's own size applies
    double height = 0;

    // Equal names, sizes and bytes; bytes shared by both copies compare
    // equal without being read, as a package's picture shown many times is.
    bool operator==(const TextAttachment &other) const;
};

// The styling of a stretch of text. Every field is optional: an unset field
// means "not specified here" (the reader's default applies), which is not the
// same as a field set to its default value.
struct TextAttributes
{
    // Character attributes
    std::optional<QString> fontFamily;
    std::optional<double> fontSize;  // points
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<bool> strikethrough;
    std::optional<QColor> foregroundColor;
    std::optional<QColor> backgroundColor;
    std::optional<QString> link;            // URL text
    std::optional<double> baselineOffset;   // points, positive raises the text
    std::optional<int> superscript;         // > 0 superscript, < 0 subscript, 0 none
    std::optional<TextAttachment> attachment;

    // Paragraph attributes (they apply to the whole paragraph the text is in)
    std::optional<TextAlignment> alignment;
    std::optional<double> headIndent;           // points, lines after the first
    std::optional<double> tailIndent;           // points from the trailing margin
    std::optional<double> firstLineHeadIndent;  // points
    std::optional<double> paragraphSpacingBefore;
    std::optional<double> paragraphSpacingAfter;
    std::optional<double> lineHeightMultiple;   // 1.0 = single
    std::optional<QList<TabStop>> tabStops;
    std::optional<WritingDirection> baseWritingDirection;

    // True when no field is set.
    bool isEmpty() const;

    // Takes every field that `newer` sets; the others stay ("new values win").
    void merge(const TextAttributes &newer);
    // A copy of this with `newer` merged in.
    TextAttributes mergedWith(const TextAttributes &newer) const;

    // Only the paragraph fields, or only the character fields, of this.
    TextAttributes paragraphAttributes() const;
    TextAttributes characterAttributes() const;

    bool operator==(const TextAttributes &other) const;
    bool operator!=(const TextAttributes &other) const { return !(*this == other); }
};

} // namespace tq
