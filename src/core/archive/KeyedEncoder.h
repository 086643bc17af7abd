#pragma once

#include "archive/ClassList.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace tq {
class AttributedString;
}

namespace tq::archive {

namespace detail {
class ArchiveWriter;
}

// Writes the keys of one object while it is being archived. A model class's
// encode function gets one and stores each archived property under its
// property name:
//
//     encoder.encodeUuid("id", release.id());
//     encoder.encodeBool("trash", release.trash());
//     encoder.encodeArray("changes", release.changes());     // shared_ptr<Change>s
//     encoder.encodeObject("version", release.version());    // shared_ptr<Version>
//
// Plain numbers and Booleans are stored inline; texts, data, dates, UUIDs,
// URLs, attributed strings, collections and model objects as archived
// objects. A model object is written once however often the graph refers to
// it (same pointer, same UID); a null pointer is written as "$null".
class KeyedEncoder
{
public:
    KeyedEncoder(const KeyedEncoder &) = delete;
    KeyedEncoder &operator=(const KeyedEncoder &) = delete;

    void encodeString(const char *key, const QString &value);
    void encodeInteger(const char *key, qint64 value);
    void encodeDouble(const char *key, double value);
    void encodeBool(const char *key, bool value);
    void encodeData(const char *key, const QByteArray &value);
    // NSDate (seconds since 2001-01-01 00:00 UTC); an invalid date writes "$null".
    void encodeDate(const char *key, const QDateTime &value);
    void encodeUuid(const char *key, const QUuid &value);
    // NSURL with no base; an empty URL writes "$null".
    void encodeUrl(const char *key, const QUrl &value);
    void encodeAttributedString(const char *key, const AttributedString &value);
    void encodeNull(const char *key);
    void encodeStringArray(const char *key, const QStringList &values);

    // Writes the value when there is one and leaves the key out otherwise.
    template<class V>
    void encodeIfPresent(const char *key, const std::optional<V> &value)
    {
        if (!value)
            return;
        if constexpr (std::is_same_v<V, QString>)
            encodeString(key, *value);
        else if constexpr (std::is_same_v<V, bool>)
            encodeBool(key, *value);
        else if constexpr (std::is_integral_v<V>)
            encodeInteger(key, static_cast<qint64>(*value));
        else if constexpr (std::is_floating_point_v<V>)
            encodeDouble(key, static_cast<double>(*value));
        else if constexpr (std::is_same_v<V, QByteArray>)
            encodeData(key, *value);
        else if constexpr (std::is_same_v<V, QDateTime>)
            encodeDate(key, *value);
        else if constexpr (std::is_same_v<V, QUuid>)
            encodeUuid(key, *value);
        else if constexpr (std::is_same_v<V, QUrl>)
            encodeUrl(key, *value);
        else
            encodeAttributedString(key, *value);
    }

    // A registered model object, or "$null" for nullptr.
    template<class T>
    void encodeObject(const char *key, const std::shared_ptr<T> &object)
    {
        encodeObjectRef(key, refOf(object));
    }

    // An NSArray of registered model objects, in order. Any range of
    // shared_ptr<T> (std::vector, QList...).
    template<class Range>
    void encodeArray(const char *key, const Range &objects)
    {
        const std::size_t mark = beginElements();
        for (const auto &object : objects)
            addElement(refOf(object));
        endElements(key, mark);
    }

    // An NSDictionary from texts to registered model objects. Works with
    // QMap, QHash, std::map, std::unordered_map and ranges of pairs.
    template<class Map>
    void encodeDictionary(const char *key, const Map &objects)
    {
        std::vector<std::pair<QString, ObjectRef>> entries;
        entries.reserve(static_cast<std::size_t>(std::size(objects)));
        if constexpr (requires { objects.constKeyValueBegin(); }) {
            for (auto it = objects.constKeyValueBegin(); it != objects.constKeyValueEnd(); ++it)
                entries.emplace_back(it->first, refOf(it->second));
        } else {
            for (const auto &[name, object] : objects)
                entries.emplace_back(name, refOf(object));
        }
        encodeObjectDictionary(key, entries);
    }

    // Type-erased forms of the templates above.
    struct ObjectRef {
        const void *object = nullptr;
        std::type_index type = typeid(void);
    };
    void encodeObjectRef(const char *key, const ObjectRef &ref);
    void encodeObjectArray(const char *key, const std::vector<ObjectRef> &refs);
    void encodeObjectDictionary(const char *key, const std::vector<std::pair<QString, ObjectRef>> &entries);

    // The archived class name of the object being written.
    QString className() const;

private:
    friend class detail::ArchiveWriter;
    std::size_t beginElements();
    void addElement(const ObjectRef &ref);
    void endElements(const char *key, std::size_t mark);

    KeyedEncoder(detail::ArchiveWriter &writer, std::size_t frame, const QString &className)
        : m_writer(writer), m_frame(frame), m_className(&className)
    {
    }

    template<class T>
    static ObjectRef refOf(const std::shared_ptr<T> &object)
    {
        return ObjectRef{object.get(), typeid(T)};
    }

    detail::ArchiveWriter &m_writer;
    std::size_t m_frame; // the object being written, as the writer knows it
    const QString *m_className; // held by the class registry
};

} // namespace tq::archive
