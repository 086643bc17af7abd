#include "archive/BinaryPlistWriter.h"

#include <QHash>
#include <QString>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tq::archive {

namespace {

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

// One object of the output. Scalars keep their node; strings (including
// dictionary keys, which have no node of their own) keep their UTF-8 text;
// containers keep a run of object references in Flattened::refs.
struct Entry {
    plist_t node = nullptr;
    plist_type type = PLIST_NONE;
    std::uint32_t string = 0; // index into Flattened::strings
    std::size_t firstRef = 0;
    std::size_t refCount = 0; // dictionaries: keys, then as many values
};

struct Flattened {
    std::vector<Entry> objects;
    std::vector<std::uint64_t> refs;
    std::vector<QByteArray> strings;
    QHash<QByteArray, std::uint64_t> stringObjects;
};

std::uint64_t stringObject(Flattened &flat, QByteArray text)
{
    const auto found = flat.stringObjects.constFind(text);
    if (found != flat.stringObjects.constEnd())
        return found.value();
    const std::uint64_t index = flat.objects.size();
    Entry entry;
    entry.type = PLIST_STRING;
    entry.string = static_cast<std::uint32_t>(flat.strings.size());
    flat.objects.push_back(entry);
    flat.strings.push_back(text);
    flat.stringObjects.insert(std::move(text), index);
    return index;
}

// Adds the object for node and returns its index; containers are queued on
// pending so that their children are added later, without recursion.
bool addObject(Flattened &flat, plist_t node, std::vector<std::uint64_t> &pending, std::uint64_t &index)
{
    const plist_type type = plist_get_node_type(node);
    switch (type) {
    case PLIST_STRING:
    case PLIST_KEY: {
        std::uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        index = stringObject(flat, QByteArray(text ? text : "", static_cast<qsizetype>(text ? length : 0)));
        return true;
    }
    case PLIST_BOOLEAN:
    case PLIST_UINT:
    case PLIST_REAL:
    case PLIST_DATE:
    case PLIST_DATA:
    case PLIST_UID:
    case PLIST_ARRAY:
    case PLIST_DICT: {
        index = flat.objects.size();
        Entry entry;
        entry.node = node;
        entry.type = type;
        flat.objects.push_back(entry);
        if (type == PLIST_ARRAY || type == PLIST_DICT)
            pending.push_back(index);
        return true;
    }
    case PLIST_NONE:
        break;
    }
    return false;
}

bool expandContainer(Flattened &flat, std::uint64_t index, std::vector<std::uint64_t> &pending)
{
    const plist_t node = flat.objects[index].node;
    std::vector<std::uint64_t> refs;
    if (flat.objects[index].type == PLIST_ARRAY) {
        // The iterator walks the children in order; indexing would be
        // linear per item on arrays that have no index cache.
        refs.reserve(plist_array_get_size(node));
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        bool ok = iter != nullptr;
        while (ok) {
            plist_t item = nullptr;
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            std::uint64_t child = 0;
            ok = addObject(flat, item, pending, child);
            refs.push_back(child);
        }
        std::free(iter);
        if (!ok)
            return false;
    } else {
        std::vector<std::uint64_t> values;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        bool ok = iter != nullptr;
        while (ok) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!key || !value) {
                std::free(key);
                break;
            }
            refs.push_back(stringObject(flat, QByteArray(key)));
            std::free(key);
            std::uint64_t child = 0;
            ok = addObject(flat, value, pending, child);
            values.push_back(child);
        }
        std::free(iter);
        if (!ok)
            return false;
        refs.insert(refs.end(), values.begin(), values.end());
    }
    Entry &entry = flat.objects[index];
    entry.firstRef = flat.refs.size();
    entry.refCount = refs.size();
    flat.refs.insert(flat.refs.end(), refs.begin(), refs.end());
    return true;
}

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

void appendBigEndian(QByteArray &out, std::uint64_t value, int size)
{
    for (int shift = (size - 1) * 8; shift >= 0; shift -= 8)
        out.append(static_cast<char>((value >> shift) & 0xFFu));
}

// Integers are stored in 1, 2, 4 or 8 bytes. libplist keeps signed values as
// their unsigned bit pattern, so a negative number takes 8 bytes, which is
// also how readers expect it.
void appendInt(QByteArray &out, std::uint64_t value)
{
    const int size = bytesFor(value);
    out.append(static_cast<char>(kInt | std::countr_zero(static_cast<unsigned>(size))));
    appendBigEndian(out, value, size);
}

void appendMarker(QByteArray &out, std::uint8_t marker, std::uint64_t count)
{
    if (count < 15) {
        out.append(static_cast<char>(marker | count));
    } else {
        out.append(static_cast<char>(marker | 0x0F));
        appendInt(out, count);
    }
}

void appendDouble(QByteArray &out, std::uint8_t marker, double value)
{
    out.append(static_cast<char>(marker));
    appendBigEndian(out, std::bit_cast<std::uint64_t>(value), 8);
}

void appendString(QByteArray &out, const QByteArray &utf8)
{
    bool ascii = true;
    for (const char c : utf8) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    }
    if (ascii) {
        appendMarker(out, kAsciiString, static_cast<std::uint64_t>(utf8.size()));
        out.append(utf8);
        return;
    }
    const QString text = QString::fromUtf8(utf8);
    appendMarker(out, kUtf16String, static_cast<std::uint64_t>(text.size()));
    for (const QChar c : text)
        appendBigEndian(out, c.unicode(), 2);
}

void appendObject(QByteArray &out, const Flattened &flat, const Entry &entry, int refSize)
{
    switch (entry.type) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(entry.node, &value);
        out.append(static_cast<char>(value ? kTrue : kFalse));
        break;
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(entry.node, &value);
        appendInt(out, value);
        break;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(entry.node, &value);
        appendDouble(out, kReal | 3, value);
        break;
    }
    case PLIST_DATE: {
        // libplist keeps dates as seconds and microseconds since 2001-01-01,
        // the reference date of the binary format.
        std::int32_t seconds = 0;
        std::int32_t microseconds = 0;
        plist_get_date_val(entry.node, &seconds, &microseconds);
        appendDouble(out, kDate, static_cast<double>(seconds) + static_cast<double>(microseconds) / 1000000.0);
        break;
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(entry.node, &length);
        appendMarker(out, kData, bytes ? length : 0);
        if (bytes)
            out.append(bytes, static_cast<qsizetype>(length));
        break;
    }
    case PLIST_UID: {
        std::uint64_t value = 0;
        plist_get_uid_val(entry.node, &value);
        const int size = bytesFor(value);
        out.append(static_cast<char>(kUid | (size - 1)));
        appendBigEndian(out, value, size);
        break;
    }
    case PLIST_STRING:
    case PLIST_KEY:
        appendString(out, flat.strings[entry.string]);
        break;
    case PLIST_ARRAY:
    case PLIST_DICT: {
        const bool dict = entry.type == PLIST_DICT;
        appendMarker(out, dict ? kDict : kArray, dict ? entry.refCount / 2 : entry.refCount);
        for (std::size_t i = 0; i < entry.refCount; ++i)
            appendBigEndian(out, flat.refs[entry.firstRef + i], refSize);
        break;
    }
    case PLIST_NONE:
        break;
    }
}

} // namespace

QByteArray writeBinaryPlist(plist_t root)
{
    if (!root)
        return {};

    Flattened flat;
    std::vector<std::uint64_t> pending;
    std::uint64_t rootIndex = 0;
    if (!addObject(flat, root, pending, rootIndex))
        return {};
    while (!pending.empty()) {
        const std::uint64_t index = pending.back();
        pending.pop_back();
        if (!expandContainer(flat, index, pending))
            return {};
    }

    const std::uint64_t count = flat.objects.size();
    const int refSize = bytesFor(count);

    QByteArray out;
    out.reserve(static_cast<qsizetype>(count * 12 + 64));
    out.append("bplist00", 8);
    std::vector<std::uint64_t> offsets;
    offsets.reserve(count);
    for (const Entry &entry : flat.objects) {
        offsets.push_back(static_cast<std::uint64_t>(out.size()));
        appendObject(out, flat, entry, refSize);
    }

    const std::uint64_t offsetTable = static_cast<std::uint64_t>(out.size());
    const int offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
    for (const std::uint64_t offset : offsets)
        appendBigEndian(out, offset, offsetSize);

    // The 32-byte trailer: 5 unused bytes, the sort version, the sizes of
    // offsets and references, the object count, the top object, the offset
    // table's position.
    out.append(5, '\0');
    out.append('\0');
    out.append(static_cast<char>(offsetSize));
    out.append(static_cast<char>(refSize));
    appendBigEndian(out, count, 8);
    appendBigEndian(out, rootIndex, 8);
    appendBigEndian(out, offsetTable, 8);
    return out;
}

} // namespace tq::archive
