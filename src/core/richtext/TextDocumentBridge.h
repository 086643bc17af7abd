#pragma once

#include "richtext/AttributedString.h"
#include "richtext/DocumentPictures.h"

class QTextDocument;

namespace tq {

// Moves rich text between attributed strings and QTextDocument, for the
// rich-text editors and previews. Attributes that QTextDocument has no
// place for travel in user properties of its formats, so that a document
// made here gives back the same attributed string. Pictures go in through
// DocumentPictures: each distinct one decoded once, within a pixel budget.
class TextDocumentBridge
{
public:
    // A stretch without a line-break opportunity may be this long, and hold
    // this many style runs, before the text is laid out wrapping anywhere.
    static constexpr qsizetype kMaxCharactersWithoutBreak = 1024;
    static constexpr qsizetype kMaxRunsWithoutBreak = 64;

    // Replaces the whole content of `document` with `text`; tells what
    // became of its pictures. A text that crowds the layout is wrapped
    // anywhere, so that laying it out stays linear in its length.
    static DocumentPictures::Summary write(const AttributedString &text, QTextDocument *document);

    // Whether a stretch of `text` without a line-break opportunity is longer
    // than kMaxCharactersWithoutBreak or holds more than kMaxRunsWithoutBreak
    // style runs.
    static bool crowdsTheLayout(const AttributedString &text);

    // The content of `document` as an attributed string.
    static AttributedString read(const QTextDocument &document);
};

} // namespace tq
