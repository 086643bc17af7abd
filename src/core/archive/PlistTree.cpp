/*
 * Builds a compact property-list tree and serializes it as one binary property list. Strings are
 * interned through an open-addressing table that keeps each string's hash, so the table can be
 * rebuilt when it grows; literal dictionary keys are cached first by their address. Container
 * items are copied into chunks that never move, so Container records keep plain pointers into
 * them. toBinary makes three passes. It numbers every object and notes each expanded container's
 * first item number, then computes exact sizes and the reader's expanded shape for the optional
 * check, then writes the objects, the offset table and the trailer into one buffer by replaying
 * that numbering.
 */
#include "archive/PlistTree.h"

#include "archive/LargeBlockAllocator.h"
#include "platform/ProcessMemory.h"

#include <QHashFunctions>
#include <QtEndian>

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

namespace tq::archive::detail {

namespace {

// Object type markers of the format; the low nibble holds a count, or for integers the log2 of the
// byte width.
enum Marker : std::uint8_t {
    kFalse = 0x08,
    kTrue = 0x09,
    kInt = 0x10,
    kReal = 0x20,
    kDate = 0x33,
    kData = 0x40,
    kAsciiString = 0x50,
    kUtf16String = 0x60,
    kUid = 0x80,
    kArray = 0xA0,
    kDict = 0xD0,
};

// Must be a power of two, since slotOf masks with kKeySlots - 1.
constexpr std::size_t kKeySlots = 256;
// Two megabytes: one huge page.
constexpr std::size_t kChunkItems = (std::size_t(2) << 20) / sizeof(PlistTree::Entry);
// Marks strings and containers not yet numbered; the object count must stay below it so that every
// number fits in 32 bits.
constexpr std::uint32_t kUnassigned = std::numeric_limits<std::uint32_t>::max();

// The smallest of the widths 1, 2, 4 and 8 bytes that holds value; for example, 300 needs 2 and
// 70000 needs 4.
int bytesFor(std::uint64_t value)
{
    if (value <= 0xFFu)
        return 1;
    if (value <= 0xFFFFu)
        return 2;
    if (value <= 0xFFFFFFFFu)
        return 4;
    return 8;
}

// The size of a marker with its count: counts from 15 on follow as an
// integer object.
std::uint64_t markerSize(std::uint64_t count)
{
    // For example, a count of 20 takes 3 bytes: the marker, an integer marker and one byte.
    return count < 15 ? 1 : 2 + std::uint64_t(bytesFor(count));
}

// Writes the low size bytes of value, most significant first; any size other than 1, 2 or 4 writes
// 8. Returns the position after them.
Q_ALWAYS_INLINE char *putBigEndian(char *out, std::uint64_t value, int size)
{
    switch (size) {
    case 1:
        *out = static_cast<char>(value);
        break;
    case 2:
        qToBigEndian(static_cast<quint16>(value), out);
        break;
    case 4:
        qToBigEndian(static_cast<quint32>(value), out);
        break;
    default:
        qToBigEndian(static_cast<quint64>(value), out);
        break;
    }
    return out + size;
}

char *putInt(char *out, std::uint64_t value)
{
    const int size = bytesFor(value);
    *out++ = static_cast<char>(kInt | std::countr_zero(static_cast<unsigned>(size)));
    return putBigEndian(out, value, size);
}

char *putMarker(char *out, std::uint8_t marker, std::uint64_t count)
{
    // Counts up to 14 fit in the marker's nibble; 300 becomes marker | 0x0F, then an integer
    // marker and 2 bytes.
    if (count < 15) {
        *out++ = static_cast<char>(marker | count);
        return out;
    }
    *out++ = static_cast<char>(marker | 0x0F);
    return putInt(out, count);
}

bool isAscii(const QString &text)
{
    const ushort *units = text.utf16();
    // ORs all code units together: the result stays below 0x80 only if every unit does. An empty
    // text counts as ASCII.
    ushort any = 0;
    for (qsizetype i = 0, n = text.size(); i < n; ++i)
        any |= units[i];
    return any < 0x80;
}

std::size_t slotOf(const char *address)
{
    const auto bits = reinterpret_cast<std::uintptr_t>(address);
    // Mixes two shifted copies of the address and masks to one of the 256 slots; two keys that
    // land on one slot simply evict each other in key().
    return ((bits >> 3) ^ (bits >> 11)) & (kKeySlots - 1);
}

} // namespace

PlistTree::Value PlistTree::Value::real(double value)
{
    // Keeps the double's bit pattern, which toBinary writes as 8 big-endian bytes.
    return {Kind::Real, std::bit_cast<std::uint64_t>(value)};
}

PlistTree::Value PlistTree::Value::date(double seconds)
{
    return {Kind::Date, std::bit_cast<std::uint64_t>(seconds)};
}

// The key cache starts with null addresses. The string table starts empty and is first sized by
// string().
PlistTree::PlistTree() : m_keySlots(kKeySlots), m_keyTexts(kKeySlots)
{
}

std::size_t PlistTree::hashOf(const QString &text)
{
    // The hash is stored per id and reused to place ids again when the table grows, so any hash
    // passed to string() must come from here.
    return qHash(QStringView(text), QHashSeed::globalSeed());
}

std::int64_t PlistTree::findString(const QString &text, std::size_t hash) const
{
    // No string has been interned yet.
    if (m_slots.empty())
        return -1;
    // The table size is always a power of two (bit_ceil in string()), so the mask wraps probes.
    const std::size_t mask = m_slots.size() - 1;
    // Linear probing; it ends because the table is kept at most half full, so a free slot always
    // exists.
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
        const std::uint32_t entry = m_slots[slot];
        if (entry == 0)
            return -1;
        // Slots hold id + 1, so 0 means free. Comparing hashes first avoids most text comparisons.
        if (m_hashes[entry - 1] == hash && m_strings[entry - 1] == text)
            return std::int64_t(entry - 1);
    }
}

std::uint32_t PlistTree::string(const QString &text, std::size_t hash)
{
    if (const std::int64_t found = findString(text, hash); found >= 0)
        return std::uint32_t(found);
    // Ids are positions in m_strings; m_ascii and m_hashes are filled in step so that they share
    // the index.
    const auto id = static_cast<std::uint32_t>(m_strings.size());
    m_strings.push_back(text);
    m_ascii.push_back(isAscii(text) ? 1 : 0);
    m_hashes.push_back(hash);
    // At most half full; growing places the ids again by their kept hashes.
    if (2 * m_strings.size() > m_slots.size()) {
        // For example, the first string sizes the table to 64 slots; the 33rd makes 66 > 64 and
        // the table grows to bit_ceil(132) = 256.
        m_slots.assign(std::bit_ceil(std::max<std::size_t>(64, 4 * m_strings.size())), 0);
        const std::size_t mask = m_slots.size() - 1;
        // Places every earlier id; the new one is placed below in the same way whether or not the
        // table grew.
        for (std::uint32_t i = 0; i < id; ++i) {
            std::size_t slot = m_hashes[i] & mask;
            while (m_slots[slot] != 0)
                slot = (slot + 1) & mask;
            m_slots[slot] = i + 1;
        }
    }
    const std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    while (m_slots[slot] != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = id + 1;
    return id;
}

std::uint32_t PlistTree::key(const char *utf8)
{
    // Keys are nearly always literals: the same address with the same text
    // is the same key. The text is compared too, since an address may be
    // reused for another key.
    const std::size_t slot = slotOf(utf8);
    // Direct-mapped: one cached key per slot, and a miss overwrites it.
    KeySlot &cached = m_keySlots[slot];
    // Compares against the stored copy of the text, since the address may now hold other text.
    if (cached.address == utf8 && std::strcmp(m_keyTexts[slot].constData(), utf8) == 0)
        return cached.id;
    // A miss goes through the full interning, so equal text at another address still yields the
    // same id.
    const std::uint32_t id = string(QString::fromUtf8(utf8));
    cached = KeySlot{utf8, id};
    // The copy keeps the text as it was when cached, for the comparison above.
    m_keyTexts[slot] = QByteArray(utf8);
    return id;
}

std::uint32_t PlistTree::data(const QByteArray &bytes)
{
    const auto id = static_cast<std::uint32_t>(m_blobs.size());
    // An offset of -1 marks a shared block; shared then indexes m_sharedBlobs. Both overloads
    // number from the same m_blobs.
    m_blobs.push_back(Blob{-1, bytes.size(), static_cast<std::uint32_t>(m_sharedBlobs.size())});
    m_sharedBlobs.push_back(bytes);
    return id;
}

std::uint32_t PlistTree::data(const char *bytes, qsizetype size)
{
    const auto id = static_cast<std::uint32_t>(m_blobs.size());
    // Stores an offset rather than a pointer, so m_bytes may reallocate as it grows.
    m_blobs.push_back(Blob{m_bytes.size(), size, 0});
    m_bytes.append(bytes, size);
    return id;
}

std::uint32_t PlistTree::newContainer()
{
    const auto id = static_cast<std::uint32_t>(m_containers.size());
    // The container is empty (null items, count 0) until setItems fills it.
    m_containers.push_back(Container{});
    return id;
}

void PlistTree::FreeBlock::operator()(Entry *block) const
{
    // Chunks come from allocateBlock and so go back through releaseBlock.
    releaseBlock(block);
}

PlistTree::Entry *PlistTree::allocate(std::size_t count)
{
    // A request of more than kChunkItems / 8 (16384 items) gets a block of its own and leaves the
    // current chunk as it is.
    if (count > kChunkItems / 8) {
        m_chunks.emplace_back(static_cast<Entry *>(allocateBlock(count * sizeof(Entry))));
        return m_chunks.back().get();
    }
    // The current chunk's remainder is abandoned and a fresh chunk started.
    if (count > m_chunkFree) {
        m_chunks.emplace_back(static_cast<Entry *>(allocateBlock(kChunkItems * sizeof(Entry))));
        m_chunkNext = m_chunks.back().get();
        m_chunkFree = kChunkItems;
    }
    // Bump allocation inside the current chunk; earlier rooms never move.
    Entry *room = m_chunkNext;
    m_chunkNext += count;
    m_chunkFree -= count;
    return room;
}

void PlistTree::setItems(std::uint32_t container, const Entry *items, std::size_t count)
{
    // The items are copied, so the caller may reuse its buffer. A second call for one container
    // takes new room, and the old room stays until the tree is destroyed.
    Entry *room = allocate(count);
    std::copy(items, items + count, room);
    m_containers[container] = Container{room, static_cast<std::uint32_t>(count)};
}

std::uint32_t PlistTree::array(const Value *items, std::size_t count)
{
    const std::uint32_t id = newContainer();
    Entry *room = allocate(count);
    // Array items carry key 0, which only dictionaries read.
    for (std::size_t i = 0; i < count; ++i)
        room[i] = Entry(0, items[i]);
    m_containers[id] = Container{room, static_cast<std::uint32_t>(count)};
    return id;
}

QByteArray PlistTree::toBinary(Value root, const Check &check) const
{
    // 1. Number the objects: strings once each, every other value where it
    //    occurs. Containers are numbered when met and their items when they
    //    are taken off the pending stack, which gives the same order as
    //    walking a libplist tree with writeBinaryPlist. The items of one
    //    container take consecutive numbers (an item that is a string met
    //    before takes none), so the first number of each container and the
    //    order of the containers are all that is kept: writing replays the
    //    numbering from them.
    LargeVector<std::uint32_t> stringObjects(m_strings.size(), kUnassigned);
    // The number of each container's first item, or kUnassigned while the container has not been
    // expanded.
    LargeVector<std::uint32_t> firstItem(m_containers.size(), kUnassigned);
    // A LIFO stack: the container pushed last is expanded first.
    LargeVector<Value> pending;
    struct Expanded {
        std::uint32_t container;
        bool dictionary;
    };
    // Containers in the order their items were numbered; writing walks this list to replay the
    // numbers.
    LargeVector<Expanded> expanded;
    std::uint64_t count = 0;
    std::uint64_t fixedBytes = 0; // everything but the references of containers
    // References held by containers; a dictionary counts one for each key and one for each value.
    std::uint64_t refCount = 0;
    // The object numbered last is also written last; its size gives the largest offset.
    Value last = root;
    // The tree a reader expands: every reference is a node (the references
    // are refCount, plus the root), every value but a key costs its heap,
    // and the items of a container lie one below it. Pending containers
    // come in runs of one depth: those a container's items pushed.
    std::uint64_t heap = 0;
    // The root alone counts as depth 1.
    int deepest = 1;
    bool shared = false;
    struct Run {
        std::size_t start;
        int depth;
    };
    // The root's run starts at stack index 0 at depth 1.
    std::vector<Run> runs{{0, 1}};

    auto itemCount = [&](const Value &container) -> std::uint64_t {
        const std::uint64_t n = m_containers[container.bits].count;
        // For example, a dictionary of 3 pairs holds 6 references.
        return container.kind == Kind::Dictionary ? 2 * n : n;
    };
    auto fixedSize = [&](const Value &value) -> std::uint64_t {
        // Everything but a container's references, which need refSize and are added by sizeOf. For
        // example, ASCII "hello" takes 1 + 5 bytes, and a 20-unit non-ASCII string takes 3 + 40.
        switch (value.kind) {
        case Kind::Boolean:
            return 1;
        case Kind::Integer:
        case Kind::Uid:
            // For example, a Uid of 300 takes a marker and 2 bytes.
            return 1 + std::uint64_t(bytesFor(value.bits));
        case Kind::Real:
        case Kind::Date:
            // A marker and an 8-byte double.
            return 9;
        case Kind::String: {
            const auto length = std::uint64_t(m_strings[value.bits].size());
            return markerSize(length) + (m_ascii[value.bits] ? length : 2 * length);
        }
        case Kind::Data: {
            const auto size = std::uint64_t(m_blobs[value.bits].size);
            return markerSize(size) + size;
        }
        case Kind::Array:
        case Kind::Dictionary:
            return markerSize(m_containers[value.bits].count);
        }
        return 0;
    };
    auto heapOf = [&](const Value &value) -> std::uint64_t {
        // Costs as BinaryPlistReader counts them, so that the layout matches what open() would add
        // up.
        switch (value.kind) {
        case Kind::String:
            return BinaryPlistReader::stringBytes(std::uint64_t(m_strings[value.bits].size()));
        case Kind::Data:
            return BinaryPlistReader::dataBytes(std::uint64_t(m_blobs[value.bits].size));
        case Kind::Array:
        case Kind::Dictionary:
            return BinaryPlistReader::containerBytes();
        default:
            return BinaryPlistReader::kValueBytes;
        }
    };
    auto number = [&](const Value &value) {
        // A string takes a number only at its first occurrence; every other value takes one
        // wherever it occurs. Containers are pushed for expansion and their references counted.
        if (value.kind == Kind::String) {
            std::uint32_t &index = stringObjects[value.bits];
            if (index != kUnassigned)
                return;
            index = static_cast<std::uint32_t>(count);
        } else if (value.kind == Kind::Array || value.kind == Kind::Dictionary) {
            pending.push_back(value);
            refCount += itemCount(value);
        }
        ++count;
        fixedBytes += fixedSize(value);
        // Every call that takes a number updates last, so it ends as the highest-numbered object.
        last = value;
    };

    number(root);
    // The root's heap is added here and each item's at the loop below; keys add none.
    heap += heapOf(root);
    // Stopping at kUnassigned keeps every number within 32 bits.
    while (!pending.empty() && count < kUnassigned) {
        const Value container = pending.back();
        pending.pop_back();
        // Drops runs whose containers have all been taken off the stack. For example, a root with
        // two arrays a and b pushes a run {0, 2}; popping b leaves one container on the stack and
        // the run still applies, so b is at depth 2.
        while (runs.back().start > pending.size())
            runs.pop_back();
        const int depth = runs.back().depth;
        // A container is expanded once, even if it were referred to twice.
        if (firstItem[container.bits] != kUnassigned) {
            shared = true;
            continue;
        }
        // Its first item takes the next number to be given.
        firstItem[container.bits] = static_cast<std::uint32_t>(count);
        expanded.push_back(Expanded{static_cast<std::uint32_t>(container.bits), container.kind == Kind::Dictionary});
        const Container &range = m_containers[container.bits];
        const Entry *items = range.items;
        // Empty containers add no level.
        if (range.count > 0) {
            deepest = std::max(deepest, depth + 1);
            // Whatever the items push from here on lies one level deeper.
            runs.push_back(Run{pending.size(), depth + 1});
        }
        for (std::uint32_t i = 0; i < range.count; ++i) {
            if (container.kind == Kind::Dictionary)
                number(Value::string(items[i].key));
            const Value item = items[i].value();
            heap += heapOf(item);
            number(item);
        }
    }
    // Too many objects for 32-bit numbers: the result is empty.
    if (count >= kUnassigned)
        return {};

    // 2. Sizes, so that the output is allocated once.
    const int refSize = bytesFor(count);
    auto sizeOf = [&](const Value &value) {
        const bool container = value.kind == Kind::Array || value.kind == Kind::Dictionary;
        return fixedSize(value) + (container ? itemCount(value) * std::uint64_t(refSize) : 0);
    };
    // The 8-byte header, then all objects with their references.
    const std::uint64_t offsetTable = 8 + fixedBytes + refCount * std::uint64_t(refSize);
    // The largest offset is where the last object starts. For example, objects ending at 70000
    // with a last object of 10 bytes give 69990, which needs 4 bytes.
    const int offsetSize = bytesFor(offsetTable - sizeOf(last));
    // The offset table has one entry per object, followed by the 32-byte trailer.
    const std::uint64_t total = offsetTable + count * std::uint64_t(offsetSize) + 32;
    if (total > std::uint64_t(std::numeric_limits<qsizetype>::max() / 2))
        return {};
    if (check) {
        // Nodes are every reference plus the root; bytes add the reader's fixed kReadBytes to the
        // heap.
        const Layout layout{total, count, {1 + refCount, heap + BinaryPlistReader::kReadBytes, deepest}};
        // A shared tree is refused only when a check is given.
        if (shared || !check(layout))
            return {};
    }

    // 3. The objects in the order of their numbers, the offset table and the
    //    32-byte trailer: 5 unused bytes, the sort version, the sizes of
    //    offsets and references, the object count, the top object, the
    //    offset table's position.
    QByteArray result(static_cast<qsizetype>(total), Qt::Uninitialized);
    char *const begin = result.data();
    ProcessMemory::adviseHugePages(begin, std::size_t(total));
    // The magic header that the format opens with.
    std::memcpy(begin, "bplist00", 8);
    char *out = begin + 8;
    // Offsets are written alongside the objects, starting at the table's position.
    char *offsets = begin + offsetTable;

    // Works on a local copy of the position: a store through a char pointer
    // could otherwise change any captured pointer, which keeps the compiler
    // from holding them in registers.
    auto write = [&](const Value &value) {
        // write is called in number order, so each offset lands in its object's slot of the table.
        offsets = putBigEndian(offsets, std::uint64_t(out - begin), offsetSize);
        char *p = out;
        switch (value.kind) {
        case Kind::Boolean:
            *p++ = static_cast<char>(value.bits ? kTrue : kFalse);
            break;
        case Kind::Integer:
            p = putInt(p, value.bits);
            break;
        case Kind::Uid: {
            const int size = bytesFor(value.bits);
            *p++ = static_cast<char>(kUid | (size - 1));
            p = putBigEndian(p, value.bits, size);
            break;
        }
        case Kind::Real:
            *p++ = static_cast<char>(kReal | 3);
            p = putBigEndian(p, value.bits, 8);
            break;
        case Kind::Date:
            *p++ = static_cast<char>(kDate);
            p = putBigEndian(p, value.bits, 8);
            break;
        case Kind::String: {
            const QString &text = m_strings[value.bits];
            const ushort *units = text.utf16();
            const qsizetype length = text.size();
            if (m_ascii[value.bits]) {
                p = putMarker(p, kAsciiString, std::uint64_t(length));
                for (qsizetype i = 0; i < length; ++i)
                    p[i] = static_cast<char>(units[i]);
                p += length;
            } else {
                p = putMarker(p, kUtf16String, std::uint64_t(length));
                // UTF-16 units converted to big endian; the marker's count is in units, not bytes.
                qToBigEndian<quint16>(units, length, p);
                p += 2 * length;
            }
            break;
        }
        case Kind::Data: {
            const Blob &blob = m_blobs[value.bits];
            const char *bytes = blob.offset < 0 ? m_sharedBlobs[blob.shared].constData()
                                                : m_bytes.constData() + blob.offset;
            p = putMarker(p, kData, std::uint64_t(blob.size));
            if (blob.size > 0)
                std::memcpy(p, bytes, std::size_t(blob.size));
            p += blob.size;
            break;
        }
        case Kind::Array:
        case Kind::Dictionary: {
            // The numbers of the items, replayed from the container's first.
            const Container &range = m_containers[value.bits];
            const Entry *items = range.items;
            const bool dict = value.kind == Kind::Dictionary;
            p = putMarker(p, dict ? kDict : kArray, range.count);
            // Replays numbering from the container's first number.
            std::uint32_t next = firstItem[value.bits];
            // A string whose number equals next is met here first and advances next; a string met
            // before keeps its older number. Anything else takes next. For example, with a first
            // number of 10 and items "a" (number 3), an integer and a new "b": 3, 10, 11.
            auto numberOf = [&](const Value &item) {
                if (item.kind == Kind::String) {
                    const std::uint32_t index = stringObjects[item.bits];
                    if (index == next)
                        ++next;
                    return index;
                }
                return next++;
            };
            char *keys = p;
            // A dictionary holds all its key references, then all its value references.
            char *values = dict ? p + std::size_t(range.count) * std::size_t(refSize) : p;
            for (std::uint32_t i = 0; i < range.count; ++i) {
                if (dict)
                    keys = putBigEndian(keys, numberOf(Value::string(items[i].key)), refSize);
                values = putBigEndian(values, numberOf(items[i].value()), refSize);
            }
            // For arrays the keys pointer is unused, and values already ends the object.
            p = values;
            break;
        }
        }
        out = p;
    };

    // Each item whose number is the next one is written where it is met.
    write(root);
    // Mirrors the numbering, which resumed at 1 after the root.
    std::uint32_t next = 1;
    auto writeIfNew = [&](const Value &item) {
        // A string is written only where it took its number; any other item is written at each
        // occurrence, as each occurrence took a number.
        if (item.kind == Kind::String) {
            if (stringObjects[item.bits] != next)
                return;
        }
        write(item);
        ++next;
    };
    for (const Expanded &container : expanded) {
        const Container &range = m_containers[container.container];
        const Entry *items = range.items;
        for (std::uint32_t i = 0; i < range.count; ++i) {
            if (container.dictionary)
                writeIfNew(Value::string(items[i].key));
            writeIfNew(items[i].value());
        }
    }
    // The replay must use every number and end exactly at the offset table.
    Q_ASSERT(next == count && out == begin + offsetTable);

    char *trailer = begin + total - 32;
    // Bytes 0 to 5 stay zero: the unused bytes and the sort version.
    std::memset(trailer, 0, 6);
    trailer[6] = static_cast<char>(offsetSize);
    trailer[7] = static_cast<char>(refSize);
    putBigEndian(trailer + 8, count, 8);
    // The top object is always the root, number 0.
    putBigEndian(trailer + 16, 0, 8);
    putBigEndian(trailer + 24, offsetTable, 8);
    return result;
}

} // namespace tq::archive::detail
