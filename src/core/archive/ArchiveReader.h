#pragma once

// Internal to the codec: the state of one read.

#include "archive/ArchiveClassRegistry.h"
#include "archive/ArchiveResult.h"
#include "archive/BinaryPlistReader.h"
#include "archive/ClassList.h"
#include "archive/KeyedDecoder.h"
#include "archive/KeyedUnarchiver.h"
#include "archive/ZeroedBuffer.h"

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QUuid>

#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace tq {
class AttributedString;
struct TextAttributes;
}

namespace tq::archive::detail {

// An object of the property list being read.
using Node = BinaryPlistReader::Object;
constexpr Node kNoNode = BinaryPlistReader::kNoObject;

// The platform classes the codec knows besides the registered model classes.
enum class Builtin : std::uint8_t {
    None, // a registered model class
    String,
    Number,
    Data,
    Date,
    Uuid,
    Url,
    Array,
    Dictionary,
    AttributedString,
    Font,
    Color,
    ColorSpace,
    ParagraphStyle,
    TextTab,
    TextAttachment,
    Null,
};

struct ClassInfo {
    QString name;      // the name lists are matched against
    QStringList chain; // the class and its superclasses
    Builtin builtin = Builtin::None;
    std::shared_ptr<const ArchiveClass> model;
};

class ArchiveReader
{
public:
    ArchiveReader(const ArchiveClassRegistry &registry, const KeyedUnarchiver::Limits &limits);
    ~ArchiveReader();
    ArchiveReader(const ArchiveReader &) = delete;
    ArchiveReader &operator=(const ArchiveReader &) = delete;

    ArchiveResult<std::shared_ptr<void>> read(const QByteArray &data, const ClassList &rootClasses,
                                              std::type_index type);

    bool failed() const { return m_error.has_value(); }
    void fail(ArchiveError::Code code, const QString &detail);
    void fail(const ArchiveError &error);

    // What a stored value refers to.
    enum class RefKind { Missing, Null, Object, Inline };
    struct Ref {
        RefKind kind = RefKind::Missing;
        std::uint32_t index = 0;
        Node node = kNoNode; // the inline value for RefKind::Inline
    };
    Ref resolve(Node value, const char *key);
    // The node a number or Boolean is read from: inline, or the object it refers to.
    Node scalarNode(Node value, const char *key);

    // The class of an object, checked against the accepted classes (an
    // inherited list stands for the list of the enclosing decode). nullptr
    // after a failure.
    const ClassInfo *admit(std::uint32_t index, const ClassList &classes, const char *key);
    const ClassList &effective(const ClassList &classes) const;

    Node objectNode(std::uint32_t index) const { return entryNode(index); }
    const BinaryPlistReader &list() const { return m_list; }
    // The value under key in a dictionary node, or kNoNode.
    Node field(Node dictionary, const char *key) const { return m_list.find(dictionary, QLatin1StringView(key)); }

    // Converters of admitted objects: nothing when the object is of another
    // kind; failed() tells an inconsistent object apart.
    std::optional<QString> stringAt(std::uint32_t index, const ClassInfo &info);
    std::optional<QByteArray> dataAt(std::uint32_t index, const ClassInfo &info);
    std::optional<QDateTime> dateAt(std::uint32_t index, const ClassInfo &info);
    std::optional<QUuid> uuidAt(std::uint32_t index, const ClassInfo &info);
    std::optional<QUrl> urlAt(std::uint32_t index, const ClassInfo &info);
    std::optional<AttributedString> attributedStringAt(std::uint32_t index, const ClassInfo &info);
    // A model object; nullptr when of another class or not built.
    std::shared_ptr<void> modelAt(std::uint32_t index, const ClassInfo &info, const ClassList &context,
                                  std::type_index type);
    // The UIDs of an array's "NS.objects", or of a dictionary's keys and
    // objects. False when the object is no array (dictionary).
    bool arrayElements(std::uint32_t index, const ClassInfo &info, std::vector<std::uint32_t> &out);
    bool dictionaryEntries(std::uint32_t index, const ClassInfo &info,
                           std::vector<std::pair<std::uint32_t, std::uint32_t>> &out);

    // Numbers stored inline or as NSNumber objects.
    std::optional<double> numberValue(Node value, const char *key);
    std::optional<qint64> integerValue(Node value, const char *key);
    std::optional<bool> boolValue(Node value, const char *key);
    // The same, of a node already resolved.
    std::optional<double> numberOf(Node node) const;
    std::optional<qint64> integerOf(Node node) const;
    std::optional<bool> boolOf(Node node) const;

    // Nesting guard for recursive decoding; false (and failed) beyond the limit.
    bool enter(const char *what);
    void leave() { --m_depth; }

    KeyedDecoder decoderFor(std::uint32_t index, const QString &className);

private:
    enum class SlotState : std::uint8_t { Fresh, Busy, Done };
    struct Slot {
        SlotState state; // zero: Fresh
        bool seen;       // decoded once as a value: cache from the second use on
        std::uint32_t model; // 1 + index in m_models once a model object is built
    };

    Node entryNode(std::uint32_t index) const { return (*m_objects)[index]; }
    Slot &slot(std::uint32_t index) { return (*m_slots)[index]; }
    std::uint32_t objectCount() const { return m_objects ? std::uint32_t(m_objects->size()) : 0; }

    bool checkStructure(const QByteArray &data);
    bool loadArchive();
    std::optional<std::uint64_t> uidOf(Node node) const;
    const ClassInfo *classOf(std::uint32_t index, const char *key);
    const ClassInfo *classRecord(std::uint32_t classIndex, const char *key);
    std::optional<QString> plainString(Node node) const;
    bool uidArray(Node array, std::vector<std::uint32_t> &out, const char *what);

    // Attributed strings and their attribute values (RichTextArchiving.cpp).
    std::optional<AttributedString> readAttributedString(std::uint32_t index);
    bool readAttributes(std::uint32_t index, TextAttributes &attributes);
    void readFont(std::uint32_t index, TextAttributes &attributes);
    std::optional<QColor> readColor(std::uint32_t index);
    void readParagraphStyle(std::uint32_t index, TextAttributes &attributes);
    void readAttachment(std::uint32_t index, TextAttributes &attributes);
    const ClassInfo *attributeObject(Node value, const char *key, std::uint32_t &index);

    const ArchiveClassRegistry &m_registry;
    KeyedUnarchiver::Limits m_limits;
    QByteArray m_converted; // an XML list, converted to the binary form
    BinaryPlistReader m_list;
    Node m_top = kNoNode;
    std::unique_ptr<ZeroedBuffer<Node>> m_objects;
    std::unique_ptr<ZeroedBuffer<Slot>> m_slots;
    std::vector<std::shared_ptr<void>> m_models;
    std::unordered_map<std::uint32_t, ClassInfo> m_classes;
    std::unordered_map<std::uint32_t, QString> m_strings;
    std::unordered_map<std::uint32_t, QByteArray> m_datas;
    std::unordered_map<std::uint32_t, QUrl> m_urls;
    std::unordered_map<std::uint32_t, std::shared_ptr<const AttributedString>> m_attributedStrings;
    std::vector<const ClassList *> m_contexts;
    std::optional<ArchiveError> m_error;
    int m_depth = 0;
};

} // namespace tq::archive::detail
