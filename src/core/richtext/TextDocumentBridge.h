#pragma once

#include "richtext/AttributedString.h"

class QTextDocument;

namespace tq {

// Moves rich text between attributed strings and QTextDocument, for the
// rich-text editors and previews. Attributes that QTextDocument has no
// place for travel in user properties of its formats, so that a document
// made here gives back the same attributed string.
class TextDocumentBridge
{
public:
    // Replaces the whole content of `document` with `text`.
    static void write(const AttributedString &text, QTextDocument *document);
    // The content of `document` as an attributed string.
    static AttributedString read(const QTextDocument &document);
};

} // namespace tq
