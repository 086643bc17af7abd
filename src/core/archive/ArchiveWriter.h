#pragma once

// Internal to the codec: the state of one write.

#include "archive/ArchiveClassRegistry.h"
#include "archive/ArchiveResult.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedEncoder.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>

namespace tq {
class AttributedString;
struct TextAttributes;
struct TabStop;
struct TextAttachment;
}

namespace tq::archive::detail {

class ArchiveWriter
{
public:
    explicit ArchiveWriter(const ArchiveClassRegistry &registry);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    ArchiveResult<QByteArray> write(const void *root, std::type_index type, KeyedArchiver::Format format);

    bool failed() const { return m_error.has_value(); }
    void fail(const QString &detail);

    // UIDs of archived objects ("$objects" indexes). 0 is "$null".
    std::uint64_t stringUid(const QString &text);
    std::uint64_t dataUid(const QByteArray &data);
    std::uint64_t numberUid(double value);
    std::uint64_t integerUid(qint64 value);
    std::uint64_t dateUid(const QDateTime &date);
    std::uint64_t uuidUid(const QUuid &uuid);
    std::uint64_t urlUid(const QUrl &url);
    std::uint64_t attributedStringUid(const AttributedString &text);
    std::uint64_t objectUid(const KeyedEncoder::ObjectRef &ref);
    std::uint64_t arrayUid(const std::vector<std::uint64_t> &elements);
    std::uint64_t dictionaryUid(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &entries);

    // Sets key in an object's dictionary to a UID or an inline value.
    static void setUid(void *dict, const char *key, std::uint64_t uid);

private:
    enum class Platform : std::uint8_t {
        NSDate,
        NSUUID,
        NSURL,
        NSArray,
        NSDictionary,
        NSAttributedString,
        NSFont,
        NSColor,
        NSParagraphStyle,
        NSTextTab,
        NSTextAttachment,
        Count,
    };

    // A new object dictionary in "$objects"; returns its UID.
    std::uint64_t newObject(Platform platform, void **dict);
    std::uint64_t newObject(const ArchiveClass &model, void **dict);
    std::uint64_t appendObject(void *node);
    std::uint64_t classUid(const QString &name, const QStringList &classes);
    std::uint64_t platformClassUid(Platform platform);

    // Attributed strings (RichTextArchiving.cpp).
    std::uint64_t attributesUid(const TextAttributes &attributes);
    std::uint64_t fontUid(const TextAttributes &attributes);
    std::uint64_t colorUid(const QColor &color);
    std::uint64_t paragraphStyleUid(const TextAttributes &attributes);
    std::uint64_t textTabUid(const TabStop &tab);
    std::uint64_t attachmentUid(const TextAttachment &attachment);

    const ArchiveClassRegistry &m_registry;
    void *m_objects = nullptr;
    std::uint64_t m_count = 0;
    std::optional<ArchiveError> m_error;
    int m_depth = 0;
    QHash<QString, std::uint64_t> m_strings;
    QHash<QString, std::uint64_t> m_classes;
    std::array<std::uint64_t, std::size_t(Platform::Count)> m_platformClasses{};
    std::unordered_map<const void *, std::uint64_t> m_identities;
    std::unordered_map<std::type_index, std::shared_ptr<const ArchiveClass>> m_types;
};

} // namespace tq::archive::detail
