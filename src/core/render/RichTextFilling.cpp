#include "render/RichTextFilling.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"
#include "platform/LocalCalendar.h"
#include "platform/Logger.h"
#include "platform/SideBySide.h"
#include "render/FillingShape.h"
#include "render/OutputBudget.h"
#include "render/TemplateBuilder.h"

#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <atomic>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace tq {

namespace {

// The tag and the two section markers of a name, made once per thread: a
// filling asks for them many times for every release and change.
struct Markers
{
    QString tag;
    QString open;
    QString close;
};

const Markers &markersOf(const QString &name)
{
    thread_local QHash<QString, Markers> markers;
    auto it = markers.constFind(name);
    if (it == markers.cend()) {
        it = markers.insert(name, {QStringLiteral("{{") + name + QStringLiteral("}}"),
                                   QStringLiteral("{{#") + name + QStringLiteral("}}"),
                                   QStringLiteral("{{/") + name + QStringLiteral("}}")});
    }
    return *it;
}

QString tag(const QString &name) { return markersOf(name).tag; }
QString openMarker(const QString &name) { return markersOf(name).open; }
QString closeMarker(const QString &name) { return markersOf(name).close; }

// The case name and the group name ("feature-group") of every type.
struct TypeWords
{
    static constexpr size_t kCount = std::tuple_size_v<std::remove_cvref_t<decltype(TypeEnum::allCases())>>;
    std::array<QString, kCount> caseNames;
    std::array<QString, kCount> groupNames;
    std::array<QString, kCount> emojis;
};

const TypeWords &typeWords()
{
    static const TypeWords words = [] {
        TypeWords w;
        for (TypeEnum type : TypeEnum::allCases()) {
            w.caseNames[size_t(type.rawValue())] = type.caseName();
            w.groupNames[size_t(type.rawValue())] = type.caseName() + QStringLiteral("-group");
            w.emojis[size_t(type.rawValue())] = type.emoji();
        }
        return w;
    }();
    return words;
}

const QString &caseName(TypeEnum type) { return typeWords().caseNames[size_t(type.rawValue())]; }
const QString &groupName(TypeEnum type) { return typeWords().groupNames[size_t(type.rawValue())]; }
const QString &emojiOf(TypeEnum type) { return typeWords().emojis[size_t(type.rawValue())]; }

// Thrown when a filled text would pass the output budget; the public entry
// points turn it into the "too large" result.
struct OutputTooLarge {
};

// The output budget of one filling, shared by the threads of its parts. A
// budget that costs something to work out (it measures the whole document)
// starts at the floor and is worked out once, when a text first grows past
// the floor, which most fillings never do. Either way a length is refused
// exactly when it passes the filling's budget.
class FillBudget
{
public:
    explicit FillBudget(qint64 budget) : m_value(budget) {}
    explicit FillBudget(std::function<qint64()> wider) : m_value(OutputBudget::kFloor), m_wider(std::move(wider)) {}
    FillBudget(const FillBudget &) = delete;
    FillBudget &operator=(const FillBudget &) = delete;

    static FillBudget &floor()
    {
        static FillBudget budget(OutputBudget::kFloor);
        return budget;
    }
    static FillBudget &unbounded()
    {
        static FillBudget budget(std::numeric_limits<qint64>::max());
        return budget;
    }

    // The budget as far as it is known: never more than the filling's.
    qint64 known() const { return m_value.load(std::memory_order_acquire); }

    bool allows(qint64 length)
    {
        if (length <= known())
            return true;
        if (m_wider) {
            std::call_once(m_widened, [this] {
                m_value.store(std::max(m_value.load(std::memory_order_relaxed), m_wider()),
                              std::memory_order_release);
            });
        }
        return length <= known();
    }

private:
    std::atomic<qint64> m_value;
    std::function<qint64()> m_wider;
    std::once_flag m_widened;
};

// The budget of the filling running on this thread (set by withinBudget).
thread_local FillBudget *t_outputBudget = &FillBudget::floor();
// When set, the longest length checked on this thread goes here.
thread_local qsizetype *t_longestChecked = nullptr;

void checkBudget(qsizetype length)
{
    if (t_longestChecked && length > *t_longestChecked)
        *t_longestChecked = length;
    if (!t_outputBudget->allows(length))
        throw OutputTooLarge();
}

// The text being filled: an attributed string and the ranges that the
// filling inserted, which searches pass over.

class FillText
{
public:
    FillText() = default;
    explicit FillText(const AttributedString &text) : m_text(text) {}
    explicit FillText(AttributedString &&text) : m_text(std::move(text)) {}

    // A copy that shares nothing with this one (see AttributedString::unsharedCopy).
    FillText unsharedCopy() const
    {
        FillText result(m_text.unsharedCopy());
        result.m_inserted = QList<std::pair<qsizetype, qsizetype>>(m_inserted.cbegin(), m_inserted.cend());
        return result;
    }

    const AttributedString &text() const { return m_text; }
    qsizetype length() const { return m_text.length(); }
    bool holdsInserted() const { return !m_inserted.isEmpty(); }

    // First occurrence of `literal` at or after `from` and wholly before
    // `end` (the end of the text when negative) that lies wholly in
    // template text; -1 when there is none.
    // Only the template text between inserted ranges is searched: change
    // texts make up most of a filled release, and no occurrence lies there.
    qsizetype find(const QString &literal, qsizetype from = 0, qsizetype end = -1) const
    {
        const QStringView text(m_text.text());
        const qsizetype last = end < 0 ? text.size() : std::min(end, text.size());
        auto next = std::upper_bound(m_inserted.cbegin(), m_inserted.cend(), from,
                                     [](qsizetype value, const Range &range) { return value < range.second; });
        qsizetype start = std::max<qsizetype>(from, 0);
        for (;;) {
            if (next != m_inserted.cend() && next->first <= start) {
                start = std::max(start, next->second);
                ++next;
                continue;
            }
            const qsizetype stretchEnd = next != m_inserted.cend() ? std::min(next->first, last) : last;
            if (stretchEnd - start >= literal.size()) {
                const qsizetype position = text.mid(start, stretchEnd - start).indexOf(literal);
                if (position >= 0)
                    return start + position;
            }
            if (next == m_inserted.cend() || next->first >= last)
                return -1;
            start = next->second;
            ++next;
        }
    }

    bool contains(const QString &literal) const { return find(literal) >= 0; }
    bool isInserted(qsizetype position) const { return overlapping(position, position + 1) >= 0; }

    // The first opening and first closing marker of a section, when both
    // are there and the closing one comes after the opening one.
    struct Pair { qsizetype open = -1; qsizetype innerStart = -1; qsizetype innerEnd = -1; qsizetype end = -1; };
    std::optional<Pair> findPair(const QString &name) const
    {
        const QString open = openMarker(name);
        const QString close = closeMarker(name);
        const qsizetype o = find(open);
        const qsizetype c = find(close);
        if (o < 0 || c < 0 || c < o + open.size())
            return std::nullopt;
        return Pair{o, o + open.size(), c, c + close.size()};
    }

    const SharedTextAttributes &attributesAt(qsizetype position) const { return m_text.runAttributesAt(position); }

    // Replaces a range with text inserted by the filling.
    void replaceInserted(qsizetype position, qsizetype length, const AttributedString &value)
    {
        checkBudget(m_text.length() - length + value.length());
        spliceInserted(position, length, value);
    }

    void replace(qsizetype position, qsizetype length, const FillText &value)
    {
        checkBudget(m_text.length() - length + value.m_text.length());
        spliceRanges(position, length, value.length(), RangeSpan(value.m_inserted.constData(), value.m_inserted.size()));
        m_text.replace(position, length, value.m_text);
    }

    void remove(qsizetype position, qsizetype length) { replace(position, length, FillText()); }

    // Removes the first occurrence of a literal, when there is one.
    void removeFirst(const QString &literal)
    {
        const qsizetype position = find(literal);
        if (position >= 0)
            remove(position, literal.size());
    }

    // Replaces every occurrence of `literal` that lies wholly in template
    // text, building the new text in one pass. `value` makes each
    // replacement from the attributes of the occurrence's first character;
    // what it gives counts as inserted.
    template<class Value>
    void replaceAll(const QString &literal, const Value &value)
    {
        qsizetype position = find(literal);
        if (position < 0)
            return;
        Builder text(*this);
        qsizetype done = 0;  // the old text before this is handled
        for (; position >= 0; position = find(literal, position + literal.size())) {
            text.copy(done, position);
            text.insert(value(text.attributesAt(position)));
            done = position + literal.size();
            checkBudget(text.length() + length() - done);
        }
        text.copy(done, length());
        *this = text.take();
    }

    // Removes every occurrence of `literal` that lies wholly in template text.
    void removeAll(const QString &literal)
    {
        replaceAll(literal, [](const SharedTextAttributes &) { return AttributedString(); });
    }

    FillText mid(qsizetype position, qsizetype length) const
    {
        FillText result(m_text.mid(position, length));
        const qsizetype end = position + length;
        for (const auto &range : m_inserted) {
            const qsizetype from = std::max(range.first, position);
            const qsizetype to = std::min(range.second, end);
            if (from < to)
                result.m_inserted.append({from - position, to - position});
        }
        return result;
    }

    void append(const FillText &other)
    {
        checkBudget(m_text.length() + other.m_text.length());
        const qsizetype offset = length();
        for (const auto &range : other.m_inserted)
            m_inserted.append({range.first + offset, range.second + offset});
        m_text.append(other.m_text);
    }

    // Everything of this counts as inserted from now on.
    FillText asInserted() const
    {
        FillText result(m_text);
        if (!m_text.isEmpty())
            result.m_inserted.append({0, m_text.length()});
        return result;
    }

    // Builds a text from stretches of this one, taken in order, with
    // inserted texts between them; every run and inserted range of this
    // one is passed over once, however many stretches are taken.
    class Builder
    {
    public:
        explicit Builder(const FillText &source) : m_source(source) {}

        qsizetype length() const { return m_text.length(); }

        // Makes room for a text of `length` code units in `runs` runs.
        void reserve(qsizetype length, qsizetype runs) { m_text.reserve(length, runs); }

        // Appends [from, to) of the source with its attributes and inserted
        // ranges; `from` is not before the end of the stretch taken last.
        void copy(qsizetype from, qsizetype to)
        {
            const QString &text = m_source.m_text.text();
            const QList<AttributeRun> &runs = m_source.m_text.runs();
            const auto &ranges = m_source.m_inserted;
            const qsizetype offset = length() - from;
            for (qsizetype position = from; position < to;) {
                seek(position);
                const qsizetype end = std::min(to, m_runStart + runs[m_run].length);
                m_text.append(QStringView(text).mid(position, end - position), runs[m_run].attributes);
                position = end;
            }
            while (m_range < ranges.size() && ranges[m_range].second <= from)
                ++m_range;
            for (qsizetype i = m_range; i < ranges.size() && ranges[i].first < to; ++i) {
                m_inserted.append({std::max(ranges[i].first, from) + offset, std::min(ranges[i].second, to) + offset});
            }
            while (m_range < ranges.size() && ranges[m_range].second <= to)
                ++m_range;
        }

        // Appends `value` as inserted text.
        void insert(const AttributedString &value)
        {
            if (!value.isEmpty())
                m_inserted.append({length(), length() + value.length()});
            m_text.append(value);
        }

        // The attributes of the source at `position`, which is not before
        // the stretch taken last.
        const SharedTextAttributes &attributesAt(qsizetype position)
        {
            seek(position);
            return m_source.m_text.runs()[m_run].attributes;
        }

        FillText take()
        {
            FillText result(std::move(m_text));
            result.m_inserted = std::move(m_inserted);
            return result;
        }

    private:
        void seek(qsizetype position)
        {
            const QList<AttributeRun> &runs = m_source.m_text.runs();
            while (m_run < runs.size() && m_runStart + runs[m_run].length <= position)
                m_runStart += runs[m_run++].length;
        }

        const FillText &m_source;
        AttributedString m_text;
        QList<std::pair<qsizetype, qsizetype>> m_inserted;
        qsizetype m_run = 0;       // the run of the source that holds the last position asked for
        qsizetype m_runStart = 0;
        qsizetype m_range = 0;     // the first inserted range of the source not wholly taken or passed
    };

private:
    friend class EditedText;
    using Range = std::pair<qsizetype, qsizetype>;
    using RangeSpan = std::span<const Range>;

    // replaceInserted() without the budget's check.
    void spliceInserted(qsizetype position, qsizetype length, const AttributedString &value)
    {
        const Range whole{0, value.length()};
        spliceRanges(position, length, value.length(), value.isEmpty() ? RangeSpan() : RangeSpan(&whole, 1));
        m_text.replace(position, length, value);
    }

    // Moves the inserted ranges for an edit that puts `newLength` code units
    // in place of [position, position + length), `added` being the inserted
    // ranges of the new text (relative to it). A range cut by the edit keeps
    // what is left of it on either side.
    void spliceRanges(qsizetype position, qsizetype length, qsizetype newLength, RangeSpan added)
    {
        const qsizetype end = position + length;
        const qsizetype shift = newLength - length;
        const auto firstCut = std::upper_bound(m_inserted.cbegin(), m_inserted.cend(), position,
                                               [](qsizetype value, const Range &range) { return value < range.second; });
        qsizetype from = firstCut - m_inserted.cbegin();
        qsizetype to = from;
        while (to < m_inserted.size() && m_inserted[to].first < end)
            ++to;
        QVarLengthArray<Range, 8> middle;
        if (from < to && m_inserted[from].first < position)
            middle.append({m_inserted[from].first, position});
        for (const Range &range : added)
            middle.append({range.first + position, range.second + position});
        if (from < to && m_inserted[to - 1].second > end)
            middle.append({end + shift, m_inserted[to - 1].second + shift});
        if (middle.size() == 0 && from == to && shift == 0)
            return;
        for (qsizetype i = to; i < m_inserted.size(); ++i) {
            m_inserted[i].first += shift;
            m_inserted[i].second += shift;
        }
        const qsizetype common = std::min<qsizetype>(to - from, middle.size());
        for (qsizetype i = 0; i < common; ++i)
            m_inserted[from + i] = middle[i];
        if (middle.size() > common)
            m_inserted.insert(from + common, middle.size() - common, Range());
        else
            m_inserted.remove(from + common, to - from - common);
        for (qsizetype i = common; i < middle.size(); ++i)
            m_inserted[from + i] = middle[i];
    }

    // Index of an inserted range that overlaps [from, to), or -1.
    qsizetype overlapping(qsizetype from, qsizetype to) const
    {
        auto it = std::upper_bound(m_inserted.cbegin(), m_inserted.cend(), from,
                                   [](qsizetype value, const auto &range) { return value < range.second; });
        if (it != m_inserted.cend() && it->first < to)
            return it - m_inserted.cbegin();
        return -1;
    }

    AttributedString m_text;
    QList<std::pair<qsizetype, qsizetype>> m_inserted;  // sorted, disjoint
};

// A fill text under a loop of edits, each made after searching the text
// from its start, as the clean-up of left-over sections does. The edits are
// kept apart, in positions of the text as it was, and made at the end (a
// few in place, many in one pass); a search passes over the stretches that
// searches before it found empty, as long as no edit has come near them
// since. Such a loop so takes time in proportion to the text and its edits,
// where making each edit in place and searching from the start again would
// take the text's length for each edit.
// An edit replaces a stretch with inserted text or removes it; the text on
// both sides of a stretch removed joins, and an occurrence can form across
// the join, just as in the text edited in place. Removals that touch are
// kept as one, so that no search walks through them one by one.
class EditedText
{
public:
    static constexpr qsizetype kEnd = std::numeric_limits<qsizetype>::max();

    explicit EditedText(FillText text) : m_source(std::move(text)), m_length(m_source.length()) {}

    // An occurrence: its first position and the position after its last
    // character (further apart than its length when it spans a join).
    struct Found
    {
        qsizetype start = -1;
        qsizetype end = -1;
        explicit operator bool() const { return start >= 0; }
    };

    // The first occurrence of `literal` that lies wholly in template text
    // and starts at or after `from` and before `to`; `from` is not within
    // an edit.
    Found find(const QString &literal, qsizetype from = 0, qsizetype to = kEnd)
    {
        std::map<qsizetype, qsizetype> &searched = searchedFor(literal);
        qsizetype position = from;
        while (position < to) {
            auto next = searched.upper_bound(position);
            if (next != searched.begin() && std::prev(next)->second > position) {
                position = std::prev(next)->second;
                continue;
            }
            const qsizetype end = std::min(to, next != searched.end() ? next->first : kEnd);
            const Found found = scan(literal, position, end);
            markSearched(searched, position, found ? found.start : end);
            if (found)
                return found;
            position = end;
        }
        return {};
    }

    // The attributes of the text at a position of it.
    const SharedTextAttributes &attributesAt(qsizetype position)
    {
        const QList<AttributeRun> &runs = m_source.text().runs();
        if (m_runEnds.empty()) {
            qsizetype end = 0;
            for (const AttributeRun &run : runs)
                m_runEnds.push_back(end += run.length);
        }
        const auto run = std::upper_bound(m_runEnds.cbegin(), m_runEnds.cend(), position);
        return runs[run - m_runEnds.cbegin()].attributes;
    }

    // Replaces [from, to) with `value`, as inserted text; what lies between
    // is text or removed already, and both ends are text.
    void replace(qsizetype from, qsizetype to, const AttributedString &value)
    {
        if (value.isEmpty()) {
            // A removal takes in the removals it touches: the text on both
            // sides of them all joins, and is read as one join, however
            // many sections went one after the other.
            const auto before = m_edits.lower_bound(from);
            if (before != m_edits.begin() && std::prev(before)->second.end == from
                && std::prev(before)->second.value.isEmpty())
                from = std::prev(before)->first;
            const auto after = m_edits.find(to);
            if (after != m_edits.end() && after->second.value.isEmpty())
                to = after->second.end;
        }
        for (auto it = m_edits.lower_bound(from); it != m_edits.end() && it->first < to;) {
            Q_ASSERT(it->second.end <= to && it->second.value.isEmpty());
            m_length += it->second.end - it->first - it->second.value.length();
            it = m_edits.erase(it);
        }
        m_length -= to - from - value.length();
        m_edits.insert({from, Edit{to, value}});
        checkBudget(m_length);
        // An occurrence can now start before the edit and go on past it.
        for (auto &[literal, searched] : m_searched) {
            const qsizetype start = back(from, literal.size() - 1);
            unmarkSearched(searched, start, from);
        }
    }

    void remove(qsizetype from, qsizetype to) { replace(from, to, AttributedString()); }

    // The text with the edits made.
    FillText result() &&
    {
        // A few edits are made in place, the last first so that the
        // positions of the others hold; many, by copying what lies between.
        if (m_edits.size() <= kFewEdits) {
            for (auto it = m_edits.crbegin(); it != m_edits.crend(); ++it)
                m_source.spliceInserted(it->first, it->second.end - it->first, it->second.value);
            return std::move(m_source);
        }
        FillText::Builder text(m_source);
        text.reserve(m_length, m_source.text().runs().size() + 2 * qsizetype(m_edits.size()));
        qsizetype done = 0;
        for (const auto &[start, edit] : m_edits) {
            text.copy(done, start);
            text.insert(edit.value);
            done = edit.end;
        }
        text.copy(done, m_source.length());
        return text.take();
    }

private:
    static constexpr size_t kFewEdits = 8;

    struct Edit
    {
        qsizetype end = 0;
        AttributedString value;
    };

    // Where the text stops being read: a break (inserted text, which no
    // occurrence spans, after which reading can go on at `next`), the read
    // limit, or nothing more to read.
    enum class Stop { Break, Limit, Done };

    // The positions of `literal` already searched: starts known to hold no
    // occurrence, as disjoint stretches keyed by their start.
    std::map<qsizetype, qsizetype> &searchedFor(const QString &literal)
    {
        for (auto &[known, searched] : m_searched) {
            if (known == literal)
                return searched;
        }
        m_searched.push_back({literal, {}});
        return m_searched.back().second;
    }

    static void markSearched(std::map<qsizetype, qsizetype> &searched, qsizetype from, qsizetype to)
    {
        if (from >= to)
            return;
        auto it = searched.upper_bound(from);
        if (it != searched.begin() && std::prev(it)->second >= from) {
            --it;
            from = it->first;
        }
        while (it != searched.end() && it->first <= to) {
            to = std::max(to, it->second);
            it = searched.erase(it);
        }
        searched.insert({from, to});
    }

    static void unmarkSearched(std::map<qsizetype, qsizetype> &searched, qsizetype from, qsizetype to)
    {
        if (from >= to)
            return;
        auto it = searched.upper_bound(from);
        if (it != searched.begin())
            --it;
        while (it != searched.end() && it->first < to) {
            const auto [start, end] = *it;
            if (end <= from) {
                ++it;
                continue;
            }
            it = searched.erase(it);
            if (start < from)
                searched.insert({start, from});
            if (end > to)
                it = searched.insert({to, end}).first;
        }
    }

    // The position `count` characters of the edited text before `position`
    // (or the start), or, when inserted text comes first, the position after
    // it: no occurrence reaches over inserted text.
    qsizetype back(qsizetype position, qsizetype count) const
    {
        auto next = m_edits.lower_bound(position);  // the first edit from `position` on
        while (count > 0 && position > 0) {
            qsizetype stretchStart = 0;
            if (next != m_edits.begin()) {
                const auto before = std::prev(next);
                if (before->second.end >= position) {
                    if (!before->second.value.isEmpty())
                        return position;
                    position = before->first;  // from just after an edit to just before it
                    next = before;
                    continue;
                }
                stretchStart = before->second.end;
            }
            const qsizetype step = std::min(count, position - stretchStart);
            position -= step;
            count -= step;
        }
        return position;
    }

    // Searches starts in [from, to) for `literal`: a long stretch between
    // edits in place, and where edits removed text, the characters on both
    // sides of them together, as far as the next long stretch.
    Found scan(const QString &literal, qsizetype from, qsizetype to)
    {
        const qsizetype extra = literal.size() - 1;
        const qsizetype longStretch = 2 * literal.size();
        const auto isRemoval = [this](std::map<qsizetype, Edit>::const_iterator edit) {
            return edit != m_edits.cend() && edit->second.value.isEmpty();
        };
        const auto startOf = [this](std::map<qsizetype, Edit>::const_iterator edit) {
            return edit != m_edits.cend() ? edit->first : m_source.length();
        };
        auto edit = m_edits.upper_bound(from);
        if (edit != m_edits.begin() && std::prev(edit)->second.end > from)
            --edit;  // the edit that holds `from`
        qsizetype position = from;
        while (position < to && position < m_source.length()) {
            if (edit != m_edits.end() && edit->first <= position) {
                position = edit->second.end;
                ++edit;
                continue;
            }
            const qsizetype stretchEnd = startOf(edit);
            if (stretchEnd - position >= longStretch) {
                // Occurrences wholly in the stretch that start before `to`.
                const qsizetype searchEnd = to >= stretchEnd - extra ? stretchEnd : to + extra;
                const qsizetype found = m_source.find(literal, position, searchEnd);
                if (found >= 0)
                    return {found, found + literal.size()};
                if (!isRemoval(edit)) {
                    position = stretchEnd;
                    continue;
                }
                position = stretchEnd - extra;
            }
            // The short stretches that follow, joined by removals.
            qsizetype joinedEnd = stretchEnd;
            while (isRemoval(edit) && joinedEnd < to) {
                const qsizetype next = edit->second.end;
                ++edit;
                if (startOf(edit) - next >= longStretch) {
                    joinedEnd = next;
                    break;
                }
                joinedEnd = startOf(edit);
            }
            if (const Found joined = scanJoined(literal, position, std::min(to, joinedEnd)))
                return joined;
            position = joinedEnd;
        }
        return {};
    }

    // Searches starts in [from, to) for `literal` in the edited text read
    // character by character.
    Found scanJoined(const QString &literal, qsizetype from, qsizetype to)
    {
        const qsizetype extra = literal.size() - 1;
        qsizetype limit = 64;
        qsizetype position = from;
        while (position < to) {
            qsizetype next = -1;
            const Stop stop = read(position, to, extra, limit, &next);
            const qsizetype index = QStringView(m_chars).indexOf(literal);
            if (index >= 0) {
                if (m_at[size_t(index)] >= to)
                    return {};
                return {m_at[size_t(index)], m_at[size_t(index + extra)] + 1};
            }
            if (stop == Stop::Done)
                return {};
            if (stop == Stop::Break) {
                position = next;
            } else {
                position = m_at[size_t(m_chars.size() - extra)];
                limit *= 2;
            }
        }
        return {};
    }

    // Reads the edited text from `from` into m_chars, the position of each
    // character into m_at, until `extra` characters at or past `to` are
    // read (so that every occurrence starting before `to` is whole), or
    // `limit` characters are.
    Stop read(qsizetype from, qsizetype to, qsizetype extra, qsizetype limit, qsizetype *next)
    {
        m_chars.truncate(0);  // keeps its room for the next read
        m_at.clear();
        const QString &text = m_source.text().text();
        const QList<FillText::Range> &inserted = m_source.m_inserted;
        // The first edit and the first inserted range that end after `from`.
        auto edit = m_edits.upper_bound(from);
        if (edit != m_edits.begin() && std::prev(edit)->second.end > from)
            --edit;
        auto range = std::upper_bound(inserted.cbegin(), inserted.cend(), from,
                                      [](qsizetype value, const FillText::Range &r) { return value < r.second; });
        qsizetype past = 0;  // characters read at or past `to`
        qsizetype position = from;
        for (;;) {
            if (position >= to && past >= extra)
                return Stop::Done;
            if (m_chars.size() >= limit)
                return Stop::Limit;
            if (position >= text.size())
                return Stop::Done;
            if (edit != m_edits.end() && edit->first <= position) {
                if (!edit->second.value.isEmpty()) {
                    *next = edit->second.end;
                    return Stop::Break;
                }
                position = edit->second.end;
                ++edit;
                continue;
            }
            while (range != inserted.cend() && range->second <= position)
                ++range;
            if (range != inserted.cend() && range->first <= position) {
                *next = range->second;
                return Stop::Break;
            }
            qsizetype end = text.size();
            if (edit != m_edits.end())
                end = std::min(end, edit->first);
            if (range != inserted.cend())
                end = std::min(end, range->first);
            end = std::min(end, position + (limit - m_chars.size()));
            if (to < text.size())
                end = std::min(end, std::max(position, to) + extra - past);
            m_chars.append(text.constData() + position, end - position);
            for (qsizetype at = position; at < end; ++at)
                m_at.push_back(at);
            past += end - std::max(position, std::min(end, to));
            position = end;
        }
    }

    FillText m_source;
    qsizetype m_length;
    std::map<qsizetype, Edit> m_edits;  // keyed by start, disjoint
    std::vector<std::pair<QString, std::map<qsizetype, qsizetype>>> m_searched;
    std::vector<qsizetype> m_runEnds;
    QString m_chars;
    std::vector<qsizetype> m_at;
};

// One value a tag can be filled with, and whether it takes the tag's style.
struct TagValue
{
    QString text;
    bool styled = true;
};

// What the tags resolve to at one level of the filling, with the enclosing
// levels behind it (entry, then release, then the whole changelog), as in
// the text templates' data.
// A few named entries kept in place, the last set value of a name winning:
// a scope is made for every change, where a hash would allocate.
template<class T>
class SmallMap
{
public:
    void insert(const QString &name, const T &value)
    {
        for (auto &entry : m_entries) {
            if (entry.first == name) {
                entry.second = value;
                return;
            }
        }
        m_entries.append({name, value});
    }
    const T *find(const QString &name) const
    {
        for (const auto &entry : m_entries) {
            if (entry.first == name)
                return &entry.second;
        }
        return nullptr;
    }
    // Calls `f(value)` for every entry, in the order they were first set.
    template<class F>
    void forEach(F f) const
    {
        for (const auto &entry : m_entries)
            f(entry.second);
    }
    template<class F>
    void forEach(F f)
    {
        for (auto &entry : m_entries)
            f(entry.second);
    }

private:
    QVarLengthArray<std::pair<QString, T>, 16> m_entries;
};

struct Scope
{
    const Scope *parent = nullptr;
    SmallMap<TagValue> values;
    SmallMap<bool> flags;  // sections that are kept or removed
    const Release *release = nullptr;
    // Set on the outermost scope: the filling's type names, and its
    // calendar, which reads the time zone once for all release dates.
    std::shared_ptr<const TemplateBuilder::TypeNames> typeNames;
    std::shared_ptr<const LocalCalendar> calendar;

    const Scope &outermost() const
    {
        const Scope *s = this;
        while (s->parent)
            s = s->parent;
        return *s;
    }
    const TemplateBuilder::TypeNames &names() const { return *outermost().typeNames; }

    std::optional<TagValue> value(const QString &name) const
    {
        for (const Scope *s = this; s; s = s->parent) {
            if (const TagValue *value = s->values.find(name))
                return *value;
        }
        return std::nullopt;
    }
    bool flag(const QString &name) const
    {
        for (const Scope *s = this; s; s = s->parent) {
            if (const bool *flag = s->flags.find(name))
                return *flag;
        }
        return false;
    }
};

const QStringList &knownValueTags()
{
    static const QStringList names = {
        QStringLiteral("appName"), QStringLiteral("changelogTitle"), QStringLiteral("changelogSubtitle"),
        QStringLiteral("content"), QStringLiteral("releasedate"), QStringLiteral("version_major"),
        QStringLiteral("version_minor"), QStringLiteral("version_patch"), QStringLiteral("version_beta"),
        QStringLiteral("type"), QStringLiteral("emoji"), QStringLiteral("category"), QStringLiteral("tag"),
    };
    return names;
}

const QStringList &knownSections()
{
    static const QStringList names = [] {
        QStringList list = {
            QStringLiteral("unreleased"), QStringLiteral("releases"), QStringLiteral("changesgrouped"),
            QStringLiteral("changes"), QStringLiteral("version_showPatch"), QStringLiteral("version_betaVersion"),
            QStringLiteral("tags"),
        };
        for (TypeEnum type : RichTextFilling::typeKeyOrder()) {
            list.append(groupName(type));
            list.append(type.caseName());
        }
        return list;
    }();
    return names;
}

// A value made from plain text, with the attributes of the tag's first character.
AttributedString styledValue(const FillText &text, qsizetype tagPosition, const QString &value)
{
    return AttributedString(value, text.attributesAt(tagPosition));
}

// Replaces the first occurrence of a tag; returns whether it was there.
bool fillFirst(FillText &text, const QString &name, const TagValue &value)
{
    const QString literal = tag(name);
    const qsizetype position = text.find(literal);
    if (position < 0)
        return false;
    text.replaceInserted(position, literal.size(),
                         value.styled ? styledValue(text, position, value.text) : AttributedString(value.text));
    return true;
}

bool hasShownChangeOfType(const Release &release, TypeEnum type)
{
    return std::any_of(release.changes().cbegin(), release.changes().cend(), [&](const ChangePtr &change) {
        return change && change->type() == type && TemplateBuilder::isShown(*change);
    });
}

// Keeps a group section: its "{{type}}" tags get the type's name, its markers go.
void keepGroupSection(EditedText &text, const EditedText::Found &open, const EditedText::Found &close,
                      const QString &typeName)
{
    // No "{{type}}" runs into the closing marker: one that starts before it ends before it.
    const QString typeTag = tag(QStringLiteral("type"));
    qsizetype position = open.end;
    while (const EditedText::Found found = text.find(typeTag, position, close.start)) {
        text.replace(found.start, found.end, AttributedString(typeName, text.attributesAt(found.start)));
        position = found.end;
    }
    text.remove(close.start, close.end);
    text.remove(open.start, open.end);
}

// The same for a text not under edits. A section of a few tags, as
// templates have, is edited in place; one of many is not, where each tag
// would move the text after it.
FillText keepGroupSection(FillText text, const FillText::Pair &pair, const QString &typeName)
{
    constexpr int kFewTags = 8;
    const QString typeTag = tag(QStringLiteral("type"));
    int tags = 0;
    for (qsizetype position = pair.innerStart; tags <= kFewTags; position += typeTag.size()) {
        position = text.find(typeTag, position, pair.innerEnd);
        if (position < 0)
            break;
        ++tags;
    }
    if (tags > kFewTags) {
        EditedText edited(std::move(text));
        keepGroupSection(edited, {pair.open, pair.innerStart}, {pair.innerEnd, pair.end}, typeName);
        return std::move(edited).result();
    }
    qsizetype innerEnd = pair.innerEnd;
    qsizetype position = pair.innerStart;
    while ((position = text.find(typeTag, position, innerEnd)) >= 0) {
        const AttributedString value = styledValue(text, position, typeName);
        text.replaceInserted(position, typeTag.size(), value);
        innerEnd += value.length() - typeTag.size();
        position += value.length();
    }
    text.remove(innerEnd, pair.end - pair.innerEnd);
    text.remove(pair.open, pair.innerStart - pair.open);
    return text;
}

// The sections of a name that the steps of a level left over: as long as
// the text holds an opening marker with a closing one after it, the first
// of each make a section, which goes or, when the scope's flag of the name
// is set, stays without its markers.
void cleanUpSections(FillText &text, const QString &name, const Scope &scope)
{
    std::optional<TypeEnum> groupType;
    for (TypeEnum type : RichTextFilling::typeKeyOrder()) {
        if (name == groupName(type))
            groupType = type;
    }
    const bool keep = scope.flag(name);
    const QString open = openMarker(name);
    const QString close = closeMarker(name);
    EditedText edited(std::move(text));
    for (;;) {
        const EditedText::Found o = edited.find(open);
        const EditedText::Found c = edited.find(close);
        if (!o || !c || c.start < o.end)
            break;
        if (groupType && keep) {
            keepGroupSection(edited, o, c, scope.names()[size_t(groupType->rawValue())]);
        } else if (keep) {
            edited.remove(c.start, c.end);
            edited.remove(o.start, o.end);
        } else {
            edited.remove(o.start, c.end);
        }
    }
    text = std::move(edited).result();
}

// The tags and sections that the steps of a level left over, filled as the
// text templates would fill them.
void fillLeftOvers(FillText &text, const Scope &scope)
{
    if (!text.contains(QStringLiteral("{{")))
        return;
    for (const QString &name : knownSections()) {
        if (text.findPair(name))
            cleanUpSections(text, name, scope);
        text.removeAll(openMarker(name));
        text.removeAll(closeMarker(name));
    }
    for (const QString &name : knownValueTags()) {
        const TagValue value = scope.value(name).value_or(TagValue{QString(), false});
        text.replaceAll(tag(name), [&value](const SharedTextAttributes &attributes) {
            return value.styled ? AttributedString(value.text, attributes) : AttributedString(value.text);
        });
    }
}

Scope changelogScope(const QString &lang, const Changelog &changelog)
{
    Scope scope;
    scope.typeNames = std::make_shared<const TemplateBuilder::TypeNames>(TemplateBuilder::typeNames(lang, changelog));
    scope.calendar = std::make_shared<const LocalCalendar>();
    const Config &config = *changelog.config();
    scope.values.insert(QStringLiteral("appName"), {config.appName()});
    scope.values.insert(QStringLiteral("changelogTitle"), {config.title(lang)});
    scope.values.insert(QStringLiteral("changelogSubtitle"), {config.subtitle(lang)});
    return scope;
}

Scope releaseScope(const Release &release, const QString &lang, const Scope *parent)
{
    Scope scope;
    scope.parent = parent;
    scope.release = &release;
    const VersionPtr version = release.version();
    const qint64 patch = version ? version->patch() : 0;
    const bool beta = version && version->betaVersion();
    scope.values.insert(QStringLiteral("content"), {release.content(lang)});
    scope.values.insert(QStringLiteral("version_major"), {QString::number(version ? version->major() : 0)});
    scope.values.insert(QStringLiteral("version_minor"), {QString::number(version ? version->minor() : 0)});
    scope.values.insert(QStringLiteral("version_patch"), {QString::number(patch)});
    scope.values.insert(QStringLiteral("version_beta"), {QString::number(version ? version->beta() : 0)});
    scope.values.insert(QStringLiteral("releasedate"), {parent->outermost().calendar->isoDay(release.releaseDate())});
    scope.flags.insert(QStringLiteral("version_showPatch"), patch > 0);
    scope.flags.insert(QStringLiteral("version_betaVersion"), beta);
    for (TypeEnum type : RichTextFilling::typeKeyOrder())
        scope.flags.insert(groupName(type), hasShownChangeOfType(release, type));
    return scope;
}

const QString &noText()
{
    static const QString none;
    return none;
}

// What a change gives its entry: the values of the entry's own tags, and
// the titles of the change's tags in order. Type names, emoji and the
// titles of tags and categories are read in place: every part's thread
// reads the same ones, and copies would take turns at their counts.
struct EntryValues
{
    const QString *typeName = &noText();
    const QString *emoji = &noText();
    QString content;
    const QString *category = &noText();
    QVarLengthArray<const QString *, 4> tags;
};

EntryValues entryValues(const Change &change, RichTextFilling::EntryKind kind, const QString &lang,
                        const Scope &parent)
{
    EntryValues values;
    values.typeName = &parent.names()[size_t(change.type().rawValue())];
    if (kind == RichTextFilling::EntryKind::List)
        values.emoji = &emojiOf(change.type());
    values.content = change.content(lang);
    if (const CategoryPtr &category = change.category())
        values.category = &category->title();
    for (const TagPtr &t : change.tags()) {
        if (t)
            values.tags.append(&t->title());
    }
    return values;
}

FillText fillEntry(const FillText &entryTemplate, const EntryValues &values, RichTextFilling::EntryKind kind,
                   const Scope &parent)
{
    FillText entry = entryTemplate;
    const bool list = kind == RichTextFilling::EntryKind::List;

    Scope scope;
    scope.parent = &parent;
    scope.values.insert(QStringLiteral("type"), {*values.typeName, false});
    scope.values.insert(QStringLiteral("emoji"), {*values.emoji, false});
    scope.values.insert(QStringLiteral("content"), {values.content, false});
    scope.values.insert(QStringLiteral("category"), {*values.category, true});
    scope.values.insert(QStringLiteral("tag"), {QString(), false});

    if (list) {
        fillFirst(entry, QStringLiteral("type"), {*values.typeName, false});
        fillFirst(entry, QStringLiteral("emoji"), {*values.emoji, false});
    }
    fillFirst(entry, QStringLiteral("content"), {values.content, false});

    // Tag titles take the style of the entry's first "{{tag}}", wherever it is.
    const qsizetype firstTag = entry.find(tag(QStringLiteral("tag")));
    const SharedTextAttributes tagAttributes = firstTag >= 0 ? entry.attributesAt(firstTag) : SharedTextAttributes();
    fillFirst(entry, QStringLiteral("category"), {*values.category, true});

    if (const std::optional<FillText::Pair> pair = entry.findPair(QStringLiteral("tags"))) {
        const FillText tagTemplate = entry.mid(pair->innerStart, pair->innerEnd - pair->innerStart);
        FillText tags;
        const QString tagLiteral = tag(QStringLiteral("tag"));
        for (const QString *title : values.tags) {
            FillText copy = tagTemplate;
            const qsizetype position = copy.find(tagLiteral);
            if (position < 0)
                continue;
            copy.replaceInserted(position, tagLiteral.size(), AttributedString(*title, tagAttributes));
            tags.append(copy);
        }
        entry.replace(pair->innerStart, pair->innerEnd - pair->innerStart, tags);
    }
    entry.removeFirst(openMarker(QStringLiteral("tags")));
    entry.removeFirst(closeMarker(QStringLiteral("tags")));

    fillLeftOvers(entry, scope);
    return entry;
}

// Appends an entry filled the plain way to `out`, within the output budget.
void appendPlainEntry(AttributedString &out, const FillText &entryTemplate, const EntryValues &values,
                      RichTextFilling::EntryKind kind, const Scope &parent)
{
    const FillText entry = fillEntry(entryTemplate, values, kind, parent);
    checkBudget(out.length() + entry.length());
    out.append(entry.text());
}

// Filling by shape. What the steps of a filling do to a template, and so
// what they leave of it, depends on the template, on the scopes' section
// flags and on which values are empty (an empty value lets the template
// text on both sides join, where a marker can form), never on the values
// themselves, which are not searched. So each shape is filled once the
// plain way with stand-ins (see FillingShape), and everything of that shape
// is then appended from the record.

// The values of a filling in the order of their stand-ins, and the key of
// their shape: which of them are empty, with the scopes' flags.
struct ShapeValues
{
    QByteArray key;
    QVarLengthArray<const QString *, 32> values;  // the values must outlive this

    void add(const QString &value)
    {
        key.append(value.isEmpty() ? '0' : '1');
        values.append(&value);
    }
    // The values and flags of a scope and of those around it.
    void addScopes(const Scope &scope)
    {
        for (const Scope *s = &scope; s; s = s->parent) {
            key.append('|');
            s->values.forEach([&](const TagValue &value) {
                add(value.text);
                key.append(value.styled ? 's' : 'p');
            });
            key.append('|');
            s->flags.forEach([&](bool flag) { key.append(flag ? '1' : '0'); });
        }
    }
    std::span<const QString *const> span() const { return {values.constData(), size_t(values.size())}; }
};

// Stand-ins for values in turn: an empty value stays empty.
class StandIns
{
public:
    QString of(const QString &value)
    {
        const int index = m_next++;
        return value.isEmpty() ? QString() : FillingShape::standIn(index);
    }
    int count() const { return m_next; }

    // A copy of a scope and of those around it with stand-ins for their values.
    std::vector<Scope> scopes(const Scope &scope)
    {
        std::vector<Scope> copies;
        for (const Scope *s = &scope; s; s = s->parent) {
            copies.push_back(*s);
            copies.back().values.forEach([&](TagValue &value) { value.text = of(value.text); });
        }
        for (size_t i = 0; i + 1 < copies.size(); ++i)
            copies[i].parent = &copies[i + 1];
        return copies;
    }

private:
    int m_next = 0;
};

// Sets the budget of this thread, and where the longest length it checks
// goes, for as long as it lives.
class BudgetGuard
{
public:
    BudgetGuard(FillBudget &budget, qsizetype *longest)
    {
        t_outputBudget = &budget;
        t_longestChecked = longest;
    }
    ~BudgetGuard()
    {
        t_outputBudget = m_budget;
        t_longestChecked = m_longest;
    }
    BudgetGuard(const BudgetGuard &) = delete;
    BudgetGuard &operator=(const BudgetGuard &) = delete;

private:
    FillBudget *m_budget = t_outputBudget;
    qsizetype *m_longest = t_longestChecked;
};

// The record of one shape and the longest length its filling with
// stand-ins checked (made with no budget).
struct Shape
{
    std::optional<FillingShape> record;  // none where the stand-ins did not come through whole
    qsizetype longestChecked = 0;

    // Appends the record filled with `values` to `out`, calling
    // `count(length)` first; false (and nothing done) when there is no
    // record or the plain filling of these values might not keep to the
    // budget. A stand-in is at least one character long: no length the plain
    // filling checks passes the longest the stand-ins' filling checked times
    // the longest value, so within the budget that is none. Where the
    // budget's floor is too low for that, the budget is worked out: each
    // release filled the plain way would take as long as the template.
    template<class Count>
    bool append(AttributedString &out, std::span<const QString *const> values,
                std::span<const AttributedString> attributed, Count count) const
    {
        if (!record)
            return false;
        qsizetype longest = 1;
        for (const QString *value : values)
            longest = std::max(longest, value->size());
        for (const AttributedString &value : attributed)
            longest = std::max(longest, value.length());
        if (longestChecked > std::numeric_limits<qint64>::max() / longest
            || !t_outputBudget->allows(qint64(longestChecked) * longest))
            return false;
        count(record->filledLength(values, attributed));
        record->appendFilled(out, values, attributed);
        return true;
    }
};

// Whether stand-ins can be told apart from a template and the type names
// that the filling puts in.
bool takesStandIns(const FillText &templ, const Scope &scope)
{
    if (templ.holdsInserted() || FillingShape::holdsStandIns(templ.text().text()))
        return false;
    const TemplateBuilder::TypeNames &names = scope.names();
    return std::none_of(names.cbegin(), names.cend(), &FillingShape::holdsStandIns);
}

// The entries of one part of a filling, filled by shape. Entries whose
// template holds inserted text or stand-ins are filled the plain way. Used
// by one thread, for as long as the scopes it is given live.
class EntryShapes
{
public:
    // What the scopes around a run of entries give them, taken once for all.
    struct Around
    {
        int id = 0;  // the same for scopes of the same key
        ShapeValues values;
    };
    Around around(const Scope &parent)
    {
        Around result;
        result.values.addScopes(parent);
        auto it = m_aroundIds.constFind(result.values.key);
        if (it == m_aroundIds.cend())
            it = m_aroundIds.insert(result.values.key, int(m_aroundIds.size()));
        result.id = *it;
        return result;
    }

    // Appends the entry of `values` filled into `entryTemplate` to `out`,
    // within the output budget; `around` is what `parent` gives.
    void appendEntry(AttributedString &out, const FillText &entryTemplate, const EntryValues &values,
                     RichTextFilling::EntryKind kind, const Scope &parent, const Around &around)
    {
        Template *templ = templateOf(entryTemplate, kind, parent);
        if (templ && values.tags.size() <= kMaxTags
            && kEntryValues + values.tags.size() + around.values.values.size() <= FillingShape::kMaxValues) {
            QVarLengthArray<const QString *, 32> all = {values.typeName, values.emoji, &values.content,
                                                         values.category};
            all.append(values.tags.constData(), values.tags.size());
            all.append(around.values.values.constData(), around.values.values.size());
            Key key{around.id, int(values.tags.size()), 0};
            for (qsizetype i = 0; i < kEntryValues + values.tags.size(); ++i)
                key.filled |= quint64(!all[i]->isEmpty()) << i;
            const Shape &shape = shapeOf(*templ, key, values, parent);
            const auto count = [&out](qsizetype length) { checkBudget(out.length() + length); };
            if (shape.append(out, {all.constData(), size_t(all.size())}, {}, count))
                return;
        }
        appendPlainEntry(out, entryTemplate, values, kind, parent);
    }

private:
    // The entry's own values, then its tags' titles, then those around it.
    static constexpr qsizetype kEntryValues = 4;
    static constexpr qsizetype kMaxTags = 64 - kEntryValues;

    // Which scopes are around, how many tags, and which of the entry's own
    // values and tags' titles are not empty (a bit each).
    struct Key
    {
        int around = 0;
        int tags = 0;
        quint64 filled = 0;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.around, key.tags, key.filled); }
    };
    struct Template
    {
        AttributedString text;
        RichTextFilling::EntryKind kind;
        bool usable = false;
        QHash<Key, Shape> shapes;
    };

    Template *templateOf(const FillText &entryTemplate, RichTextFilling::EntryKind kind, const Scope &parent)
    {
        if (entryTemplate.holdsInserted())
            return nullptr;
        for (Template &templ : m_templates) {
            if (templ.kind == kind && templ.text == entryTemplate.text())
                return templ.usable ? &templ : nullptr;
        }
        m_templates.push_back({entryTemplate.text(), kind, takesStandIns(entryTemplate, parent), {}});
        return m_templates.back().usable ? &m_templates.back() : nullptr;
    }

    const Shape &shapeOf(Template &templ, const Key &key, const EntryValues &values, const Scope &parent)
    {
        auto it = templ.shapes.constFind(key);
        if (it != templ.shapes.cend())
            return *it;

        StandIns standIns;
        const QString typeName = standIns.of(*values.typeName);
        const QString emoji = standIns.of(*values.emoji);
        EntryValues entry;
        entry.typeName = &typeName;
        entry.emoji = &emoji;
        entry.content = standIns.of(values.content);
        const QString category = standIns.of(*values.category);
        entry.category = &category;
        QVarLengthArray<QString, 4> tags;
        for (const QString *title : values.tags)
            tags.append(standIns.of(*title));
        for (const QString &title : tags)
            entry.tags.append(&title);
        const std::vector<Scope> scopes = standIns.scopes(parent);

        Shape shape;
        FillText filled;
        {
            const BudgetGuard unbounded(FillBudget::unbounded(), &shape.longestChecked);
            filled = fillEntry(FillText(templ.text), entry, templ.kind, scopes.front());
        }
        shape.longestChecked = std::max(shape.longestChecked, filled.length());
        shape.record = FillingShape::record(filled.text(), standIns.count());
        return *templ.shapes.insert(key, std::move(shape));
    }

    std::vector<Template> m_templates;
    QHash<QByteArray, int> m_aroundIds;
};

// Appends the entries of the shown changes that `select` takes to `out`, by
// shape when `shapes` is given.
template<class Select>
void appendEntries(AttributedString &out, const FillText &entryTemplate, const Release &release,
                   RichTextFilling::EntryKind kind, const QString &lang, const Scope &scope, EntryShapes *shapes,
                   Select select)
{
    std::optional<EntryShapes::Around> around;
    for (const ChangePtr &change : release.changes()) {
        if (!change || !select(*change) || !TemplateBuilder::isShown(*change))
            continue;
        const EntryValues values = entryValues(*change, kind, lang, scope);
        if (shapes) {
            if (!around)
                around = shapes->around(scope);
            shapes->appendEntry(out, entryTemplate, values, kind, scope, *around);
        } else {
            appendPlainEntry(out, entryTemplate, values, kind, scope);
        }
    }
}

// The grouped entries of a release, filled into an entry template.
using GroupedEntries = std::function<AttributedString(TypeEnum, const FillText &)>;

// The grouped entries of a release's shown changes of a type.
AttributedString groupedEntries(TypeEnum type, const FillText &entryTemplate, const Release &release,
                                const QString &lang, const Scope &scope, EntryShapes *shapes)
{
    AttributedString grouped;
    appendEntries(grouped, entryTemplate, release, RichTextFilling::EntryKind::Grouped, lang, scope, shapes,
                  [type](const Change &change) { return change.type() == type; });
    return grouped;
}

// The list entries of a release's shown changes.
AttributedString listEntries(const FillText &changeTemplate, const Release &release, const QString &lang,
                             const Scope &scope, EntryShapes *shapes)
{
    AttributedString changes;
    appendEntries(changes, changeTemplate, release, RichTextFilling::EntryKind::List, lang, scope, shapes,
                  [](const Change &) { return true; });
    return changes;
}

bool holdsGroupedBlock(const FillText &text)
{
    return text.contains(openMarker(QStringLiteral("changesgrouped")))
        && text.contains(closeMarker(QStringLiteral("changesgrouped")));
}

FillText fillGrouped(FillText result, TypeEnum type, const GroupedEntries &entries)
{
    if (!holdsGroupedBlock(result))
        return result;
    const std::optional<FillText::Pair> pair = result.findPair(caseName(type));
    if (!pair)
        return result;
    const FillText entryTemplate = result.mid(pair->innerStart, pair->innerEnd - pair->innerStart);
    const AttributedString grouped = entries(type, entryTemplate);
    result.replace(pair->innerStart, pair->innerEnd - pair->innerStart, FillText(grouped).asInserted());
    result.removeFirst(openMarker(caseName(type)));
    result.removeFirst(closeMarker(caseName(type)));
    return result;
}

// Keeps or removes the group section of a type, as the release has shown
// changes of it or not.
FillText fillTypeGroup(FillText result, TypeEnum type, bool shown, const Scope &scope)
{
    if (!holdsGroupedBlock(result))
        return result;
    const QString name = groupName(type);
    const std::optional<FillText::Pair> pair = result.findPair(name);
    // A group closing at the very end of the text is left to the clean-up.
    if (!pair || pair->end >= result.length())
        return result;
    if (!shown) {
        // The line break after the section goes with it.
        result.remove(pair->open, pair->end + 1 - pair->open);
        return result;
    }
    return keepGroupSection(std::move(result), *pair, scope.names()[size_t(type.rawValue())]);
}

// The steps of filling a release section, given what the release puts in:
// the values and flags of its scope, its grouped entries and its list of
// entries. Everything the steps decide follows from the scope's flags.
FillText fillReleaseSteps(const FillText &sectionTemplate, const Scope &scope, const GroupedEntries &grouped,
                          const AttributedString &changes)
{
    FillText result = sectionTemplate;

    if (holdsGroupedBlock(result)) {
        for (TypeEnum type : RichTextFilling::typeKeyOrder()) {
            result = fillGrouped(std::move(result), type, grouped);
            result = fillTypeGroup(std::move(result), type, scope.flag(groupName(type)), scope);
        }
    }

    // The changes section first, so that the release's own "{{content}}" is
    // the one outside it.
    if (const std::optional<FillText::Pair> pair = result.findPair(QStringLiteral("changes")))
        result.replace(pair->open, pair->end - pair->open, FillText(changes).asInserted());

    fillFirst(result, QStringLiteral("version_major"), *scope.value(QStringLiteral("version_major")));
    fillFirst(result, QStringLiteral("version_minor"), *scope.value(QStringLiteral("version_minor")));
    fillFirst(result, QStringLiteral("content"), *scope.value(QStringLiteral("content")));

    const QString showPatch = QStringLiteral("version_showPatch");
    if (scope.flag(showPatch)) {
        fillFirst(result, QStringLiteral("version_patch"), *scope.value(QStringLiteral("version_patch")));
        result.removeFirst(openMarker(showPatch));
        result.removeFirst(closeMarker(showPatch));
    } else if (const std::optional<FillText::Pair> pair = result.findPair(showPatch)) {
        result.remove(pair->open, pair->end - pair->open);
    }
    const QString betaVersion = QStringLiteral("version_betaVersion");
    if (scope.flag(betaVersion)) {
        fillFirst(result, QStringLiteral("version_beta"), *scope.value(QStringLiteral("version_beta")));
        result.removeFirst(openMarker(betaVersion));
        result.removeFirst(closeMarker(betaVersion));
    } else if (const std::optional<FillText::Pair> pair = result.findPair(betaVersion)) {
        result.remove(pair->open, pair->end - pair->open);
    }
    fillFirst(result, QStringLiteral("releasedate"), *scope.value(QStringLiteral("releasedate")));

    result.removeFirst(openMarker(QStringLiteral("changes")));
    result.removeFirst(closeMarker(QStringLiteral("changes")));
    result.removeFirst(openMarker(QStringLiteral("changesgrouped")));
    result.removeFirst(closeMarker(QStringLiteral("changesgrouped")));

    fillLeftOvers(result, scope);
    return result;
}

// Fills one release; its entries are filled by shape when `shapes` is given.
FillText fillRelease(const Release &release, const FillText &changeTemplate, const FillText &sectionTemplate,
                     const QString &lang, const Scope &parent, EntryShapes *shapes)
{
    const Scope scope = releaseScope(release, lang, &parent);
    const GroupedEntries grouped = [&](TypeEnum type, const FillText &entryTemplate) {
        return groupedEntries(type, entryTemplate, release, lang, scope, shapes);
    };
    return fillReleaseSteps(sectionTemplate, scope, grouped, listEntries(changeTemplate, release, lang, scope, shapes));
}

// The releases of one part of a filling, filled by shape, their entries
// too. The shape of a release also tells which of its grouped entries are
// empty: the steps take an entry template for each type from the section
// as they go, and which one they take next can follow from what the ones
// before gave. So a shape keeps the entry templates its steps took, in
// turn, with whether the release's entries for each gave nothing; another
// release is of that shape when its own entries for them, made in turn,
// give nothing where those did. A section that holds stand-ins, or steps
// taking an entry template that holds entries already, are filled the
// plain way. Used by one thread, for as long as the scopes it is given live.
class ReleaseShapes
{
public:
    ReleaseShapes(const FillText &sectionTemplate, const FillText &changeTemplate, const QString &lang,
                  const Scope &top)
        : m_section(sectionTemplate)
        , m_changeTemplate(changeTemplate)
        , m_lang(lang)
        , m_top(top)
        , m_usable(takesStandIns(sectionTemplate, top))
    {
    }

    // Appends the filled release to `out`, calling `count(length)` first.
    template<class Count>
    void appendRelease(AttributedString &out, const Release &release, Count count)
    {
        const Scope scope = releaseScope(release, m_lang, &m_top);
        const AttributedString changes = listEntries(m_changeTemplate, release, m_lang, scope, &m_entries);
        Entries entries{release, scope, *this, {}};
        if (m_usable) {
            ShapeValues all;
            all.addScopes(scope);
            all.add(changes.text());
            if (all.values.size() + kSteps <= FillingShape::kMaxValues) {
                std::vector<ReleaseShape> &shapes = m_shapes[all.key];
                const ReleaseShape *shape = matching(shapes, entries);
                if (!shape)
                    shape = &record(shapes, scope, changes, entries);
                // The release's own values, then its entries: the changes
                // and those of each step.
                all.values.removeLast();
                QVarLengthArray<AttributedString, kSteps + 1> attributed = {changes};
                for (const Step &step : shape->steps)
                    attributed.append(entries.of(step.type, step.entryTemplate));
                if (shape->shape.append(out, all.span(), {attributed.constData(), size_t(attributed.size())}, count))
                    return;
            }
        }
        const GroupedEntries grouped = [&](TypeEnum type, const FillText &entryTemplate) {
            if (entryTemplate.holdsInserted())
                return groupedEntries(type, entryTemplate, release, m_lang, scope, &m_entries);
            return entries.of(type, entryTemplate.text());
        };
        const FillText text = fillReleaseSteps(m_section, scope, grouped, changes);
        count(text.length());
        out.append(text.text());
    }

private:
    // At most one step per type takes an entry template.
    static constexpr qsizetype kSteps = std::tuple_size_v<std::remove_cvref_t<decltype(TypeEnum::allCases())>>;

    struct Step
    {
        TypeEnum type;
        AttributedString entryTemplate;
        bool empty = false;
    };
    struct ReleaseShape
    {
        std::vector<Step> steps;
        Shape shape;  // no record where the steps took an entry template holding entries
    };
    // Thrown when a step takes an entry template holding entries.
    struct HoldsEntries {
    };

    // The grouped entries of one release, each made once.
    struct Entries
    {
        const Release &release;
        const Scope &scope;
        ReleaseShapes &shapes;
        struct Made
        {
            TypeEnum type;
            AttributedString entryTemplate;
            AttributedString grouped;
        };
        QVarLengthArray<Made, kSteps> made;

        AttributedString of(TypeEnum type, const AttributedString &entryTemplate)
        {
            for (const Made &m : made) {
                if (m.type == type && m.entryTemplate == entryTemplate)
                    return m.grouped;
            }
            made.append({type, entryTemplate,
                         groupedEntries(type, FillText(entryTemplate), release, shapes.m_lang, scope, &shapes.m_entries)});
            return made.last().grouped;
        }
    };

    const ReleaseShape *matching(const std::vector<ReleaseShape> &shapes, Entries &entries)
    {
        for (const ReleaseShape &shape : shapes) {
            const bool same = std::all_of(shape.steps.cbegin(), shape.steps.cend(), [&](const Step &step) {
                return entries.of(step.type, step.entryTemplate).isEmpty() == step.empty;
            });
            if (same)
                return &shape;
        }
        return nullptr;
    }

    const ReleaseShape &record(std::vector<ReleaseShape> &shapes, const Scope &scope, const AttributedString &changes,
                               Entries &entries)
    {
        ReleaseShape shape;
        StandIns standIns;
        const std::vector<Scope> scopes = standIns.scopes(scope);
        const AttributedString changesStandIn(standIns.of(changes.text()));
        FillBudget &budget = *t_outputBudget;
        const GroupedEntries grouped = [&](TypeEnum type, const FillText &entryTemplate) {
            if (entryTemplate.holdsInserted())
                throw HoldsEntries();
            bool empty = false;
            {
                // The release's own entries, within the filling's budget.
                const BudgetGuard bounded(budget, nullptr);
                empty = entries.of(type, entryTemplate.text()).isEmpty();
            }
            shape.steps.push_back({type, entryTemplate.text(), empty});
            return AttributedString(standIns.of(empty ? QString() : QStringLiteral("x")));
        };
        try {
            FillText filled;
            {
                const BudgetGuard unbounded(FillBudget::unbounded(), &shape.shape.longestChecked);
                filled = fillReleaseSteps(m_section, scopes.front(), grouped, changesStandIn);
            }
            shape.shape.longestChecked = std::max(shape.shape.longestChecked, filled.length());
            shape.shape.record = FillingShape::record(filled.text(), standIns.count());
        } catch (const HoldsEntries &) {
            shape.shape.record.reset();
        }
        shapes.push_back(std::move(shape));
        return shapes.back();
    }

    const FillText m_section;
    const FillText m_changeTemplate;
    const QString m_lang;
    const Scope &m_top;
    const bool m_usable;
    EntryShapes m_entries;
    QHash<QByteArray, std::vector<ReleaseShape>> m_shapes;
};

// Runs a filling within `budget` characters; past it the result is the "too
// large" text.
template<class Fill>
AttributedString withinBudget(FillBudget &&budget, Fill fill)
{
    FillBudget *const outer = t_outputBudget;
    t_outputBudget = &budget;
    try {
        AttributedString result = fill();
        t_outputBudget = outer;
        return result;
    } catch (const OutputTooLarge &) {
        t_outputBudget = outer;
        Logger::global().error(QStringLiteral("🛑 Rendered text too large"));
        return AttributedString(TemplateBuilder::richTextTooLargeText());
    }
}

// The inner text of the changes section of a section template, or an empty text.
FillText changeTemplateOf(const FillText &section)
{
    if (const std::optional<FillText::Pair> pair = section.findPair(QStringLiteral("changes")))
        return section.mid(pair->innerStart, pair->innerEnd - pair->innerStart);
    return FillText();
}

// A long list of releases is filled in parts of this many consecutive
// releases, side by side.
constexpr qsizetype kReleasesPerPart = 64;

// Appends the filled releases to `filled`, in order. A long list is cut into
// parts of consecutive releases that threads take in turn; each part done is
// joined at once when the parts before it are, by one thread at a time, so
// that joining goes on while later parts are filled. The text is the one
// filling the releases one after the other gives. The document is only read,
// and nothing changes it while a filling runs. The output budget counts the
// releases of every part together, so a text too large is refused as it
// would be one release at a time.
void appendFilledReleases(AttributedString &filled, const QList<ReleasePtr> &releases,
                          const FillText &changeTemplate, const FillText &releaseTemplate, const QString &lang,
                          const Scope &top, RichTextFilling::Path path)
{
    FillBudget &budget = *t_outputBudget;
    std::atomic<qint64> length = filled.length();
    const qsizetype parts = std::max<qsizetype>(1, releases.size() / kReleasesPerPart);
    const auto fillPart = [&](qsizetype from, qsizetype to) {
        const BudgetGuard partBudget(budget, nullptr);
        // Parts side by side take copies of the templates of their own:
        // every release copies them, and threads sharing one copy would wait
        // on its counts. One part alone uses them as they are.
        const FillText ownChangeTemplate = parts == 1 ? changeTemplate : changeTemplate.unsharedCopy();
        const FillText ownReleaseTemplate = parts == 1 ? releaseTemplate : releaseTemplate.unsharedCopy();
        const auto count = [&length, &budget](qsizetype releaseLength) {
            if (!budget.allows(length.fetch_add(releaseLength) + releaseLength))
                throw OutputTooLarge();
        };
        AttributedString part;
        if (path == RichTextFilling::Path::ByShape) {
            // The shapes of this part's releases, its own too.
            ReleaseShapes shapes(ownReleaseTemplate, ownChangeTemplate, lang, top);
            for (qsizetype i = from; i < to; ++i)
                shapes.appendRelease(part, *releases[i], count);
            return part;
        }
        for (qsizetype i = from; i < to; ++i) {
            const FillText text = fillRelease(*releases[i], ownChangeTemplate, ownReleaseTemplate, lang, top, nullptr);
            count(text.length());
            part.append(text.text());
        }
        return part;
    };

    if (parts == 1) {
        filled.append(fillPart(0, releases.size()));
        return;
    }
    const auto bound = [&](qsizetype part) { return releases.size() * part / parts; };

    // Each part is joined as soon as those before it are.
    bool first = true;
    runSideBySideInOrder(
        parts, [&](qsizetype part) { return fillPart(bound(part), bound(part + 1)); },
        [&](AttributedString &&next) {
            // Room for the whole text, as told by the first part, and never
            // past the budget: a long text that grows as it goes is copied
            // over and over, and its new memory taken in each time. Room
            // that is never written costs no memory.
            if (std::exchange(first, false)) {
                const qint64 characters = filled.length() + next.length() * parts * 5 / 4;
                const qint64 runs = filled.runs().size() + next.runs().size() * parts * 5 / 4;
                const qint64 most = budget.allows(characters) ? characters : budget.known();
                filled.reserve(std::min(characters, most), std::min(runs, most));
            }
            filled.append(std::move(next));
        });
}

} // namespace

const QList<TypeEnum> &RichTextFilling::typeKeyOrder()
{
    static const QList<TypeEnum> order = [] {
        QList<TypeEnum> list;
        for (TypeEnum type : TypeEnum::allCases())
            list.append(type);
        return list;
    }();
    return order;
}

AttributedString RichTextFilling::fillReleaseRTFD(const Release &release, const AttributedString &changeTemplate,
                                                  const AttributedString &sectionTemplate, const QString &lang,
                                                  const Changelog &changelog)
{
    const qint64 budget = OutputBudget::forRelease(release, changeTemplate.length() + sectionTemplate.length());
    return withinBudget(FillBudget(budget), [&] {
        const Scope top = changelogScope(lang, changelog);
        EntryShapes shapes;
        return fillRelease(release, FillText(changeTemplate), FillText(sectionTemplate), lang, top, &shapes).text();
    });
}

AttributedString RichTextFilling::fillChangeEntryRTFD(const AttributedString &entryTemplate, const Change &change,
                                                      EntryKind kind, const QString &lang, const Changelog &changelog)
{
    return withinBudget(FillBudget(OutputBudget::kFloor), [&] {
        const Scope top = changelogScope(lang, changelog);
        return fillEntry(FillText(entryTemplate), entryValues(change, kind, lang, top), kind, top).text();
    });
}

AttributedString RichTextFilling::fillGroupedChangesRTFD(const AttributedString &text, TypeEnum type,
                                                         const Release &release, const QString &lang,
                                                         const Changelog &changelog)
{
    return withinBudget(FillBudget(OutputBudget::forRelease(release, text.length())), [&] {
        const Scope top = changelogScope(lang, changelog);
        const Scope scope = releaseScope(release, lang, &top);
        const GroupedEntries entries = [&](TypeEnum t, const FillText &entryTemplate) {
            return groupedEntries(t, entryTemplate, release, lang, scope, nullptr);
        };
        return fillGrouped(FillText(text), type, entries).text();
    });
}

AttributedString RichTextFilling::fillTypeGroupRTFD(const AttributedString &text, TypeEnum type,
                                                    const Release &release, const QString &lang,
                                                    const Changelog &changelog)
{
    return withinBudget(FillBudget(OutputBudget::forRelease(release, text.length())), [&] {
        const Scope top = changelogScope(lang, changelog);
        return fillTypeGroup(FillText(text), type, hasShownChangeOfType(release, type), top).text();
    });
}

namespace {

AttributedString fillRichText(const AttributedString &templ, const QString &lang, const Changelog &changelog,
                              qint64 maxReleases, RichTextFilling::Path path)
{
    const Scope top = changelogScope(lang, changelog);
    EntryShapes shapes;
    EntryShapes *const byShape = path == RichTextFilling::Path::ByShape ? &shapes : nullptr;
    FillText working(templ);

    // The unreleased section, filled apart with its markers.
    std::optional<FillText> unreleasedSection;
    if (const std::optional<FillText::Pair> pair = working.findPair(QStringLiteral("unreleased"))) {
        // Filled without its markers, which go with the section's replacement.
        FillText section = working.mid(pair->innerStart, pair->innerEnd - pair->innerStart);
        if (const ReleasePtr release = TemplateBuilder::unreleasedRelease(changelog))
            section = fillRelease(*release, changeTemplateOf(section), section, lang, top, byShape);
        unreleasedSection = section;
    }

    // The releases section: its inner text is the template of one release.
    // The releases are filled last, straight into the result.
    const std::optional<FillText::Pair> releasesPair = working.findPair(QStringLiteral("releases"));
    FillText releaseTemplate;
    if (releasesPair)
        releaseTemplate = working.mid(releasesPair->innerStart, releasesPair->innerEnd - releasesPair->innerStart);

    fillFirst(working, QStringLiteral("appName"), *top.value(QStringLiteral("appName")));
    fillFirst(working, QStringLiteral("changelogTitle"), *top.value(QStringLiteral("changelogTitle")));
    fillFirst(working, QStringLiteral("changelogSubtitle"), *top.value(QStringLiteral("changelogSubtitle")));

    if (unreleasedSection) {
        if (const std::optional<FillText::Pair> pair = working.findPair(QStringLiteral("unreleased")))
            working.replace(pair->open, pair->end - pair->open, *unreleasedSection);
    }
    working.removeFirst(openMarker(QStringLiteral("unreleased")));
    working.removeFirst(closeMarker(QStringLiteral("unreleased")));

    // The releases go in last, so that the steps before never edit (and
    // copy) the long filled text: a placeholder holds their place.
    const QString placeholder(QChar(0xE000));
    bool placed = false;
    if (releasesPair) {
        if (const std::optional<FillText::Pair> pair = working.findPair(QStringLiteral("releases"))) {
            working.replaceInserted(pair->open, pair->end - pair->open,
                                    AttributedString(placeholder, working.attributesAt(pair->open)));
            placed = true;
        }
    }
    working.removeFirst(openMarker(QStringLiteral("releases")));
    working.removeFirst(closeMarker(QStringLiteral("releases")));
    working.removeFirst(openMarker(QStringLiteral("changesgrouped")));
    working.removeFirst(closeMarker(QStringLiteral("changesgrouped")));

    fillLeftOvers(working, top);
    AttributedString result = working.text();
    if (!releasesPair)
        return result;
    qsizetype position = -1;
    if (placed) {
        while ((position = result.indexOf(placeholder, position + 1)) >= 0) {
            if (working.isInserted(position))
                break;
        }
    }

    // The text before the releases, each release as it is filled, then the
    // text after them: the long text is only ever appended to.
    const FillText changeTemplate = changeTemplateOf(releaseTemplate);
    const QList<ReleasePtr> releases = TemplateBuilder::shownReleases(changelog, maxReleases);
    if (position < 0) {
        // No place is left for the releases; they still count against the budget.
        qsizetype length = 0;
        for (const ReleasePtr &release : releases) {
            length += fillRelease(*release, changeTemplate, releaseTemplate, lang, top, byShape).length();
            checkBudget(length);
        }
        return result;
    }
    AttributedString filled = result.mid(0, position);
    appendFilledReleases(filled, releases, changeTemplate, releaseTemplate, lang, top, path);
    checkBudget(filled.length() + result.length() - position - 1);
    filled.append(result.mid(position + 1));
    return filled;
}

} // namespace

QString TemplateBuilder::richTextTooLargeText()
{
    return QStringLiteral("🐞 Rendered text too large");
}

AttributedString TemplateBuilder::fillTemplateRTFD(const AttributedString &templ, const QString &lang,
                                                   const Changelog &changelog, qint64 maxReleases)
{
    return RichTextFilling::fillTemplateRTFD(templ, lang, changelog, maxReleases, RichTextFilling::Path::ByShape);
}

AttributedString RichTextFilling::fillTemplateRTFD(const AttributedString &templ, const QString &lang,
                                                   const Changelog &changelog, qint64 maxReleases, Path path)
{
    // The document is measured for its budget only when the text passes the floor.
    return withinBudget(FillBudget([&changelog, maxReleases, length = templ.length()] {
                            return OutputBudget::forFilling(changelog, maxReleases, length);
                        }),
                        [&] { return fillRichText(templ, lang, changelog, maxReleases, path); });
}

} // namespace tq
