#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <shared_mutex>
#include <typeindex>
#include <unordered_map>

namespace tq::archive {

class KeyedEncoder;
class KeyedDecoder;

// One archivable model class: its archived name, its "$classes" chain and
// how to write and read one object.
struct ArchiveClass {
    QString name;        // "Tallyquill.Release"
    QStringList classes; // {"Tallyquill.Release", "NSObject"}
    std::type_index type = typeid(void);
    std::function<void(const void *, KeyedEncoder &)> encode;
    std::function<std::shared_ptr<void>(KeyedDecoder &)> decode;
};

// The table of archivable model classes and of class-name aliases. The model
// registers its classes once at start-up, before the first document is read
// or written; readers and writers only look classes up.
class ArchiveClassRegistry
{
public:
    ArchiveClassRegistry() = default;
    ArchiveClassRegistry(const ArchiveClassRegistry &) = delete;
    ArchiveClassRegistry &operator=(const ArchiveClassRegistry &) = delete;

    // The registry used when none is given.
    static ArchiveClassRegistry &global();

    // Registers T under classes.first() (the archived class name); the rest
    // of the list are its superclasses, normally just "NSObject". encode
    // writes the keys of one object; decode reads them and returns the new
    // object (or nullptr after KeyedDecoder::failWithError). Registering a
    // name again replaces the earlier entry.
    template<class T>
    void registerClass(const QStringList &classes,
                       std::function<void(const T &, KeyedEncoder &)> encode,
                       std::function<std::shared_ptr<T>(KeyedDecoder &)> decode)
    {
        ArchiveClass entry;
        entry.name = classes.value(0);
        entry.classes = classes;
        entry.type = typeid(T);
        entry.encode = [encode = std::move(encode)](const void *object, KeyedEncoder &encoder) {
            encode(*static_cast<const T *>(object), encoder);
        };
        entry.decode = [decode = std::move(decode)](KeyedDecoder &decoder) -> std::shared_ptr<void> {
            return decode(decoder);
        };
        add(std::move(entry));
    }

    // Reads the archived class name `alias` as the registered class
    // `className` (as the module name "Tallyquill" alone reads as
    // "Tallyquill.Changelog"). Affects reading only.
    void setAlias(const QString &alias, const QString &className);

    void add(ArchiveClass entry);
    void clear();

    // Lookups; nullptr when nothing is registered. byName follows aliases.
    // Thread safe; an entry stays valid while it is held, even when it is
    // replaced meanwhile.
    std::shared_ptr<const ArchiveClass> byName(const QString &name) const;
    std::shared_ptr<const ArchiveClass> byType(std::type_index type) const;

    template<class T>
    QString className() const
    {
        const auto entry = byType(typeid(T));
        return entry ? entry->name : QString();
    }

private:
    mutable std::shared_mutex m_mutex;
    QHash<QString, std::shared_ptr<const ArchiveClass>> m_byName;
    QHash<QString, QString> m_aliases;
    std::unordered_map<std::type_index, std::shared_ptr<const ArchiveClass>> m_byType;
};

} // namespace tq::archive
