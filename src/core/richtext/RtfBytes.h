#pragma once

#include <QByteArray>
#include <QList>

class QIODevice;

namespace tq {

// RTF made ahead of writing it: consecutive pieces that together are the
// bytes of one file, kept apart so that pieces made side by side are never
// copied into one another. A value type; copies share the pieces.
class RtfBytes
{
public:
    RtfBytes() = default;
    explicit RtfBytes(QList<QByteArray> pieces) : m_pieces(std::move(pieces)) {}

    const QList<QByteArray> &pieces() const { return m_pieces; }
    // The number of bytes of all pieces together.
    qint64 size() const;
    // The bytes in one array (a copy of every piece but a single one).
    QByteArray joined() const;
    // Hands the pieces to `device` in order; false when it takes less than
    // it is given, and nothing more is written then.
    bool writeTo(QIODevice *device) const;

private:
    QList<QByteArray> m_pieces;
};

} // namespace tq
