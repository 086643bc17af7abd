/*
 * Implements the value rules of text attributes: merging where set fields of the newer value win,
 * splitting into paragraph and character fields, and equality that treats colors by their RGBA
 * values and attachment bytes by shared storage first. isEmpty() is defined through equality with
 * a default-constructed value, so every field added to TextAttributes must also be added to merge,
 * operator== and one of the two split methods to keep them consistent.
 */
#include "richtext/TextAttributes.h"

namespace tq {

namespace {

// An unset source never clears the target; a set one replaces it whole, so a tab stop list or
// attachment is replaced, not combined.
template <typename T>
void takeIfSet(std::optional<T> &target, const std::optional<T> &source)
{
    if (source)
        target = source;
}

// Two unset colors are equal, one set and one unset are not.
bool sameColor(const std::optional<QColor> &a, const std::optional<QColor> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    if (!a)
        return true;
    // Comparing 16-bit RGBA values makes colors equal when they give the same channels, whatever
    // color spec each was built in.
    return a->rgba64() == b->rgba64();
}

} // namespace

bool TextAttachment::operator==(const TextAttachment &other) const
{
    // Names and sizes are compared first; bytes sharing one buffer skip the byte-by-byte
    // comparison.
    return fileName == other.fileName && width == other.width && height == other.height
        && (data.isSharedWith(other.data) || data == other.data);
}

bool TextAttributes::isEmpty() const
{
    // Any engaged field counts, even one holding a default value such as bold = false or an
    // attachment with no bytes.
    return *this == TextAttributes{};
}

void TextAttributes::merge(const TextAttributes &newer)
{
    // Example: this has bold = true; newer with bold = false gives false, newer with bold unset
    // leaves true.
    takeIfSet(fontFamily, newer.fontFamily);
    takeIfSet(fontSize, newer.fontSize);
    takeIfSet(bold, newer.bold);
    takeIfSet(italic, newer.italic);
    takeIfSet(underline, newer.underline);
    takeIfSet(strikethrough, newer.strikethrough);
    takeIfSet(foregroundColor, newer.foregroundColor);
    takeIfSet(backgroundColor, newer.backgroundColor);
    takeIfSet(link, newer.link);
    takeIfSet(baselineOffset, newer.baselineOffset);
    takeIfSet(superscript, newer.superscript);
    takeIfSet(attachment, newer.attachment);
    takeIfSet(alignment, newer.alignment);
    takeIfSet(headIndent, newer.headIndent);
    takeIfSet(tailIndent, newer.tailIndent);
    takeIfSet(firstLineHeadIndent, newer.firstLineHeadIndent);
    takeIfSet(paragraphSpacingBefore, newer.paragraphSpacingBefore);
    takeIfSet(paragraphSpacingAfter, newer.paragraphSpacingAfter);
    takeIfSet(lineHeightMultiple, newer.lineHeightMultiple);
    takeIfSet(tabStops, newer.tabStops);
    takeIfSet(baseWritingDirection, newer.baseWritingDirection);
}

TextAttributes TextAttributes::mergedWith(const TextAttributes &newer) const
{
    TextAttributes result = *this;
    result.merge(newer);
    return result;
}

TextAttributes TextAttributes::paragraphAttributes() const
{
    // Starts empty and copies the nine paragraph fields; characterAttributes resets exactly these
    // nine, so merging the two halves gives back the original value.
    TextAttributes result;
    result.alignment = alignment;
    result.headIndent = headIndent;
    result.tailIndent = tailIndent;
    result.firstLineHeadIndent = firstLineHeadIndent;
    result.paragraphSpacingBefore = paragraphSpacingBefore;
    result.paragraphSpacingAfter = paragraphSpacingAfter;
    result.lineHeightMultiple = lineHeightMultiple;
    result.tabStops = tabStops;
    result.baseWritingDirection = baseWritingDirection;
    return result;
}

TextAttributes TextAttributes::characterAttributes() const
{
    // Starts from a full copy, so the attachment and every other character field stay.
    TextAttributes result = *this;
    result.alignment.reset();
    result.headIndent.reset();
    result.tailIndent.reset();
    result.firstLineHeadIndent.reset();
    result.paragraphSpacingBefore.reset();
    result.paragraphSpacingAfter.reset();
    result.lineHeightMultiple.reset();
    result.tabStops.reset();
    result.baseWritingDirection.reset();
    return result;
}

bool TextAttributes::operator==(const TextAttributes &other) const
{
    // Font sizes and offsets are compared as exact doubles; colors go through sameColor.
    return fontFamily == other.fontFamily && fontSize == other.fontSize && bold == other.bold
        && italic == other.italic && underline == other.underline && strikethrough == other.strikethrough
        && sameColor(foregroundColor, other.foregroundColor) && sameColor(backgroundColor, other.backgroundColor)
        && link == other.link && baselineOffset == other.baselineOffset && superscript == other.superscript
        && attachment == other.attachment && alignment == other.alignment && headIndent == other.headIndent
        && tailIndent == other.tailIndent && firstLineHeadIndent == other.firstLineHeadIndent
        && paragraphSpacingBefore == other.paragraphSpacingBefore
        && paragraphSpacingAfter == other.paragraphSpacingAfter && lineHeightMultiple == other.lineHeightMultiple
        && tabStops == other.tabStops && baseWritingDirection == other.baseWritingDirection;
}

} // namespace tq
