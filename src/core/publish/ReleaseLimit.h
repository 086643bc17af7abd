#pragma once

#include <QList>
#include <QString>

namespace tq {

// The release-limit stepper of the publisher panel: it steps through a fixed
// list of limits, the last of which (99999) stands for all releases.
class ReleaseLimit
{
public:
    static constexpr qint64 kAll = 99999;

    // 1 … 10, 20 … 100, 200 … 1000, 99999.
    static const QList<qint64> &values();

    // Starts at the first entry equal to `limit`, or at the first position
    // when the limit is none of them (the text still shows the limit).
    explicit ReleaseLimit(qint64 limit);

    int index() const { return m_index; }
    qint64 limit() const { return m_limit; }
    // The decimal limit, or "All" for 99999.
    QString text() const { return textFor(m_limit); }
    static QString textFor(qint64 limit);

    // One step up or down; false when already at the end (nothing changes).
    bool increment();
    bool decrement();

private:
    int m_index = 0;
    qint64 m_limit = kAll;
};

} // namespace tq
