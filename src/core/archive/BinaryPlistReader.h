#pragma once

// Internal to the codec: reads a binary property list ("bplist00") in place.

#include "archive/ZeroedBuffer.h"

#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>

#include <cstdint>
#include <memory>

namespace tq::archive::detail {

// Gives typed access to the objects of a binary property list without
// building a tree or copying the bytes: an object is its index in the file's
// object table, and every value is read from the bytes when asked for.
//
// open() checks the whole list once before anything is read: the header,
// the trailer and the offset table, then every object reachable from the
// top, walked without recursion. A list is refused when any of those objects
// is malformed (a bad marker or size, bytes or references outside the list,
// a dictionary key that is no string, an object that contains itself), and
// also when the tree it stands for would exceed the limits: a reference
// counts the referenced object, with everything below it, once more each
// time it is used. After a successful open() the accessors never read
// outside the list; asked about an object that open() did not reach, they
// give Type::Invalid and empty values.
//
// The values are those libplist gives for the same bytes: an ASCII string
// ends at its first NUL (its bytes are read as UTF-8), UTF-16 text drops
// unpaired surrogates, the widest integers keep their low 64 bits and sets
// read as arrays. Strings lose a leading byte-order mark, as text read from
// libplist's UTF-8 always did.
class BinaryPlistReader
{
public:
    enum class Type : std::uint8_t { Invalid, Boolean, Integer, Real, Date, Data, String, Uid, Array, Dictionary };
    using Object = std::uint32_t;
    static constexpr Object kNoObject = 0xFFFFFFFFu;

    // The size of the expanded tree: known once the walk has ended (all
    // zero when open() refused the list before), also when the list is then
    // refused for its limits or a malformed object.
    struct Shape {
        std::uint64_t nodes = 0;
        std::uint64_t bytes = 0; // an upper estimate of the archive reader's heap for the tree
        int depth = 0;
    };

    struct Limits {
        std::uint64_t maxNodes = 0xFFFFFFFEu; // objects of the expanded tree, at most 2^32 - 2
        std::uint64_t maxBytes = UINT64_MAX;  // heap the archive reader may take for the expanded tree
        int maxDepth = 200;                   // objects nested inside objects, at most 200

        // Whether open() accepts a well-formed list of `objects` objects, all
        // reached from its top, whose expanded tree has this shape: the
        // checks it makes while it walks a list, for a writer that counted
        // the figures as it wrote them.
        bool admits(const Shape &shape, std::uint64_t objects) const;
        // The most objects open() reaches before it refuses the list: each
        // stands for one value of the tree at least.
        std::uint64_t maxReached() const;
        int depthCap() const { return maxDepth < 200 ? maxDepth : 200; }
    };

    // What the archive reader may make of one object of the expanded tree,
    // as Shape::bytes adds it up: every value one slot where it is used (an
    // element of a list, a field of an object), a container or a string or
    // data value one more block, a string its text as UTF-16 (two bytes per
    // character or unit), data its bytes; and kReadBytes for the reading
    // itself. Dictionary keys are only compared in place and cost nothing.
    static constexpr std::uint64_t kValueBytes = 16;
    static constexpr std::uint64_t kBlockBytes = 32;
    static constexpr std::uint64_t kReadBytes = 8192;
    static constexpr std::uint64_t containerBytes() { return kValueBytes + kBlockBytes; }
    static constexpr std::uint64_t stringBytes(std::uint64_t units) { return kValueBytes + kBlockBytes + 2 * units; }
    static constexpr std::uint64_t dataBytes(std::uint64_t size) { return kValueBytes + kBlockBytes + size; }

    BinaryPlistReader();
    ~BinaryPlistReader();
    BinaryPlistReader(const BinaryPlistReader &) = delete;
    BinaryPlistReader &operator=(const BinaryPlistReader &) = delete;

    // Checks data, which must stay alive and unchanged while the reader is
    // used. False with problem() set when the list is refused;
    // limitExceeded() then tells a list that is sound but too big or too
    // deep.
    bool open(QByteArrayView data, const Limits &limits);
    bool open(QByteArrayView data); // without limits
    QString problem() const { return m_problem; }
    bool limitExceeded() const { return m_limitExceeded; }
    Shape shape() const { return m_shape; }

    Object top() const { return m_top; }
    Type type(Object object) const
    {
        return object < m_count && (*m_offsets)[object] != 0 ? kTypes[m_bytes[(*m_offsets)[object]] >> 4] : Type::Invalid;
    }

    bool boolean(Object object) const { return type(object) == Type::Boolean && (locate(object)[0] & 0x0F) == 0x9; }
    // Integers as their low 64 bits (negative numbers in two's complement).
    std::uint64_t integer(Object object) const
    {
        if (type(object) != Type::Integer)
            return 0;
        const unsigned char *p = locate(object);
        return number(p + 1, std::size_t(1) << (p[0] & 0x0F));
    }
    // Reals, and dates as seconds since 2001-01-01.
    double real(Object object) const;
    std::uint64_t uid(Object object) const
    {
        if (type(object) != Type::Uid)
            return 0;
        const unsigned char *p = locate(object);
        return number(p + 1, (p[0] & 0x0F) + 1u);
    }
    QByteArrayView data(Object object) const;
    QString string(Object object) const;
    // Whether a string equals text (ASCII) up to the string's first NUL.
    bool stringEquals(Object object, QLatin1StringView text) const;

    // Elements of an array, entries of a dictionary; 0 for other objects.
    std::uint32_t count(Object container) const
    {
        const Type kind = type(container);
        return kind == Type::Array || kind == Type::Dictionary ? std::uint32_t(header(container).count) : 0;
    }
    Object element(Object array, std::uint32_t i) const
    {
        if (type(array) != Type::Array)
            return kNoObject;
        const Header h = header(array);
        return i < h.count ? reference(h.payload, i) : kNoObject;
    }
    Object key(Object dictionary, std::uint32_t i) const;
    Object value(Object dictionary, std::uint32_t i) const;
    // The value of the first entry whose key equals key (ASCII), or kNoObject.
    Object find(Object dictionary, QLatin1StringView key) const;

private:
    struct Header {
        unsigned char marker = 0;
        const unsigned char *payload = nullptr;
        std::uint64_t count = 0;
    };
    struct Children;

    static const Type kTypes[16];

    static std::uint64_t bigEndian(const unsigned char *bytes, std::size_t size)
    {
        switch (size) {
        case 1:
            return bytes[0];
        case 2:
            return std::uint64_t(bytes[0]) << 8 | bytes[1];
        case 4:
            return std::uint64_t(bytes[0]) << 24 | std::uint64_t(bytes[1]) << 16 | std::uint64_t(bytes[2]) << 8 | bytes[3];
        default:
            break;
        }
        std::uint64_t value = 0;
        for (std::size_t i = 0; i < size; ++i)
            value = (value << 8) | bytes[i];
        return value;
    }
    // An unsigned number of `size` bytes; wider ones keep their low 64 bits.
    static std::uint64_t number(const unsigned char *bytes, std::size_t size)
    {
        return size > 8 ? bigEndian(bytes + size - 8, 8) : bigEndian(bytes, size);
    }

    const unsigned char *locate(Object object) const { return m_bytes + (*m_offsets)[object]; }
    // The marker and count of an object open() has checked.
    Header header(Object object) const
    {
        Header result;
        const unsigned char *p = locate(object);
        result.marker = p[0];
        result.count = p[0] & 0x0F;
        result.payload = p + 1;
        const unsigned kind = p[0] >> 4;
        if (result.count == 0x0F && (kind == 0x4 || kind == 0x5 || kind == 0x6 || kind >= 0xA)) {
            const std::size_t size = std::size_t(1) << (p[1] & 0x0F);
            result.count = number(p + 2, size);
            result.payload = p + 2 + size;
        }
        return result;
    }
    Object reference(const unsigned char *refs, std::uint64_t i) const { return Object(number(refs + i * m_refSize, m_refSize)); }
    bool keyEquals(Object key, QLatin1StringView text) const;
    bool inspect(std::uint64_t index, Children &out, bool &valid) const;
    QString text(Object object, bool keepByteOrderMark) const;
    bool fail(const QString &problem, bool limit = false);

    const unsigned char *m_bytes = nullptr;
    std::size_t m_size = 0;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_count = 0;
    Object m_top = kNoObject;
    std::uint64_t m_tableOffset = 0;
    // Where each object starts; 0 for those open() did not reach.
    std::unique_ptr<ZeroedBuffer<std::uint32_t>> m_offsets;
    QString m_problem;
    bool m_limitExceeded = false;
    Shape m_shape;
};

} // namespace tq::archive::detail
