/*
 * Implements the out-of-line parts of MustacheValue and MustacheMap: wrapping lists, maps and
 * filters in shared immutable storage, the typed accessors and their fallbacks, section
 * truthiness, and deep equality. Value equality for maps defers to map equality, which looks up
 * each key of one map in the other, so insertion order is ignored.
 */
#include "mustache/MustacheValue.h"

namespace tq {

MustacheValue::MustacheValue(List list)
    : m_data(std::make_shared<const List>(std::move(list)))
{
}

MustacheValue::MustacheValue(MustacheMap map)
    : m_data(std::make_shared<const MustacheMap>(std::move(map)))
{
}

MustacheValue MustacheValue::filter(Filter function)
{
    MustacheValue value;
    // A default value starts as null; assigning the shared pointer switches its variant to the
    // filter alternative.
    value.m_data = std::make_shared<const Filter>(std::move(function));
    return value;
}

bool MustacheValue::toBool() const
{
    const bool *b = std::get_if<bool>(&m_data);
    return b && *b;
}

qint64 MustacheValue::toInt() const
{
    const qint64 *i = std::get_if<qint64>(&m_data);
    return i ? *i : 0;
}

double MustacheValue::toDouble() const
{
    if (const double *d = std::get_if<double>(&m_data))
        return *d;
    // An integer widens to double; any other type falls back to toInt()'s 0, so the text "3"
    // yields 0.0.
    return double(toInt());
}

QString MustacheValue::toString() const
{
    const QString *s = string();
    return s ? *s : QString();
}

bool MustacheValue::isTruthy() const
{
    switch (type()) {
    case Type::Null:
        return false;
    case Type::Bool:
        return toBool();
    case Type::Int:
        return toInt() != 0;
    case Type::Double:
        return toDouble() != 0.0;
    case Type::String:
        // string() cannot be null here because type() already matched; the same holds for list()
        // below.
        return !string()->isEmpty();
    case Type::List:
        return !list()->empty();
    case Type::Map:
    case Type::Filter:
        return true;
    }
    return false;
}

bool operator==(const MustacheValue &a, const MustacheValue &b)
{
    if (a.type() != b.type())
        return false;
    switch (a.type()) {
    case MustacheValue::Type::Null:
        return true;
    case MustacheValue::Type::Bool:
        return a.toBool() == b.toBool();
    case MustacheValue::Type::Int:
        return a.toInt() == b.toInt();
    case MustacheValue::Type::Double:
        return a.toDouble() == b.toDouble();
    case MustacheValue::Type::String:
        return *a.string() == *b.string();
    case MustacheValue::Type::List:
        // Shared storage compares equal without a walk; otherwise the elements are compared one by
        // one, recursing through this operator.
        return a.list() == b.list() || *a.list() == *b.list();
    case MustacheValue::Type::Map:
        return a.map() == b.map() || *a.map() == *b.map();
    case MustacheValue::Type::Filter:
        // Pointers are compared, so two filters wrapped separately from the same callable differ,
        // while copies of one wrapped value are equal.
        return a.filterFunction() == b.filterFunction();
    }
    return false;
}

MustacheMap::MustacheMap() = default;

MustacheMap::MustacheMap(const MustacheMap &other) = default;
MustacheMap::MustacheMap(MustacheMap &&other) noexcept = default;
MustacheMap &MustacheMap::operator=(const MustacheMap &other) = default;
MustacheMap &MustacheMap::operator=(MustacheMap &&other) noexcept = default;
MustacheMap::~MustacheMap() = default;

MustacheMap::MustacheMap(std::initializer_list<Entry> entries)
{
    m_entries.reserve(entries.size());
    // Going through insert() makes a repeated key keep its first position with its last value:
    // {"a",1},{"b",2},{"a",3} gives a→3, b→2.
    for (const Entry &entry : entries)
        insert(entry.first, entry.second);
}

void MustacheMap::insert(const QString &key, MustacheValue value)
{
    for (Entry &entry : m_entries) {
        if (entry.first == key) {
            entry.second = std::move(value);
            return;
        }
    }
    m_entries.emplace_back(key, std::move(value));
}

bool MustacheMap::remove(QStringView key)
{
    const qsizetype index = indexOf(key);
    if (index < 0)
        return false;
    // Erasing shifts the later entries down, so insertion order is kept.
    m_entries.erase(m_entries.begin() + index);
    return true;
}

bool operator==(const MustacheMap &a, const MustacheMap &b)
{
    // Order does not matter for equality.
    if (a.size() != b.size())
        return false;
    // With the sizes equal, each key of a must be found in b with an equal value.
    for (const MustacheMap::Entry &entry : a.m_entries) {
        const MustacheValue *other = b.find(entry.first);
        if (!other || *other != entry.second)
            return false;
    }
    return true;
}

} // namespace tq
