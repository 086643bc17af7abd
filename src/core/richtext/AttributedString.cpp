/*
 * Implements attributed text as a QString plus a list of runs whose lengths add up to the text's
 * length. Every edit finds run boundaries with splitAt, changes whole runs, then merges equal
 * neighbours: normalize after whole-range edits, mergeSeam at the two edges of a splice. Lookups
 * walk the runs in order, summing lengths. Growth past a size threshold takes buffers from a
 * BufferPool, and the destructor hands long buffers back, so repeated long texts reuse memory.
 * Character counts use grapheme boundaries rather than code units.
 */
#include "richtext/AttributedString.h"

#include "platform/BufferPool.h"
#include "platform/ProcessMemory.h"

#include <QTextBoundaryFinder>

#include <algorithm>
#include <utility>

namespace tq {

namespace {

// How many elements make a buffer long enough to be kept for the next long
// text.
template<class Buffer>
constexpr qsizetype kLong = BufferPool<Buffer, AttributedString>::kSmallestBytes / qsizetype(sizeof(typename Buffer::value_type));

// Keeps a long buffer for the next long text; a short one, as most are,
// never reaches the pool.
template<class Buffer>
void letGo(Buffer &buffer)
{
    // Checked by capacity, not size, since the room is what the next long text reuses.
    if (buffer.capacity() >= kLong<Buffer>)
        BufferPool<Buffer, AttributedString>::standard().give(std::move(buffer));
}

// Makes room in `buffer` for `needed` elements: once it is long, in a kept
// buffer with room for twice what it holds, so that growing goes on
// cheaply; a short one grows as Qt grows it.
template<class Buffer>
void makeRoomIn(Buffer &buffer, qsizetype needed)
{
    // Grows from the current size doubled: a long text of 50000 units that needs 50010 gets room
    // for 100000, so a string of appends rarely moves the text again.
    if (needed > buffer.capacity() && needed >= kLong<Buffer>)
        BufferPool<Buffer, AttributedString>::standard().grow(buffer, std::max(needed, 2 * buffer.size()));
}

} // namespace

AttributedString::AttributedString(const QString &text, const SharedTextAttributes &attributes)
    : m_text(text)
{
    // An empty text gets no run at all, since every run must have a positive length.
    if (!m_text.isEmpty())
        m_runs.append({m_text.size(), attributes});
}

AttributedString::~AttributedString()
{
    letGo(m_text);
    letGo(m_runs);
}

TextAttributes AttributedString::attributesAt(qsizetype position) const
{
    return attributesAt(position, nullptr, nullptr);
}

TextAttributes AttributedString::attributesAt(qsizetype position, qsizetype *runStart, qsizetype *runLength) const
{
    return runAttributesAt(position, runStart, runLength);
}

const SharedTextAttributes &AttributedString::runAttributesAt(qsizetype position) const
{
    return runAttributesAt(position, nullptr, nullptr);
}

const SharedTextAttributes &AttributedString::runAttributesAt(qsizetype position, qsizetype *runStart,
                                                              qsizetype *runLength) const
{
    // Walks the runs summing lengths, so a lookup costs time linear in the number of runs; runs of
    // 3 and 4 with position 5 give start 3 and length 4.
    qsizetype start = 0;
    for (const AttributeRun &run : m_runs) {
        if (position >= start && position < start + run.length) {
            if (runStart)
                *runStart = start;
            if (runLength)
                *runLength = run.length;
            return run.attributes;
        }
        start += run.length;
    }
    // Past the end, or on an empty text, the range reported is an empty one at the end of the
    // text.
    if (runStart)
        *runStart = m_text.size();
    if (runLength)
        *runLength = 0;
    // A function-local static, so the returned reference stays valid after the call.
    static const SharedTextAttributes none;
    return none;
}

qsizetype AttributedString::splitAt(qsizetype position, qsizetype fromRun, qsizetype fromStart)
{
    // Example: runs of 5 and 5 with position 7; run 1 spans 5 to 10, so it is cut into 2 and 3 and
    // index 2 is returned. Position 5 returns 1 with no cut.
    qsizetype start = fromStart;
    for (qsizetype i = fromRun; i < m_runs.size(); ++i) {
        if (position == start)
            return i;
        const qsizetype end = start + m_runs[i].length;
        if (position < end) {
            AttributeRun tail{end - position, m_runs[i].attributes};
            m_runs[i].length = position - start;
            m_runs.insert(i + 1, tail);
            return i + 1;
        }
        start = end;
    }
    // A position at or beyond the end of the text yields the run count, an index just past the
    // last run.
    return m_runs.size();
}

void AttributedString::normalize()
{
    QList<AttributeRun> merged;
    merged.reserve(m_runs.size());
    // Drops zero-length runs and folds each run into the previous kept one when their attributes
    // compare equal, restoring the invariant after a range edit.
    for (AttributeRun &run : m_runs) {
        if (run.length <= 0)
            continue;
        if (!merged.isEmpty() && merged.last().attributes == run.attributes)
            merged.last().length += run.length;
        else
            merged.append(std::move(run));
    }
    m_runs = std::move(merged);
}

void AttributedString::setAttributes(qsizetype position, qsizetype length, const TextAttributes &attributes)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    length = std::clamp<qsizetype>(length, 0, m_text.size() - position);
    if (length == 0)
        return;
    // The second split can start at run first because that run begins exactly at position.
    // Example: one run A of 10 and setAttributes(3, 4, B); the splits give A3 A4 A3 with first 1
    // and last 2, and replacing the middle run gives A3 B4 A3.
    const qsizetype first = splitAt(position);
    const qsizetype last = splitAt(position + length, first, position);
    m_runs.remove(first, last - first);
    m_runs.insert(first, {length, attributes});
    // Merges the new run with a neighbour that already has the same attributes, e.g. when setting
    // B right next to an existing B run.
    normalize();
}

void AttributedString::mergeAttributes(qsizetype position, qsizetype length, const TextAttributes &attributes)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    length = std::clamp<qsizetype>(length, 0, m_text.size() - position);
    // An empty set of attributes would change nothing, so the splitting is skipped too.
    if (length == 0 || attributes.isEmpty())
        return;
    const qsizetype first = splitAt(position);
    const qsizetype last = splitAt(position + length, first, position);
    for (qsizetype i = first; i < last; ++i)
        m_runs[i].attributes = m_runs[i].attributes->mergedWith(attributes);
    normalize();
}

void AttributedString::makeRoom(qsizetype length, qsizetype runs)
{
    makeRoomIn(m_text, length);
    makeRoomIn(m_runs, runs);
}

void AttributedString::reserve(qsizetype length, qsizetype runs)
{
    makeRoom(length, runs);
    m_text.reserve(length);
    m_runs.reserve(runs);
    // Room this large is mostly written at once, as a long text is joined.
    ProcessMemory::adviseHugePages(m_text.constData(), std::size_t(m_text.capacity()) * sizeof(QChar));
    ProcessMemory::adviseHugePages(m_runs.constData(), std::size_t(m_runs.capacity()) * sizeof(AttributeRun));
}

void AttributedString::append(const AttributedString &other)
{
    if (other.isEmpty())
        return;
    // Room for both texts and all runs at once. The runs of other are not empty, because a
    // non-empty text always has runs covering it.
    makeRoom(m_text.size() + other.m_text.size(), m_runs.size() + other.m_runs.size());
    m_text.append(other.m_text);
    qsizetype i = 0;
    // At the seam, when other starts with the attributes this text ends with, its first run is
    // absorbed instead of appended, which keeps neighbours different.
    if (!m_runs.isEmpty() && m_runs.last().attributes == other.m_runs.first().attributes) {
        m_runs.last().length += other.m_runs.first().length;
        i = 1;
    }
    for (; i < other.m_runs.size(); ++i)
        m_runs.append(other.m_runs[i]);
}

void AttributedString::append(AttributedString &&other)
{
    if (other.isEmpty())
        return;
    makeRoom(m_text.size() + other.m_text.size(), m_runs.size() + other.m_runs.size());
    m_text.append(other.m_text);
    if (!m_runs.isEmpty() && m_runs.last().attributes == other.m_runs.first().attributes) {
        m_runs.last().length += other.m_runs.first().length;
        // The absorbed run is dropped before the rest of the runs of other are moved over.
        other.m_runs.removeFirst();
    }
    m_runs.append(std::move(other.m_runs));
    // Leaves `other` empty, its memory to the next long text.
    const AttributedString spent = std::move(other);
}

void AttributedString::append(const QString &text, const SharedTextAttributes &attributes)
{
    appendText(text, attributes);
}

void AttributedString::append(QStringView text, const SharedTextAttributes &attributes)
{
    appendText(text, attributes);
}

template<class Text>
void AttributedString::appendText(const Text &text, const SharedTextAttributes &attributes)
{
    if (text.isEmpty())
        return;
    // At most one run is added, so room for one more run is enough.
    makeRoom(m_text.size() + text.size(), m_runs.size() + 1);
    m_text.append(text);
    if (!m_runs.isEmpty() && m_runs.last().attributes == attributes)
        m_runs.last().length += text.size();
    else
        m_runs.append({text.size(), attributes});
}

void AttributedString::insert(qsizetype position, const AttributedString &other)
{
    replace(position, 0, other);
}

void AttributedString::remove(qsizetype position, qsizetype length)
{
    replace(position, length, AttributedString());
}

void AttributedString::replace(qsizetype position, qsizetype length, const AttributedString &replacement)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    length = std::clamp<qsizetype>(length, 0, m_text.size() - position);
    // Inserting at the end is a plain append, which merges at the seam itself.
    if (position == m_text.size() && length == 0) {
        append(replacement);
        return;
    }
    // Splice the runs in place (runs are relocatable, so this moves memory
    // rather than attributes) and merge only at the two seams.
    const qsizetype first = splitAt(position);
    const qsizetype last = splitAt(position + length, first, position);
    const qsizetype count = replacement.m_runs.size();
    // Resizes the slice [first, last) to exactly count runs, by removing the extra ones or
    // inserting empty placeholders, then overwrites it; runs outside the slice are not touched.
    // Example: text A10 and replace(3, 4, B2 C1); the slice is the one run A4 at index 1, one
    // placeholder is added, and the runs become A3 B2 C1 A3.
    if (last - first > count) {
        m_runs.remove(first + count, last - first - count);
    } else if (last - first < count) {
        m_runs.insert(last, count - (last - first), AttributeRun{});
    }
    for (qsizetype i = 0; i < count; ++i)
        m_runs[first + i] = replacement.m_runs[i];
    m_text.replace(position, length, replacement.m_text);
    // The far seam is merged first, because merging at first would shift later indices by one and
    // first + count would then name the wrong run. With an empty replacement, both seams are the
    // same index.
    mergeSeam(first + count);
    mergeSeam(first);
}

void AttributedString::mergeSeam(qsizetype index)
{
    // Merges run `index` into run `index - 1` when their attributes are equal.
    if (index <= 0 || index >= m_runs.size())
        return;
    if (m_runs[index - 1].attributes == m_runs[index].attributes) {
        m_runs[index - 1].length += m_runs[index].length;
        m_runs.remove(index);
    }
}

void AttributedString::replace(qsizetype position, qsizetype length, const QString &text)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    // With an empty range the text takes the attributes of the character before it, so inserting
    // at position 5 continues the style of character 4. At position 0, or for a non-empty range,
    // it takes those at position itself.
    const qsizetype at = (length > 0 || position == 0) ? position : position - 1;
    replace(position, length, AttributedString(text, runAttributesAt(at)));
}

void AttributedString::replace(qsizetype position, qsizetype length, const QString &text,
                               const TextAttributes &attributes)
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    const qsizetype at = (length > 0 || position == 0) ? position : position - 1;
    // attributesAt gives a value, which is merged with the given attributes before it becomes the
    // new run.
    replace(position, length, AttributedString(text, attributesAt(at).mergedWith(attributes)));
}

AttributedString AttributedString::mid(qsizetype position, qsizetype length) const
{
    position = std::clamp<qsizetype>(position, 0, m_text.size());
    // A negative length, or one running past the end, means everything to the end.
    if (length < 0 || length > m_text.size() - position)
        length = m_text.size() - position;
    AttributedString result;
    if (length == 0)
        return result;
    result.m_text = m_text.mid(position, length);
    const qsizetype end = position + length;
    qsizetype start = 0;
    for (const AttributeRun &run : m_runs) {
        const qsizetype runEnd = start + run.length;
        // Keeps the overlap of each run with [position, end), so runs A5 B5 with mid(3, 4) give A2
        // B2; the loop stops at the run that reaches end.
        if (runEnd > position && start < end) {
            const qsizetype from = std::max(start, position);
            const qsizetype to = std::min(runEnd, end);
            result.m_runs.append({to - from, run.attributes});
        }
        if (runEnd >= end)
            break;
        start = runEnd;
    }
    return result;
}

AttributedString AttributedString::unsharedCopy() const
{
    AttributedString result;
    // Built from the raw data and size, the QString gets a buffer of its own instead of implicitly
    // sharing this one's.
    result.m_text = QString(m_text.constData(), m_text.size());
    result.m_runs.reserve(m_runs.size());
    for (const AttributeRun &run : m_runs)
        result.m_runs.append({run.length, SharedTextAttributes(run.attributes.get())});
    return result;
}

qsizetype AttributedString::indexOf(const QString &literal, qsizetype from) const
{
    // A negative from would make QString::indexOf count back from the end, so it is refused. A
    // from equal to the length is allowed and finds nothing.
    if (literal.isEmpty() || from < 0 || from > m_text.size())
        return -1;
    return m_text.indexOf(literal, from, Qt::CaseSensitive);
}

qsizetype AttributedString::characterCount() const
{
    return characterCount(m_text);
}

qsizetype AttributedString::characterCount(const QString &text)
{
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    // Each call moves to the next grapheme boundary, the last being the end of the text, so the
    // number of steps is the number of characters. "e" plus a combining acute accent, then "x",
    // gives boundaries 2 and 3, a count of 2.
    while (finder.toNextBoundary() != -1)
        ++count;
    return count;
}

qsizetype AttributedString::positionOfCharacter(const QString &text, qsizetype n)
{
    if (n <= 0)
        return 0;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    qsizetype position = 0;
    // The n-th boundary is where the first n characters end; for that same text, n = 1 gives 2. A
    // text with fewer than n characters gives its length.
    while ((position = finder.toNextBoundary()) != -1) {
        if (++count == n)
            return position;
    }
    return text.size();
}

} // namespace tq
