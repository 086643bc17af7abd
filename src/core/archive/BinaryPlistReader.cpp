/*
 * Reads a binary property list in place: open() checks the "bplist00" header and the 32-byte
 * trailer, then walks every object reachable from the top one without recursion, estimating the
 * nodes, heap bytes and depth a libplist parse would need, and refuses a list that exceeds the
 * given Limits or holds an object libplist would not read. open() keeps only a pointer to the
 * bytes, not a copy. On success it stores each reached object's offset in m_offsets with the top
 * object and count, and the accessors read values straight from the bytes through them. fail()
 * records the problem and drops offsets and count, so a refused list leaves nothing readable.
 */
#include "archive/BinaryPlistReader.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace tq::archive::detail {

namespace {

// The trailer lies at the very end: offset size at byte 6, reference size at 7, object count at 8,
// top object at 16 and offset-table position at 24, each of the last three as 8 big-endian bytes.
constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;
// Heap figures of the size estimate: per node, per allocated block, and a fixed cost for the parse
// as a whole.
constexpr std::uint64_t kNodeBytes = BinaryPlistReader::kValueBytes;
constexpr std::uint64_t kBlockBytes = BinaryPlistReader::kBlockBytes;
constexpr std::uint64_t kParseBytes = BinaryPlistReader::kReadBytes;

// The high nibble of an object's marker byte; the low nibble holds a size exponent or a count
// (0xF: the count follows as an integer object).
enum Kind : unsigned {
    kSimple = 0x0, // false, true
    kInt = 0x1,
    kReal = 0x2,
    kDate = 0x3,
    kData = 0x4,
    kAscii = 0x5,
    kUtf16 = 0x6,
    kUnused7 = 0x7,
    kUid = 0x8,
    kArray = 0xA,
    kOrderedSet = 0xB,
    kSet = 0xC,
    kDict = 0xD,
};

// Example: a = UINT64_MAX - 1, b = 5 gives UINT64_MAX rather than wrapping to 3.
std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

bool isSurrogate(char16_t unit)
{
    return unit >= 0xD800 && unit <= 0xDFFF;
}

// UTF-16 text with unpaired surrogates: a lead surrogate waits for the next
// trail surrogate (text in between is kept), a second lead drops both, a
// trail without a lead is dropped.
QString decodeUtf16Slowly(const unsigned char *bytes, std::uint64_t units)
{
    QString text;
    text.reserve(qsizetype(units));
    bool leadPending = false;
    char32_t pending = 0;
    for (std::uint64_t i = 0; i < units; ++i) {
        // Units are big-endian, high byte first.
        const char16_t unit = char16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            // Toggling means a third lead after two dropped ones starts a new pending pair.
            leadPending = !leadPending;
            // Example: lead 0xD83D gives 0x10000 + (0x3D << 10) = 0x1F400; trail 0xDE00 then
            // yields 0x1F600. Text met between lead and trail is appended before the pair.
            pending = 0x10000 + (char32_t(unit & 0x3FF) << 10);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (leadPending) {
                leadPending = false;
                const char32_t codePoint = pending | (unit & 0x3FF);
                text.append(QChar::highSurrogate(codePoint));
                text.append(QChar::lowSurrogate(codePoint));
            }
        } else {
            text.append(QChar(unit));
        }
    }
    return text;
}

} // namespace

// What the size estimate and the walk need of one object: where the
// references of a container start and how many there are (keys and values
// of a dictionary), and the heap its own libplist node takes.
struct BinaryPlistReader::Children {
    std::uint64_t start = 0;
    std::uint64_t count = 0;
    std::uint64_t ownBytes = 0;
    bool dictionary = false;
};

// Each reached object takes at least one node's bytes, so the budget left after the fixed parse
// cost bounds how many can be reached; example: maxBytes = kParseBytes + 10 * kNodeBytes gives 10
// when maxNodes is at least 10, and a budget below kParseBytes gives 0.
std::uint64_t BinaryPlistReader::Limits::maxReached() const
{
    return std::min(maxNodes, maxBytes < kParseBytes ? 0 : (maxBytes - kParseBytes) / kNodeBytes);
}

// True only when the object count is below kNoObject and within maxReached, and the shape's depth,
// nodes and bytes are all within their limits.
bool BinaryPlistReader::Limits::admits(const Shape &shape, std::uint64_t objects) const
{
    return objects < kNoObject && objects <= maxReached() && shape.depth <= depthCap() && shape.nodes <= maxNodes
           && shape.bytes <= maxBytes;
}

BinaryPlistReader::BinaryPlistReader() = default;
BinaryPlistReader::~BinaryPlistReader() = default;

// Returns false so callers can write `return fail(...)`; `limit` tells a refusal for size apart
// from one for malformed bytes.
bool BinaryPlistReader::fail(const QString &problem, bool limit)
{
    m_problem = problem;
    m_limitExceeded = limit;
    m_offsets.reset();
    m_count = 0;
    return false;
}

// Indexed by the marker's high nibble: both string kinds map to String, sets (0xC) to Array, while
// ordered sets (0xB) and 0x7 are Invalid.
const BinaryPlistReader::Type BinaryPlistReader::kTypes[16] = {
    Type::Boolean, Type::Integer, Type::Real, Type::Date, Type::Data, Type::String, Type::String, Type::Invalid,
    Type::Uid, Type::Invalid, Type::Array, Type::Invalid, Type::Array, Type::Dictionary, Type::Invalid, Type::Invalid,
};

// The object at `index` as the size estimate sees it (false: a broken
// offset or container the list is refused for at once), and whether libplist
// would read it (valid; a list with an invalid object is refused once the
// walk has shown it is within the limits).
bool BinaryPlistReader::inspect(std::uint64_t index, Children &out, bool &valid) const
{
    // `index` must be below the trailer's object count; the offset read from the table must point
    // between the header and the table.
    out = {};
    valid = false;
    const std::uint64_t offset = number(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
    if (offset < kHeaderSize || offset >= m_tableOffset)
        return false;
    const std::uint64_t end = m_tableOffset; // every object ends before the offset table
    const unsigned char marker = m_bytes[offset];
    const unsigned kind = marker >> 4;
    const unsigned low = marker & 0x0F;
    // Every object costs at least one node; payloads and containers add their blocks below.
    out.ownBytes = kNodeBytes;
    const bool container = kind == kArray || kind == kOrderedSet || kind == kSet || kind == kDict;
    const bool payload = kind == kData || kind == kAscii || kind == kUtf16 || kind == kUnused7;

    // Compares by subtraction so that from + length cannot overflow.
    auto fits = [&](std::uint64_t from, std::uint64_t length) { return from <= end && length <= end - from; };
    std::uint64_t position = offset + 1;
    switch (kind) {
    case kSimple:
        // Only markers 0x08 (false) and 0x09 (true) are read; null and fill bytes are invalid.
        valid = low == 0x8 || low == 0x9;
        return true;
    case kInt:
        // Integers of 1, 2, 4, 8 or 16 bytes (exponent 0 to 4).
        valid = low <= 4 && fits(position, std::uint64_t(1) << low);
        return true;
    case kReal:
        valid = (low == 2 || low == 3) && fits(position, std::uint64_t(1) << low);
        return true;
    case kDate:
        valid = low == 3 && fits(position, 8);
        return true;
    case kUid:
        // libplist refuses UIDs beyond 32 bits.
        valid = fits(position, low + 1) && number(m_bytes + position, low + 1) <= 0xFFFFFFFFu;
        return true;
    default:
        break;
    }
    // An unknown kind is not refused here: valid stays false and the walk refuses the list only
    // after the limits have been checked.
    if (!container && !payload)
        return true; // no kind libplist reads: invalid

    std::uint64_t count = low;
    bool countValid = true;
    bool wideCount = false;
    // If the count's integer object is missing or cut off, a payload is merely invalid, but a
    // container is refused at once because its references cannot be located.
    if (count == 0x0F) {
        if (position >= m_tableOffset)
            return !container;
        const unsigned char intMarker = m_bytes[position];
        if ((intMarker >> 4) != kInt)
            return !container;
        const std::uint64_t size = std::uint64_t(1) << (intMarker & 0x0F);
        if (!fits(position + 1, size))
            return !container;
        count = number(m_bytes + position + 1, std::size_t(size));
        position += 1 + size;
        // Exponent 4 or more: a 16-byte or larger length.
        wideCount = (intMarker & 0x0F) > 3;
    }
    if (wideCount && payload) {
        // libplist takes the low 64 bits of such a length; the estimate
        // has no better figure than the node.
        countValid = kind != kUnused7;
    } else if (payload) {
        // Data counts one byte per element and strings two, with the count clamped to the file
        // size so a huge claimed length cannot blow up the estimate.
        out.ownBytes += (kind == kData ? 1 : 2) * std::min<std::uint64_t>(count, m_size) + kBlockBytes;
    }
    if (payload) {
        if (!countValid || kind == kUnused7)
            return true;
        // An empty UTF-16 string is invalid, as is one whose byte length would overflow.
        if (kind == kUtf16)
            valid = count > 0 && count <= UINT64_MAX / 2 && fits(position, 2 * count);
        else
            valid = fits(position, count);
        return true;
    }
    out.ownBytes += kBlockBytes;
    out.dictionary = kind == kDict;
    // A dictionary holds count key references followed by count value references.
    const std::uint64_t refs = kind == kDict ? count * 2 : count;
    // count > m_size also catches a doubled count that would wrap; references that cannot fit in
    // the bytes left make the container broken.
    if (count > m_size || refs > (m_size - position) / m_refSize)
        return false;
    out.start = position;
    out.count = refs;
    // Ordered sets are walked for the estimate but marked invalid.
    valid = kind != kOrderedSet && fits(position, refs * m_refSize);
    return true;
}

bool BinaryPlistReader::open(QByteArrayView data)
{
    return open(data, Limits());
}

bool BinaryPlistReader::open(QByteArrayView data, const Limits &limits)
{
    // State is reset before any check so a refused open leaves no figures from an earlier list.
    m_bytes = reinterpret_cast<const unsigned char *>(data.data());
    m_size = static_cast<std::size_t>(data.size());
    m_offsets.reset();
    m_problem.clear();
    m_limitExceeded = false;
    m_shape = {};
    m_top = kNoObject;
    m_count = 0;

    if (m_size < kHeaderSize + kTrailerSize)
        return fail(QStringLiteral("binary property list too short"));
    if (std::memcmp(m_bytes, "bplist00", kHeaderSize) != 0)
        return fail(QStringLiteral("no binary property list"));
    const unsigned char *trailer = m_bytes + m_size - kTrailerSize;
    m_offsetSize = trailer[6];
    m_refSize = trailer[7];
    const std::uint64_t count = bigEndian(trailer + 8, 8);
    const std::uint64_t top = bigEndian(trailer + 16, 8);
    m_tableOffset = bigEndian(trailer + 24, 8);
    if (m_offsetSize < 1 || m_refSize < 1)
        return fail(QStringLiteral("binary property list with bad integer sizes"));
    const std::size_t end = m_size - kTrailerSize;
    // Each object needs at least one byte before the trailer, which bounds the count cheaply.
    if (count == 0 || count > end || top >= count)
        return fail(QStringLiteral("binary property list with bad object count"));
    // The division keeps count * m_offsetSize from overflowing.
    if (m_tableOffset < kHeaderSize || m_tableOffset > end || (end - m_tableOffset) / m_offsetSize < count)
        return fail(QStringLiteral("binary property list with bad offset table"));
    // Offsets and node counts are kept in 32 bits, so larger lists are refused as a limit.
    if (count >= kNoObject || m_size > 0xFFFFFFFFu)
        return fail(QStringLiteral("binary property list of 4 GiB or more"), true);

    // Post-order walk without recursion: nodes(i) = 1 + nodes of all
    // children, bytes(i) = own bytes + bytes of all children (both
    // saturating), depth(i) = 1 + deepest child. depth 0 marks an object
    // not yet reached, kOnPath one whose children are being walked.
    constexpr unsigned char kOnPath = 0xFF;
    // Node counts saturate at maxNodes + 1: enough to show a list is over the limit while staying
    // within 32 bits.
    const std::uint32_t nodeCap = std::uint32_t(std::min<std::uint64_t>(limits.maxNodes + 1, 0xFFFFFFFFu));
    const int depthCap = limits.depthCap();
    ZeroedBuffer<unsigned char> depths{std::size_t(count)};
    // Held by pointer so it can be moved into m_offsets only when the list is accepted.
    auto offsets = std::make_unique<ZeroedBuffer<std::uint32_t>>(std::size_t(count));
    ZeroedBuffer<std::uint32_t> nodes{std::size_t(count)};
    ZeroedBuffer<std::uint64_t> bytes{std::size_t(count)};
    bool allValid = true;
    // The top object is already reached.
    std::uint64_t reachedCount = 1;
    const std::uint64_t maxReached = limits.maxReached();

    struct Frame {
        std::uint64_t index;
        Children children;
        std::uint64_t next = 0;
        std::uint32_t nodes = 1;
        std::uint64_t bytes = 0;
        int depth = 0;
    };
    std::vector<Frame> path;
    path.reserve(std::size_t(std::max(depthCap, 0)) + 1);
    // Used only for the top object; children are opened inline in the walk.
    auto openObject = [&](std::uint64_t index) {
        Frame frame{index, {}, 0, 1, 0, 0};
        bool valid = false;
        if (!inspect(index, frame.children, valid))
            return false;
        allValid = allValid && valid;
        frame.bytes = frame.children.ownBytes;
        depths[index] = kOnPath;
        (*offsets)[index] = std::uint32_t(number(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize));
        path.push_back(frame);
        return true;
    };
    if (!openObject(top))
        return fail(QStringLiteral("binary property list with a bad container"));

    while (!path.empty()) {
        Frame &frame = path.back();
        if (frame.next < frame.children.count) {
            const std::uint64_t i = frame.next++;
            const std::uint64_t child = number(m_bytes + frame.children.start + i * m_refSize, m_refSize);
            if (child >= count)
                return fail(QStringLiteral("binary property list with a bad reference"));
            // Once one object is invalid the list will be refused, so the key check is skipped.
            if (frame.children.dictionary && i < frame.children.count / 2 && allValid) {
                // Keys must be strings (the key itself is checked as a child).
                const std::uint64_t offset = number(m_bytes + m_tableOffset + child * m_offsetSize, m_offsetSize);
                // An offset at or beyond the table reads as kind 0x7, which is never a string.
                const unsigned kind = offset < m_tableOffset ? unsigned(m_bytes[offset] >> 4) : unsigned(kUnused7);
                allValid = kind == kAscii || kind == kUtf16;
            }
            // Keys add to nodes and depth but not to bytes.
            const bool isKey = frame.children.dictionary && i < frame.children.count / 2;
            const unsigned char childDepth = depths[child];
            if (childDepth == kOnPath)
                return fail(QStringLiteral("binary property list that contains itself"));
            // An object already finished (referenced more than once) adds its whole subtree again,
            // so the estimate counts the graph as a tree.
            if (childDepth != 0) {
                frame.nodes = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(frame.nodes) + nodes[child], nodeCap));
                if (!isKey)
                    frame.bytes = saturatingAdd(frame.bytes, bytes[child]);
                frame.depth = std::max(frame.depth, int(childDepth));
                continue;
            }
            // path.size() is the number of open containers; opening one more child would pass the
            // depth cap.
            if (static_cast<int>(path.size()) >= depthCap)
                return fail(QStringLiteral("property list nested too deeply"), true);
            // Every object reached counts at least once in the tree: a list
            // that reaches more than the limits allow is refused without
            // walking (and touching memory for) the rest.
            if (++reachedCount > maxReached)
                return fail(QStringLiteral("property list with too many objects"), true);
            Children children;
            bool valid = false;
            if (!inspect(child, children, valid))
                return fail(QStringLiteral("binary property list with a bad container"));
            allValid = allValid && valid;
            (*offsets)[child] = std::uint32_t(number(m_bytes + m_tableOffset + child * m_offsetSize, m_offsetSize));
            // Values, payloads and empty containers have no references, so their totals are final.
            if (children.count == 0) {
                // A value or an empty container: done at once.
                nodes[child] = 1;
                bytes[child] = children.ownBytes;
                depths[child] = 1;
                frame.nodes = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(frame.nodes) + 1, nodeCap));
                if (!isKey)
                    frame.bytes = saturatingAdd(frame.bytes, children.ownBytes);
                frame.depth = std::max(frame.depth, 1);
                continue;
            }
            depths[child] = kOnPath;
            path.push_back(Frame{child, children, 0, 1, children.ownBytes, 0});
            continue;
        }
        // Copied because pop_back would invalidate the reference.
        const Frame done = frame;
        nodes[done.index] = done.nodes;
        bytes[done.index] = done.bytes;
        depths[done.index] = static_cast<unsigned char>(done.depth + 1);
        path.pop_back();
        if (!path.empty()) {
            Frame &parent = path.back();
            parent.nodes = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(parent.nodes) + done.nodes, nodeCap));
            parent.bytes = saturatingAdd(parent.bytes, done.bytes);
            // Equals the depth stored for the finished object: one more than its deepest child, 1
            // for a leaf.
            parent.depth = std::max(parent.depth, done.depth + 1);
        }
    }

    m_shape.nodes = nodes[top];
    // The fixed parse cost is added once for the whole list.
    m_shape.bytes = saturatingAdd(bytes[top], kParseBytes);
    m_shape.depth = depths[top];
    if (m_shape.nodes > limits.maxNodes)
        return fail(QStringLiteral("property list with too many nodes"), true);
    if (m_shape.bytes > limits.maxBytes)
        return fail(QStringLiteral("property list that would take %1 MiB to read").arg(m_shape.bytes >> 20), true);
    // Malformation is reported only after the limits, so an oversized list is refused as over
    // limit even if it is also broken.
    if (!allValid)
        return fail(QStringLiteral("binary property list with a malformed object"));
    // Only now does the reader hold a readable list.
    m_top = Object(top);
    m_count = count;
    m_offsets = std::move(offsets);
    return true;
}

double BinaryPlistReader::real(Object object) const
{
    const Type kind = type(object);
    if (kind != Type::Real && kind != Type::Date)
        return 0;
    const unsigned char *p = locate(object);
    // Exponent 2 is a 4-byte float widened to double; otherwise 8 bytes, which dates also use.
    if ((p[0] & 0x0F) == 2) {
        const auto bits = std::uint32_t(bigEndian(p + 1, 4));
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    const std::uint64_t bits = bigEndian(p + 1, 8);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArrayView BinaryPlistReader::data(Object object) const
{
    if (type(object) != Type::Data)
        return {};
    const Header h = header(object);
    return QByteArrayView(reinterpret_cast<const char *>(h.payload), qsizetype(h.count));
}

QString BinaryPlistReader::text(Object object, bool keepByteOrderMark) const
{
    if (type(object) != Type::String)
        return {};
    const Header h = header(object);
    // ASCII strings are decoded as UTF-8 and cut at the first NUL byte.
    if ((h.marker >> 4) == kAscii) {
        const auto *bytes = reinterpret_cast<const char *>(h.payload);
        const void *nul = std::memchr(bytes, 0, std::size_t(h.count));
        const qsizetype length = nul ? static_cast<const char *>(nul) - bytes : qsizetype(h.count);
        return QString::fromUtf8(bytes, length);
    }
    // Units are copied directly; the slow decode runs only when a surrogate appears and the text
    // is not valid UTF-16.
    QString text(qsizetype(h.count), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(text.data());
    bool surrogates = false;
    for (std::uint64_t i = 0; i < h.count; ++i) {
        const char16_t unit = char16_t(h.payload[2 * i] << 8 | h.payload[2 * i + 1]);
        surrogates = surrogates || isSurrogate(unit);
        out[i] = unit;
    }
    if (surrogates && !QStringView(text).isValidUtf16())
        text = decodeUtf16Slowly(h.payload, h.count);
    // Text read as UTF-8 loses a leading byte-order mark; so does this.
    if (!keepByteOrderMark && text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    return text;
}

QString BinaryPlistReader::string(Object object) const
{
    return text(object, false);
}

// Like keyEquals, a stored string also matches when a NUL follows right after the compared bytes;
// example: stored "abc\0x" equals "abc".
bool BinaryPlistReader::stringEquals(Object object, QLatin1StringView text) const
{
    if (type(object) != Type::String)
        return false;
    const Header h = header(object);
    if ((h.marker >> 4) == kAscii) {
        const auto *bytes = reinterpret_cast<const char *>(h.payload);
        const auto size = std::size_t(text.size());
        if (h.count < size || (h.count > size && bytes[size] != 0))
            return false;
        return std::memcmp(bytes, text.data(), size) == 0;
    }
    // The byte-order mark is kept so that text beginning with one does not match text without it.
    QString value = this->text(object, true);
    if (const qsizetype nul = value.indexOf(QChar(0)); nul >= 0)
        value.truncate(nul);
    return value == text;
}

// Returns kNoObject for a non-dictionary or an index at or beyond the entry count.
BinaryPlistReader::Object BinaryPlistReader::key(Object dictionary, std::uint32_t i) const
{
    if (type(dictionary) != Type::Dictionary)
        return kNoObject;
    const Header h = header(dictionary);
    return i < h.count ? reference(h.payload, i) : kNoObject;
}

BinaryPlistReader::Object BinaryPlistReader::value(Object dictionary, std::uint32_t i) const
{
    if (type(dictionary) != Type::Dictionary)
        return kNoObject;
    const Header h = header(dictionary);
    // Values follow all keys, so value i sits at reference count + i.
    return i < h.count ? reference(h.payload, h.count + i) : kNoObject;
}

bool BinaryPlistReader::keyEquals(Object key, QLatin1StringView text) const
{
    // Most keys are short ASCII strings: compared in place.
    const unsigned char *p = locate(key);
    // A short ASCII key keeps its length in the low nibble (below 15) with bytes right after the
    // marker; longer or UTF-16 keys take the general path.
    if ((p[0] >> 4) == kAscii && (p[0] & 0x0F) != 0x0F) {
        const std::size_t count = p[0] & 0x0F;
        const auto size = std::size_t(text.size());
        if (count < size || (count > size && p[1 + size] != 0))
            return false;
        return std::memcmp(p + 1, text.data(), size) == 0;
    }
    return stringEquals(key, text);
}

// Linear scan in stored order, so with duplicate keys the first one wins.
BinaryPlistReader::Object BinaryPlistReader::find(Object dictionary, QLatin1StringView key) const
{
    if (type(dictionary) != Type::Dictionary)
        return kNoObject;
    const Header h = header(dictionary);
    for (std::uint64_t i = 0; i < h.count; ++i) {
        if (keyEquals(reference(h.payload, i), key))
            return reference(h.payload, h.count + i);
    }
    return kNoObject;
}

} // namespace tq::archive::detail
