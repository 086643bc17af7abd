/*
 * Turns a graph of registered model objects into a keyed-archive property list, then writes it as
 * binary or XML. write() encodes the root through objectUid, which opens a dictionary frame, lets
 * the model's encode fill keys through set and the *Uid helpers, and closes the frame; every
 * helper returns the object's index in m_objects as its UID, with 0 meaning nil. Frames and
 * element marks must close in the reverse order they opened, because open keys and array elements
 * share the stacks m_open and m_elements. An identity table maps each encoded object pointer to
 * its UID, so an object met twice is stored once. Before anything is laid out, write() checks the
 * result against the reader's limits so an archive it could not read is refused.
 */
#include "archive/ArchiveWriter.h"

#include "archive/PropertyListGuard.h"

#include <plist/plist.h>

#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace tq::archive::detail {

namespace {

// Seconds subtracted from Unix time to give the "NS.time" values, so an instant this many seconds
// after the Unix epoch is stored as 0.0.
constexpr double kReferenceDateOffset = 978307200.0;
// Model graphs are shallow; a chain deeper than this is a runaway graph.
constexpr int kMaxEncodeDepth = 1000;

// A platform class name and an optional superclass; platformClassUid builds the "$classes" chain
// from them and appends NSObject.
struct PlatformClass {
    const char *name;
    const char *super1;
};

// Indexed by std::size_t(platform) in platformClassUid, so the entries must stay in the order of
// the Platform values.
constexpr PlatformClass kPlatformClasses[] = {
    {"NSDate", nullptr},
    {"NSUUID", nullptr},
    {"NSURL", nullptr},
    {"NSArray", nullptr},
    {"NSDictionary", nullptr},
    {"NSAttributedString", nullptr},
    {"NSFont", nullptr},
    {"NSColor", nullptr},
    {"NSParagraphStyle", nullptr},
    {"NSTextTab", nullptr},
    {"NSTextAttachment", nullptr},
};

// Lets treeString pass most texts straight to the tree with their hash. Any surrogate, even one of
// a valid pair, sends the text through cleaned(), which keeps valid pairs unchanged.
bool needsCleaning(const QString &text)
{
    for (const QChar unit : QStringView(text)) {
        if (unit.isNull() || unit.isSurrogate())
            return true;
    }
    return false;
}

// Archived texts carry no U+0000 (readers of the format end texts there):
// it is stored as U+FFFD. A lone surrogate, which no encoding can carry,
// becomes "?", as Qt's UTF-8 conversion makes it.
QString cleaned(const QString &text)
{
    QString result;
    result.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar unit = text.at(i);
        if (unit.isNull()) {
            result.append(QChar(QChar::ReplacementCharacter));
        } else if (unit.isHighSurrogate() && i + 1 < size && text.at(i + 1).isLowSurrogate()) {
            result.append(unit);
            result.append(text.at(++i));
        } else if (unit.isSurrogate()) {
            result.append(QLatin1Char('?'));
        } else {
            result.append(unit);
        }
    }
    return result;
}

} // namespace

ArchiveWriter::ArchiveWriter(const ArchiveClassRegistry &registry, const ArchiveLimits &limits)
    : m_registry(registry), m_limits(limits)
{
    // Puts the "$null" string at index 0, so UID 0 always refers to it, and every helper can
    // return 0 for a nil or empty value.
    m_objects.push_back(PlistTree::Value::string(m_tree.string(QStringLiteral("$null"))));
}

ArchiveWriter::~ArchiveWriter() = default;

// Keeps only the first failure; later calls leave that message unchanged.
void ArchiveWriter::fail(const QString &detail)
{
    if (!m_error)
        m_error = ArchiveError(ArchiveError::Code::EncodingFailed, detail);
}

// Entries from frame to the end of m_open are the keys of the innermost open object. A key written
// twice replaces its earlier value, so each key appears only once in the dictionary. The scan
// covers only that one object's keys.
void ArchiveWriter::set(std::size_t frame, const char *key, PlistTree::Value value)
{
    Q_ASSERT(frame == m_innermost);
    const std::uint32_t id = m_tree.key(key);
    for (std::size_t i = frame; i < m_open.size(); ++i) {
        if (m_open[i].key == id) {
            m_open[i] = PlistTree::Entry(id, value);
            return;
        }
    }
    m_open.emplace_back(id, value);
}

// The height of the level being closed is one more than m_levels.back(). The bottom entry is never
// popped, so write() can read the overall depth from m_levels.front(). The height goes to reach()
// and is also returned, which objectUid stores in the identity table.
int ArchiveWriter::leaveLevel()
{
    const int height = 1 + m_levels.back();
    if (m_levels.size() > 1)
        m_levels.pop_back();
    reach(height);
    return height;
}

// The index is the UID. Since index 0 holds "$null", appended objects get UIDs from 1 on.
std::uint64_t ArchiveWriter::appendObject(PlistTree::Value value)
{
    m_objects.push_back(value);
    return m_objects.size() - 1;
}

// A frame holds the object's UID, the position in m_open where its keys start, and the frame that
// was innermost before it. The empty dictionary placed now only reserves the UID until endObject
// replaces it.
ArchiveWriter::Frame ArchiveWriter::beginObject()
{
    // The dictionary's container is made when it is complete.
    const Frame frame{appendObject(PlistTree::Value::dictionary(0)), m_open.size(), m_innermost};
    m_innermost = frame.first;
    return frame;
}

ArchiveWriter::Frame ArchiveWriter::beginObject(Platform platform)
{
    const Frame frame = beginObject();
    setUid(frame.first, "$class", platformClassUid(platform));
    return frame;
}

// Moves the keys from frame.first onward into a new container and cuts them from m_open. This
// leaves the enclosing object's keys on top again, which is why frames must close innermost first.
void ArchiveWriter::endObject(const Frame &frame)
{
    Q_ASSERT(frame.first == m_innermost);
    const std::uint32_t container = m_tree.newContainer();
    m_tree.setItems(container, m_open.data() + frame.first, m_open.size() - frame.first);
    m_open.resize(frame.first);
    m_objects[frame.uid] = PlistTree::Value::dictionary(container);
    m_innermost = frame.outer;
}

// Strings are interned: a text already in the tree reuses its id. Otherwise a text holding U+0000
// or surrogates is stored in its cleaned form.
PlistTree::Value ArchiveWriter::treeString(const QString &text)
{
    const std::size_t hash = PlistTree::hashOf(text);
    if (const std::int64_t found = m_tree.findString(text, hash); found >= 0)
        return PlistTree::Value::string(std::uint32_t(found));
    return PlistTree::Value::string(needsCleaning(text) ? m_tree.string(cleaned(text)) : m_tree.string(text, hash));
}

// Builds a tree array of UID values and returns its id. It uses m_values as scratch space and
// clears it first.
std::uint32_t ArchiveWriter::uidArray(const std::uint64_t *uids, std::size_t count)
{
    m_values.clear();
    for (std::size_t i = 0; i < count; ++i)
        m_values.push_back(PlistTree::Value::uid(uids[i]));
    return m_tree.array(m_values.data(), m_values.size());
}

// Keeps one "$classname"/"$classes" record per name, cached in m_classes, so all objects of a
// class share its UID. It opens its own frame inside any object that is already open, which works
// because frames nest.
std::uint64_t ArchiveWriter::classUid(const QString &name, const QStringList &classes)
{
    if (auto it = m_classes.constFind(name); it != m_classes.constEnd())
        return it.value();
    const Frame frame = beginObject();
    m_values.clear();
    for (const QString &className : classes)
        m_values.push_back(treeString(className));
    set(frame.first, "$classes", PlistTree::Value::array(m_tree.array(m_values.data(), m_values.size())));
    set(frame.first, "$classname", treeString(name));
    endObject(frame);
    m_classes.insert(name, frame.uid);
    return frame.uid;
}

// Built on first use for each Platform; 0 means not made yet, since UID 0 is always "$null". For
// NSDate the chain is "NSDate", "NSObject".
std::uint64_t ArchiveWriter::platformClassUid(Platform platform)
{
    std::uint64_t &uid = m_platformClasses[std::size_t(platform)];
    if (uid == 0) {
        const PlatformClass &info = kPlatformClasses[std::size_t(platform)];
        QStringList chain{QString::fromUtf8(info.name)};
        if (info.super1)
            chain << QString::fromUtf8(info.super1);
        chain << QStringLiteral("NSObject");
        uid = classUid(chain.first(), chain);
    }
    return uid;
}

// m_stringUids maps a tree string id to the "$objects" entry made for it, with 0 meaning none yet.
// Two equal texts therefore share one UID, and the vector grows to the highest id seen.
std::uint64_t ArchiveWriter::stringUid(const QString &text)
{
    const std::uint32_t id = std::uint32_t(treeString(text).bits);
    if (id >= m_stringUids.size())
        m_stringUids.resize(std::size_t(id) + 1, 0);
    if (m_stringUids[id] == 0)
        m_stringUids[id] = appendObject(PlistTree::Value::string(id));
    return m_stringUids[id];
}

// Unlike strings, data, reals and integers are not shared: each call appends a new object.
std::uint64_t ArchiveWriter::dataUid(const QByteArray &data)
{
    return appendObject(PlistTree::Value::data(m_tree.data(data)));
}

std::uint64_t ArchiveWriter::numberUid(double value)
{
    return appendObject(PlistTree::Value::real(value));
}

std::uint64_t ArchiveWriter::integerUid(qint64 value)
{
    // A negative value keeps its two's-complement bits in the unsigned payload.
    return appendObject(PlistTree::Value::integer(static_cast<std::uint64_t>(value)));
}

std::uint64_t ArchiveWriter::dateUid(const QDateTime &date)
{
    // An invalid date is nil. A date 1000 ms after the Unix epoch gives 1.0 - 978307200.0 =
    // -978307199.0 seconds.
    if (!date.isValid())
        return 0;
    const Frame frame = beginObject(Platform::NSDate);
    const double seconds = double(date.toMSecsSinceEpoch()) / 1000.0 - kReferenceDateOffset;
    set(frame.first, "NS.time", PlistTree::Value::real(seconds));
    endObject(frame);
    return frame.uid;
}

std::uint64_t ArchiveWriter::uuidUid(const QUuid &uuid)
{
    const Frame frame = beginObject(Platform::NSUUID);
    // The 16 bytes in network order (RFC 4122), without a QByteArray each.
    char bytes[16];
    // Bytes 0–3 come from data1, 4–5 from data2, 6–7 from data3, and 8–15 are copied from data4 as
    // they stand.
    qToBigEndian(uuid.data1, bytes);
    qToBigEndian(uuid.data2, bytes + 4);
    qToBigEndian(uuid.data3, bytes + 6);
    std::memcpy(bytes + 8, uuid.data4, 8);
    set(frame.first, "NS.uuidbytes", PlistTree::Value::data(m_tree.data(bytes, sizeof bytes)));
    endObject(frame);
    return frame.uid;
}

std::uint64_t ArchiveWriter::urlUid(const QUrl &url)
{
    // An empty URL is nil. The whole encoded URL goes into "NS.relative" with "NS.base" nil, and
    // the object sits in a nesting level of its own, as arrays do.
    if (url.isEmpty())
        return 0;
    enterLevel();
    const Frame frame = beginObject(Platform::NSURL);
    setUid(frame.first, "NS.base", 0);
    setUid(frame.first, "NS.relative", stringUid(QString::fromUtf8(url.toEncoded())));
    endObject(frame);
    leaveLevel();
    return frame.uid;
}

std::uint64_t ArchiveWriter::arrayUid(const std::vector<std::uint64_t> &elements)
{
    return arrayUid(elements.data(), elements.size());
}

std::uint64_t ArchiveWriter::arrayUid(const std::uint64_t *elements, std::size_t count)
{
    const Frame frame = beginObject(Platform::NSArray);
    set(frame.first, "NS.objects", PlistTree::Value::array(uidArray(elements, count)));
    endObject(frame);
    return frame.uid;
}

std::size_t ArchiveWriter::beginElements()
{
    // Elements of nested arrays share one stack. The returned mark lets endElements take only the
    // elements added since then and cut back to it, leaving an outer array's elements in place.
    enterLevel();
    return m_elements.size();
}

void ArchiveWriter::addElement(std::uint64_t uid)
{
    m_elements.push_back(uid);
}

std::uint64_t ArchiveWriter::endElements(std::size_t mark)
{
    const std::uint64_t uid = arrayUid(m_elements.data() + mark, m_elements.size() - mark);
    m_elements.resize(mark);
    leaveLevel();
    return uid;
}

ArchiveWriter::IdentityTable::Found ArchiveWriter::IdentityTable::find(const void *object) const
{
    // This is an open-addressing table with linear probing. Its size is 0 or a power of two, so
    // masking replaces a modulo. An empty slot ends the probe, and the empty result's uid of 0
    // means unknown.
    if (m_slots.empty())
        return {};
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(object) & mask;; slot = (slot + 1) & mask) {
        if (m_slots[slot].object == object)
            return {m_slots[slot].uid, m_slots[slot].height};
        if (!m_slots[slot].object)
            return {};
    }
}

// Probes as find() does; an object not in the table is left as it is.
void ArchiveWriter::IdentityTable::setHeight(const void *object, int height)
{
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t slot = slotOf(object) & mask; m_slots[slot].object; slot = (slot + 1) & mask) {
        if (m_slots[slot].object == object) {
            m_slots[slot].height = height;
            return;
        }
    }
}

void ArchiveWriter::IdentityTable::insert(const void *object, std::uint64_t uid)
{
    // Keeps the table at most half full, so a probe always reaches an empty slot. The first insert
    // makes 256 slots. With 256 slots the 128th insert fits (2*128 is not above 256), and the
    // 129th doubles the table to 512 and re-places only the occupied slots.
    if (2 * (m_count + 1) > m_slots.size()) {
        LargeVector<Slot> old = std::move(m_slots);
        m_slots.assign(std::max<std::size_t>(256, 2 * old.size()), Slot{});
        for (const Slot &slot : old) {
            if (slot.object)
                place(slot);
        }
    }
    place(Slot{object, uid, 0});
    ++m_count;
}

void ArchiveWriter::IdentityTable::place(const Slot &entry)
{
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = slotOf(entry.object) & mask;
    while (m_slots[slot].object)
        slot = (slot + 1) & mask;
    m_slots[slot] = entry;
}

// Adjacent heap addresses differ mostly in low bits. Multiplying by an odd 64-bit constant and
// dropping the low 20 bits spreads them over the slots kept by the mask.
std::size_t ArchiveWriter::IdentityTable::slotOf(const void *object)
{
    // Objects are heap blocks: the low bits say little, so they are mixed in.
    const auto bits = std::uint64_t(reinterpret_cast<std::uintptr_t>(object));
    return std::size_t((bits * 0x9E3779B97F4A7C15ull) >> 20);
}

std::uint64_t ArchiveWriter::dictionaryUid(const std::vector<std::pair<std::uint64_t, std::uint64_t>> &entries)
{
    const Frame frame = beginObject(Platform::NSDictionary);
    std::vector<std::uint64_t> keys;
    std::vector<std::uint64_t> objects;
    keys.reserve(entries.size());
    objects.reserve(entries.size());
    // The keys and objects become two parallel UID arrays in entry order, so index i of "NS.keys"
    // pairs with index i of "NS.objects".
    for (const auto &[key, value] : entries) {
        keys.push_back(key);
        objects.push_back(value);
    }
    set(frame.first, "NS.keys", PlistTree::Value::array(uidArray(keys.data(), keys.size())));
    set(frame.first, "NS.objects", PlistTree::Value::array(uidArray(objects.data(), objects.size())));
    endObject(frame);
    return frame.uid;
}

std::uint64_t ArchiveWriter::objectUid(const KeyedEncoder::ObjectRef &ref)
{
    // A null reference, or any earlier failure, gives nil, so encoding stops adding objects once
    // failed.
    if (!ref.object || failed())
        return 0;
    if (const IdentityTable::Found known = m_identities.find(ref.object); known.uid != 0) {
        // Read where it is first met, which may be here: it nests as deep.
        reach(known.height);
        return known.uid;
    }

    // Per-type cache of the registry lookup and the class UID, searched linearly. A type with no
    // registered class fails the whole write.
    ModelType *known = nullptr;
    for (ModelType &candidate : m_types) {
        if (candidate.type == ref.type) {
            known = &candidate;
            break;
        }
    }
    if (!known) {
        m_types.push_back(ModelType{ref.type, m_registry.byType(ref.type), 0});
        known = &m_types.back();
    }
    const ArchiveClass *model = known->model.get();
    if (!model) {
        fail(QStringLiteral("no archived class is registered for type '%1'").arg(QString::fromUtf8(ref.type.name())));
        return 0;
    }
    // m_depth counts nested objectUid calls, which recurse through model encode methods.
    if (m_depth >= kMaxEncodeDepth) {
        fail(QStringLiteral("objects nested deeper than %1 levels").arg(kMaxEncodeDepth));
        return 0;
    }

    const Frame frame = beginObject();
    // "$class" first: readers look it up before any other key.
    if (known->classUid == 0)
        known->classUid = classUid(model->name, model->classes);
    setUid(frame.first, "$class", known->classUid);
    // Registered before its keys are written, so that an object that refers
    // back to itself gets its own UID rather than endless copies.
    m_identities.insert(ref.object, frame.uid);
    ++m_depth;
    enterLevel();
    {
        // The encoder lives only in this scope, so it is gone before leaveLevel and endObject
        // close the object.
        KeyedEncoder encoder(*this, frame.first, model->name);
        model->encode(ref.object, encoder);
    }
    m_identities.setHeight(ref.object, leaveLevel());
    --m_depth;
    endObject(frame);
    return frame.uid;
}

// Returns an empty string when a binary list of this layout is within what the reader accepts.
// Otherwise it names the first limit exceeded: file size first, then objects, expanded nodes,
// depth and read bytes.
QString ArchiveWriter::unreadable(const PlistTree::Layout &layout) const
{
    if (!m_limits.admitsBytes(layout.fileBytes))
        return QStringLiteral("the archive would take %1 bytes; the reader takes at most %2")
            .arg(layout.fileBytes)
            .arg(std::min<std::uint64_t>(std::uint64_t(m_limits.maxBytes), UINT32_MAX));
    const BinaryPlistReader::Limits list = binaryListLimits(layout.fileBytes, m_limits);
    if (!list.admits(layout.expanded, layout.objects))
        return QStringLiteral("the property list of %1 objects would expand to %2 nodes %3 deep, taking %4 bytes to "
                              "read; the reader takes at most %5 objects and %6 nodes %7 deep within %8 bytes")
            .arg(layout.objects)
            .arg(layout.expanded.nodes)
            .arg(layout.expanded.depth)
            .arg(layout.expanded.bytes)
            .arg(std::min<std::uint64_t>(list.maxReached(), BinaryPlistReader::kNoObject - 1))
            .arg(list.maxNodes)
            .arg(list.depthCap())
            .arg(list.maxBytes);
    return {};
}

ArchiveResult<QByteArray> ArchiveWriter::write(const void *root, std::type_index type, KeyedArchiver::Format format)
{
    if (!root)
        return ArchiveError(ArchiveError::Code::EncodingFailed, QStringLiteral("no root object"));
    // Encodes the whole graph first; m_objects and m_levels are complete only after this call.
    const std::uint64_t rootUid = objectUid(KeyedEncoder::ObjectRef{root, type});
    if (failed())
        return *m_error;
    // What the reader checks first is checked first here, before anything
    // of the property list is laid out.
    if (!m_limits.admitsObjects(m_objects.size()))
        return ArchiveError(ArchiveError::Code::TooLargeToRead,
                            QStringLiteral("the archive would hold %1 objects; the reader takes at most %2")
                                .arg(m_objects.size())
                                .arg(m_limits.maxObjects));
    if (!m_limits.admitsDepth(m_levels.front()))
        return ArchiveError(ArchiveError::Code::TooLargeToRead,
                            QStringLiteral("objects would nest %1 levels deep; the reader takes at most %2")
                                .arg(m_levels.front())
                                .arg(m_limits.maxDepth));

    using Entry = PlistTree::Entry;
    using Value = PlistTree::Value;
    // "$top" holds the single key "root", whose value is the root object's UID.
    const std::uint32_t topObjects = m_tree.newContainer();
    const Entry rootEntry{m_tree.key("root"), Value::uid(rootUid)};
    m_tree.setItems(topObjects, &rootEntry, 1);
    const Entry entries[] = {
        {m_tree.key("$version"), Value::integer(100000)},
        {m_tree.key("$archiver"), Value::string(m_tree.string(QStringLiteral("NSKeyedArchiver")))},
        {m_tree.key("$top"), Value::dictionary(topObjects)},
        {m_tree.key("$objects"), Value::array(m_tree.array(m_objects.data(), m_objects.size()))},
    };
    const std::uint32_t top = m_tree.newContainer();
    m_tree.setItems(top, entries, std::size(entries));

    // A binary list is checked before it is written; the XML form, read
    // within limits of its own, once it is made.
    QString refusal;
    // The callback sees the layout before any bytes are written; returning false stops the write,
    // and refusal keeps the reason. For XML the binary layout is not judged, because the XML text
    // is checked itself below.
    QByteArray result = m_tree.toBinary(Value::dictionary(top), [&](const PlistTree::Layout &layout) {
        refusal = format == KeyedArchiver::Format::Binary ? unreadable(layout) : QString();
        return refusal.isEmpty();
    });
    if (!refusal.isEmpty())
        return ArchiveError(ArchiveError::Code::TooLargeToRead, refusal);
    if (format == KeyedArchiver::Format::Xml && !result.isEmpty() && result.size() <= qsizetype(UINT32_MAX)) {
        // The XML form is rare (tests, exports): libplist reads the binary
        // form back and writes it as XML.
        plist_t tree = nullptr;
        plist_from_bin(result.constData(), std::uint32_t(result.size()), &tree);
        char *bytes = nullptr;
        std::uint32_t length = 0;
        if (tree)
            plist_to_xml(tree, &bytes, &length);
        // A libplist failure leaves bytes null and the result empty, which is reported below as
        // EncodingFailed.
        result = bytes ? QByteArray(bytes, static_cast<qsizetype>(length)) : QByteArray();
        plist_to_xml_free(bytes);
        plist_free(tree);
        // The reader takes an XML list within limits of its own.
        if (!result.isEmpty()) {
            // The XML text is checked as an XML list within the budget for its size and the list
            // depth limit. Either too many bytes or a bad shape refuses the archive, with the
            // shape problem added to the message.
            const PropertyListShape shape = checkXmlPropertyList(result, parseBudget(std::uint64_t(result.size())),
                                                                 m_limits.maxListDepth);
            if (!m_limits.admitsBytes(std::uint64_t(result.size())) || !shape.ok)
                return ArchiveError(ArchiveError::Code::TooLargeToRead,
                                    QStringLiteral("the XML property list would take %1 bytes%2")
                                        .arg(result.size())
                                        .arg(shape.ok ? QString() : QStringLiteral(": ") + shape.problem));
        }
    }
    if (result.isEmpty())
        return ArchiveError(ArchiveError::Code::EncodingFailed, QStringLiteral("the property list could not be written"));
    return result;
}

} // namespace tq::archive::detail
