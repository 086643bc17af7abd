/*
 * Sums, joins or writes the stored pieces, always in their order.
 */
#include "richtext/RtfBytes.h"

#include <QIODevice>

namespace tq {

qint64 RtfBytes::size() const
{
    qint64 total = 0;
    for (const QByteArray &piece : m_pieces)
        total += piece.size();
    return total;
}

QByteArray RtfBytes::joined() const
{
    // A single piece is returned as it is; no pieces at all give an empty array.
    if (m_pieces.size() == 1)
        return m_pieces.constFirst();
    QByteArray whole;
    whole.reserve(size());
    for (const QByteArray &piece : m_pieces)
        whole += piece;
    return whole;
}

bool RtfBytes::writeTo(QIODevice *device) const
{
    for (const QByteArray &piece : m_pieces) {
        if (device->write(piece) != piece.size())
            return false;
    }
    return true;
}

} // namespace tq
