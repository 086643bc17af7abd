#pragma once

#include <QString>
#include <QStringView>


#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tq {

class MustacheMap;

// One value of the data tree a Mustache template is rendered with: null, a
// Boolean, an integer, a floating-point number, a text, a list, a map with
// text keys, or a filter (a callable that templates apply as "name(value)"
// or open as a section). Lists, maps and filters are shared and immutable
// once wrapped, so copying a value is cheap.
class MustacheValue
{
public:
    enum class Type { Null, Bool, Int, Double, String, List, Map, Filter };

    using List = std::vector<MustacheValue>;
    // A filter returns a null value for input it cannot handle.
    using Filter = std::function<MustacheValue(const MustacheValue &)>;

    MustacheValue() noexcept = default;
    MustacheValue(std::nullptr_t) noexcept {}
    MustacheValue(bool value) noexcept : m_data(value) {}
    template <typename T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
    MustacheValue(T value) noexcept : m_data(qint64(value))
    {
    }
    MustacheValue(double value) noexcept : m_data(value) {}
    MustacheValue(const QString &value) : m_data(value) {}
    MustacheValue(QString &&value) noexcept : m_data(std::move(value)) {}
    MustacheValue(const char *utf8) : m_data(QString::fromUtf8(utf8)) {}
    MustacheValue(List list);
    MustacheValue(MustacheMap map);
    // Keeps pointers other than texts from turning into Booleans.
    MustacheValue(const void *) = delete;

    static MustacheValue filter(Filter function);

    Type type() const { return Type(m_data.index()); }
    bool isNull() const { return type() == Type::Null; }

    bool toBool() const;        // the value of a Boolean, false otherwise
    qint64 toInt() const;       // the value of an integer, 0 otherwise
    double toDouble() const;    // the value of a number, 0 otherwise
    QString toString() const;   // the text, empty otherwise
    const QString *string() const { return std::get_if<QString>(&m_data); }
    const List *list() const
    {
        const auto *p = std::get_if<std::shared_ptr<const List>>(&m_data);
        return p ? p->get() : nullptr;
    }
    const MustacheMap *map() const
    {
        const auto *p = std::get_if<std::shared_ptr<const MustacheMap>>(&m_data);
        return p ? p->get() : nullptr;
    }
    const Filter *filterFunction() const
    {
        const auto *p = std::get_if<std::shared_ptr<const Filter>>(&m_data);
        return p ? p->get() : nullptr;
    }

    // The value under a key of a map; null pointer for a missing key or a
    // value that is not a map.
    inline const MustacheValue *value(QStringView key) const;

    // Whether a section over this value renders its content: false for null,
    // false, 0, an empty text and an empty list; true otherwise (an empty map
    // included).
    bool isTruthy() const;

    // Deep comparison; filters are equal only to themselves.
    friend bool operator==(const MustacheValue &a, const MustacheValue &b);
    friend bool operator!=(const MustacheValue &a, const MustacheValue &b) { return !(a == b); }

private:
    std::variant<std::monostate, bool, qint64, double, QString, std::shared_ptr<const List>,
                 std::shared_ptr<const MustacheMap>, std::shared_ptr<const Filter>>
        m_data;
};

// A map with text keys that keeps its insertion order. Lookup is a linear
// scan, which is the fastest choice for the few keys of a template's data.
class MustacheMap
{
public:
    using Entry = std::pair<QString, MustacheValue>;
    using Entries = std::vector<Entry>;

    MustacheMap();
    MustacheMap(std::initializer_list<Entry> entries);
    MustacheMap(const MustacheMap &other);
    MustacheMap(MustacheMap &&other) noexcept;
    MustacheMap &operator=(const MustacheMap &other);
    MustacheMap &operator=(MustacheMap &&other) noexcept;
    ~MustacheMap();

    void reserve(qsizetype size) { m_entries.reserve(size_t(size)); }
    // Adds the key, or replaces its value when present.
    void insert(const QString &key, MustacheValue value);
    // Adds the key without looking for an existing one; the caller knows it
    // is new.
    void append(const QString &key, MustacheValue value) { m_entries.emplace_back(key, std::move(value)); }

    // Where the key is, -1 when missing; `hint` is tried first.
    qsizetype indexOf(QStringView key, qsizetype hint = 0) const
    {
        const qsizetype count = size();
        if (hint >= 0 && hint < count && sameKey(m_entries[size_t(hint)].first, key))
            return hint;
        for (qsizetype i = 0; i < count; ++i) {
            if (sameKey(m_entries[size_t(i)].first, key))
                return i;
        }
        return -1;
    }
    const Entry &at(qsizetype index) const { return m_entries[size_t(index)]; }
    bool remove(QStringView key);

    const MustacheValue *find(QStringView key) const
    {
        const qsizetype index = indexOf(key);
        return index < 0 ? nullptr : &m_entries[size_t(index)].second;
    }
    bool contains(QStringView key) const { return find(key) != nullptr; }
    qsizetype size() const { return qsizetype(m_entries.size()); }
    bool isEmpty() const { return m_entries.empty(); }
    const Entries &entries() const { return m_entries; }

    friend bool operator==(const MustacheMap &a, const MustacheMap &b);

private:
    static bool sameKey(const QString &a, QStringView b)
    {
        const qsizetype size = b.size();
        if (a.size() != size)
            return false;
        const QChar *x = a.constData();
        const QChar *y = b.data();
        if (x == y)
            return true;
        // Keys are short: a plain loop beats a call to memcmp.
        for (qsizetype i = 0; i < size; ++i) {
            if (x[i] != y[i])
                return false;
        }
        return true;
    }

    Entries m_entries;
};

const MustacheValue *MustacheValue::value(QStringView key) const
{
    const MustacheMap *m = map();
    return m ? m->find(key) : nullptr;
}

} // namespace tq
