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
    // Replaces the whole content of `document` with `text`; tells what
    // became of its pictures.
    static DocumentPictures::Summary write(const AttributedString &text, QTextDocument *document);
    // The content of `document` as an attributed string.
    static AttributedString read(const QTextDocument &document);
};

} // namespace tq
