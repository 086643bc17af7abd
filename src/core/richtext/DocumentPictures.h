#pragma once

#include "richtext/AttributedString.h"

#include <QHash>
#include <QImage>
#include <QList>
#include <QSize>

namespace tq {

// The pictures of one rich text, made ready to be shown: each distinct
// picture (by its bytes) is decoded once, however often the text shows it,
// so that memory follows the pictures and not their showings.
//
// The decoded pixels of one text stay within kPixelBudget: past it every
// picture is decoded scaled down by the same factor, and is still shown at
// its own size. Pictures whose own pixels would take the total past
// kSourcePixelLimit are not decoded at all and show as a grey placeholder.
// Either case is logged once per text.
class DocumentPictures
{
public:
    static constexpr qint64 kPixelBudget = qint64(32) * 1024 * 1024;
    static constexpr qint64 kSourcePixelLimit = 8 * kPixelBudget;

    // What became of the pictures of a text.
    struct Summary
    {
        int shown = 0;             // characters shown as a picture
        int decoded = 0;           // distinct pictures decoded
        qint64 decodedPixels = 0;  // their pixels, as decoded
        int scaledDown = 0;        // of them, decoded smaller than they are
        int placeholders = 0;      // distinct pictures shown as a placeholder
    };

    // One distinct picture.
    struct Picture
    {
        int number = 0;       // 1, 2, ... in order of first showing
        QImage image;         // null when the bytes are no picture we can read
        QSize naturalSize;    // its own size in pixels, invalid when unknown
        bool placeholder = false;
    };

    explicit DocumentPictures(const AttributedString &text, qint64 pixelBudget = kPixelBudget,
                              qint64 sourcePixelLimit = kSourcePixelLimit);

    // The picture made of these bytes; null for bytes the text never shows.
    const Picture *picture(const QByteArray &data) const;

    // Counts one more showing (the bridge calls this per picture character).
    void countShowing() { ++m_summary.shown; }
    const Summary &summary() const { return m_summary; }

private:
    QHash<QByteArray, Picture> m_pictures;
    Summary m_summary;
};

} // namespace tq
