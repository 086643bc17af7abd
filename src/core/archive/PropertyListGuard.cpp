/*
 * Computes the limits property lists are read within and checks lists against them. Binary lists
 * are checked by opening them with BinaryPlistReader and copying its verdict and expanded shape.
 * XML lists are scanned for array and dict tags to bound their nesting and to estimate libplist's
 * heap from the number of tags. Budgets grow with the file size and saturate instead of
 * overflowing.
 */
#include "archive/PropertyListGuard.h"

#include "archive/BinaryPlistReader.h"

#include <algorithm>
#include <cstring>

namespace tq::archive::detail {

namespace {

// libplist keeps every node in about 96 bytes with the allocator's own
// bookkeeping, and the child list of a container in one more block of 32.
constexpr std::uint64_t kNodeBytes = 96;
constexpr std::uint64_t kBlockBytes = 32;
// Added once per parse; the next constant caps parseBudget at 1 GiB.
constexpr std::uint64_t kParseBytes = 8192;
constexpr std::uint64_t kMaxParseBytes = std::uint64_t(1) << 30;

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b)
{
    // Clamps to UINT64_MAX instead of wrapping around.
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

PropertyListShape broken(const QString &problem)
{
    PropertyListShape shape;
    shape.problem = problem;
    return shape;
}

} // namespace

std::uint64_t parseBudget(std::uint64_t size)
{
    // For example, a 1 MiB file gets 64 + 32 = 96 MiB; from 30 MiB on, the cap of 1 GiB applies.
    // The inner min keeps the product from overflowing.
    return std::min<std::uint64_t>(64 * 1024 * 1024 + 32 * std::min<std::uint64_t>(size, kMaxParseBytes), kMaxParseBytes);
}

std::uint64_t readBudget(std::uint64_t size, const ArchiveLimits &limits)
{
    // The size is clamped to UINT32_MAX before the multiplication, and the sum saturates.
    const std::uint64_t kept = std::min<std::uint64_t>(size, UINT32_MAX);
    return saturatingAdd(limits.listHeapFloor, limits.listHeapPerByte * kept);
}

BinaryPlistReader::Limits binaryListLimits(std::uint64_t size, const ArchiveLimits &limits)
{
    BinaryPlistReader::Limits list;
    const std::uint64_t kept = std::min<std::uint64_t>(size, UINT32_MAX);
    // The node limit is capped at 2^32 - 2, as checkBinaryPropertyList requires.
    list.maxNodes = std::min<std::uint64_t>(saturatingAdd(kept * limits.listNodesPerByte, limits.listNodesFloor), 0xFFFFFFFEu);
    list.maxBytes = readBudget(size, limits);
    list.maxDepth = limits.maxListDepth;
    return list;
}

PropertyListShape checkBinaryPropertyList(const QByteArray &data, std::uint64_t maxNodes, std::uint64_t maxBytes,
                                          int maxDepth)
{
    BinaryPlistReader reader;
    BinaryPlistReader::Limits limits;
    limits.maxNodes = maxNodes;
    limits.maxBytes = maxBytes;
    limits.maxDepth = maxDepth;
    // The reader's verdict and shape are copied whether or not open() succeeds.
    const bool ok = reader.open(data, limits);
    PropertyListShape shape;
    shape.ok = ok;
    shape.limitExceeded = reader.limitExceeded();
    shape.problem = reader.problem();
    shape.nodes = reader.shape().nodes;
    shape.bytes = reader.shape().bytes;
    shape.depth = reader.shape().depth;
    return shape;
}

PropertyListShape checkXmlPropertyList(const QByteArray &data, std::uint64_t maxBytes, int maxDepth)
{
    // Counts opening and closing container tags; anything that merely looks
    // like one (in a comment, say) can only make the count larger, which
    // errs on the safe side. Every tag may become a node, and the text
    // between tags a value of at most its own length.
    int depth = 0;
    int deepest = 0;
    std::uint64_t tags = 0;
    const char *p = data.constData();
    const char *end = p + data.size();
    while (p < end) {
        // Jumps to the next '<'; every one found counts as a tag, closing and non-container tags
        // included.
        p = static_cast<const char *>(memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!p)
            break;
        ++p;
        ++tags;
        const bool closing = p < end && *p == '/';
        const char *name = closing ? p + 1 : p;
        std::size_t length = 0;
        if (end - name >= 5 && memcmp(name, "array", 5) == 0)
            length = 5;
        else if (end - name >= 4 && memcmp(name, "dict", 4) == 0)
            length = 4;
        if (length == 0)
            continue;
        const char *after = name + length;
        const char *close = static_cast<const char *>(memchr(after, '>', static_cast<std::size_t>(end - after)));
        // A container tag without a closing '>' ends the scan.
        if (!close)
            break;
        // "<array/>" opens no level.
        const bool selfClosing = close > after && close[-1] == '/';
        if (closing) {
            // Stray closing tags never drive the depth below 0.
            depth = std::max(0, depth - 1);
        } else if (!selfClosing) {
            ++depth;
            deepest = std::max(deepest, depth);
            // Fails as soon as nesting exceeds maxDepth, before scanning further.
            if (deepest > maxDepth) {
                PropertyListShape shape = broken(QStringLiteral("property list nested too deeply"));
                shape.limitExceeded = true;
                return shape;
            }
        }
        p = close + 1;
    }
    PropertyListShape shape;
    // For example, 1000 tags in 50000 bytes give 1000 * 128 + 8192 + 50000 = 186192 bytes.
    shape.bytes = saturatingAdd(tags * (kNodeBytes + kBlockBytes) + kParseBytes, std::uint64_t(data.size()));
    shape.depth = deepest;
    if (shape.bytes > maxBytes) {
        shape.limitExceeded = true;
        shape.problem = QStringLiteral("property list that would take %1 MiB to read").arg(shape.bytes >> 20);
        return shape;
    }
    shape.ok = true;
    return shape;
}

} // namespace tq::archive::detail
