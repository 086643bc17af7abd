#pragma once

// Internal to the codec: the state of one write.

#include "archive/ArchiveClassRegistry.h"
#include "archive/ArchiveLimits.h"
#include "archive/ArchiveResult.h"
#include "archive/KeyedArchiver.h"
#include "archive/KeyedEncoder.h"
#include "archive/PlistTree.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QStringList>
#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <typeindex>
#include <utility>
#include <vector>

namespace tq {
class AttributedString;
struct TextAttributes;
struct TabStop;
struct TextAttachment;
}

namespace tq::archive::detail {

// Writes one archive and counts, as it goes, the figures the reader's limits
// bound; write() refuses an archive the reader would not read again.
class ArchiveWriter
{
public:
    ArchiveWriter(const ArchiveClassRegistry &registry, const ArchiveLimits &limits);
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
    std::uint64_t arrayUid(const std::uint64_t *elements, std::size_t count);
    std::uint64_t dictionaryUid(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &entries);

    // Collects the elements of an NSArray of model objects while they are
    // written (writing one may start another array):
    // endElements(beginElements()) writes the array of what was added in
    // between.
    std::size_t beginElements();
    void addElement(std::uint64_t uid);
    std::uint64_t endElements(std::size_t mark);

    // Nesting as the reader counts it when it decodes (model objects, their
    // arrays and dictionaries, attributed strings, colours and URLs each
    // nest one level): what is written between enterLevel() and
    // leaveLevel() lies one level below.
    void enterLevel() { m_levels.push_back(0); }
    int leaveLevel();

    // The dictionary of an archived object is written between beginObject
    // and endObject; objects it refers to may be written in between (they
    // are finished first). set writes key in the innermost open object,
    // named by its frame's first; a key set twice keeps its place and takes
    // the new value.
    struct Frame {
        std::uint64_t uid = 0;
        std::size_t first = 0; // of its keys in m_open
        std::size_t outer = 0; // first of the object open around it
    };
    void set(std::size_t frame, const char *key, PlistTree::Value value);
    void setUid(std::size_t frame, const char *key, std::uint64_t uid) { set(frame, key, PlistTree::Value::uid(uid)); }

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

    // A new object dictionary in "$objects"; platform objects start with
    // their "$class".
    Frame beginObject();
    Frame beginObject(Platform platform);
    void endObject(const Frame &frame);
    std::uint64_t appendObject(PlistTree::Value value);
    std::uint64_t classUid(const QString &name, const QStringList &classes);
    std::uint64_t platformClassUid(Platform platform);
    PlistTree::Value treeString(const QString &text);
    std::uint32_t uidArray(const std::uint64_t *uids, std::size_t count);

    // Attributed strings (RichTextArchiving.cpp).
    std::uint64_t attributesUid(const TextAttributes &attributes);
    std::uint64_t fontUid(const TextAttributes &attributes);
    std::uint64_t colorUid(const QColor &color);
    std::uint64_t paragraphStyleUid(const TextAttributes &attributes);
    std::uint64_t textTabUid(const TabStop &tab);
    std::uint64_t attachmentUid(const TextAttachment &attachment);

    // Open addressing from an object's address to its UID (0: not written)
    // and the levels it nests below itself (0 while it is being written).
    class IdentityTable
    {
    public:
        struct Found {
            std::uint64_t uid = 0;
            int height = 0;
        };
        Found find(const void *object) const;
        void insert(const void *object, std::uint64_t uid);
        void setHeight(const void *object, int height);

    private:
        struct Slot {
            const void *object = nullptr;
            std::uint64_t uid = 0;
            int height = 0;
        };
        Slot *slotFor(const void *object);
        void place(const Slot &entry);
        static std::size_t slotOf(const void *object);
        LargeVector<Slot> m_slots;
        std::size_t m_count = 0;
    };

    // A level reached at least `height` levels below the innermost open one.
    void reach(int height) { m_levels.back() = std::max(m_levels.back(), height); }
    // Why an archive of the counted figures would not be read again, or empty.
    QString unreadable(const PlistTree::Layout &layout) const;

    const ArchiveClassRegistry &m_registry;
    const ArchiveLimits m_limits;
    PlistTree m_tree;
    LargeVector<PlistTree::Value> m_objects; // "$objects", by UID
    std::vector<PlistTree::Entry> m_open;    // keys of the open objects, innermost last
    LargeVector<std::uint64_t> m_stringUids; // by string id of m_tree; 0: not archived yet
    std::size_t m_innermost = 0;             // first of the innermost open object
    std::vector<PlistTree::Value> m_values;  // scratch of uidArray
    std::vector<std::uint64_t> m_elements;   // of the arrays being collected, innermost last
    std::optional<ArchiveError> m_error;
    int m_depth = 0;
    // Per open level, the most levels reached below it; the first is the
    // whole archive's.
    std::vector<int> m_levels{0};
    QHash<QString, std::uint64_t> m_classes;
    std::array<std::uint64_t, std::size_t(Platform::Count)> m_platformClasses{};
    IdentityTable m_identities;
    // The few model classes of a graph, as they were met, with the UID of
    // their class record once it is written.
    struct ModelType {
        std::type_index type;
        std::shared_ptr<const ArchiveClass> model;
        std::uint64_t classUid = 0;
    };
    std::vector<ModelType> m_types;
};

} // namespace tq::archive::detail
