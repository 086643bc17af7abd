#pragma once

#include "archive/ArchiveError.h"
#include "archive/ClassList.h"

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include <cstdint>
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
class ArchiveReader;
}

// Reads the keys of one object while an archive is being read. A model
// class's decode function gets one, reads each key with the classes it
// accepts there and builds its object:
//
//     auto release = std::make_shared<Release>();
//     release->setId(decoder.decodeUuid("id", QUuid::createUuid()));
//     release->setContent(decoder.decodeString("content"));
//     release->setChanges(decoder.decodeArray<Change>("changes",
//         {cls::NSArray, "Tallyquill.Change", cls::NSString}));
//     release->setVersion(decoder.decodeObject<Version>("version", {"Tallyquill.Version"}));
//     return release;
//
// Every decode call returns the caller's fallback when the key is missing or
// holds a value of another type than asked for. A value whose class is not
// in the accepted list fails the whole read (secure mode): the call returns
// the fallback, hasFailed() turns true and the unarchiver reports the error;
// further calls return their fallbacks at once. The same archived object
// comes back as the same shared_ptr wherever it is referenced.
class KeyedDecoder
{
public:
    KeyedDecoder(const KeyedDecoder &) = delete;
    KeyedDecoder &operator=(const KeyedDecoder &) = delete;

    bool containsValue(const char *key) const;

    QString decodeString(const char *key, const QString &fallback = {},
                         const ClassList &classes = {cls::NSString});
    // Integers, reals and Booleans stored inline or as NSNumber objects.
    qint64 decodeInteger(const char *key, qint64 fallback = 0);
    double decodeDouble(const char *key, double fallback = 0);
    bool decodeBool(const char *key, bool fallback = false);
    QByteArray decodeData(const char *key, const QByteArray &fallback = {},
                          const ClassList &classes = {cls::NSData});
    QDateTime decodeDate(const char *key, const QDateTime &fallback = {},
                         const ClassList &classes = {cls::NSDate});
    QUuid decodeUuid(const char *key, const QUuid &fallback = {},
                     const ClassList &classes = {cls::NSUUID});
    // An NSURL with a base comes back resolved against its base.
    QUrl decodeUrl(const char *key, const QUrl &fallback = {},
                   const ClassList &classes = {cls::NSURL});
    AttributedString decodeAttributedString(const char *key, const AttributedString &fallback,
                                            const ClassList &classes = {cls::NSAttributedString});
    AttributedString decodeAttributedString(const char *key,
                                            const ClassList &classes = {cls::NSAttributedString});
    // An NSArray of texts; fallback when any element is no text.
    QStringList decodeStringArray(const char *key, const QStringList &fallback = {},
                                  const ClassList &classes = {cls::NSArray, cls::NSString});

    // The value, or nothing when the key is missing or of another type.
    std::optional<QString> decodeStringIfPresent(const char *key, const ClassList &classes = {cls::NSString});
    std::optional<QDateTime> decodeDateIfPresent(const char *key, const ClassList &classes = {cls::NSDate});
    std::optional<QUuid> decodeUuidIfPresent(const char *key, const ClassList &classes = {cls::NSUUID});
    std::optional<QUrl> decodeUrlIfPresent(const char *key, const ClassList &classes = {cls::NSURL});

    // A registered model object; nullptr when the key is missing, holds
    // "$null" or an object of another class than T.
    template<class T>
    std::shared_ptr<T> decodeObject(const char *key, const ClassList &classes)
    {
        return std::static_pointer_cast<T>(decodeObjectErased(key, classes, typeid(T)));
    }

    // An NSArray (or NSMutableArray) of model objects of class T, in order;
    // fallback when the key is missing or any element is not a T.
    template<class T>
    std::vector<std::shared_ptr<T>> decodeArray(const char *key, const ClassList &classes,
                                                std::vector<std::shared_ptr<T>> fallback = {})
    {
        std::vector<std::shared_ptr<void>> erased;
        if (!decodeObjectArrayErased(key, classes, typeid(T), erased))
            return fallback;
        std::vector<std::shared_ptr<T>> result;
        result.reserve(erased.size());
        for (auto &object : erased)
            result.push_back(std::static_pointer_cast<T>(std::move(object)));
        return result;
    }

    // An NSDictionary (or NSMutableDictionary) from texts to model objects
    // of class T; fallback when the key is missing, a key is no text or a
    // value is not a T. Map is any map from QString to shared_ptr<T> with
    // operator[] (QMap, QHash, std::map...).
    template<class T, class Map = QMap<QString, std::shared_ptr<T>>>
    Map decodeDictionary(const char *key, const ClassList &classes, Map fallback = {})
    {
        std::vector<std::pair<QString, std::shared_ptr<void>>> erased;
        if (!decodeObjectDictionaryErased(key, classes, typeid(T), erased))
            return fallback;
        Map result;
        for (auto &[name, object] : erased)
            result[name] = std::static_pointer_cast<T>(std::move(object));
        return result;
    }

    // Type-erased forms of the templates above.
    std::shared_ptr<void> decodeObjectErased(const char *key, const ClassList &classes, std::type_index type);
    bool decodeObjectArrayErased(const char *key, const ClassList &classes, std::type_index type,
                                 std::vector<std::shared_ptr<void>> &out);
    bool decodeObjectDictionaryErased(const char *key, const ClassList &classes, std::type_index type,
                                      std::vector<std::pair<QString, std::shared_ptr<void>>> &out);

    // Fails the whole read (for an object that cannot be built from what it
    // found). The first error wins.
    void failWithError(const ArchiveError &error);
    bool hasFailed() const;

    // The archived class name of the object being read, as stored (before
    // aliases are applied).
    QString className() const;

private:
    friend class detail::ArchiveReader;
    KeyedDecoder(detail::ArchiveReader &reader, std::uint32_t dict, QString className)
        : m_reader(reader), m_dict(dict), m_className(std::move(className))
    {
    }

    std::uint32_t value(const char *key) const;

    detail::ArchiveReader &m_reader;
    std::uint32_t m_dict; // the dictionary of the object being read, a node of the reader's list
    QString m_className;
};

} // namespace tq::archive
