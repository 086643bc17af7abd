#include "archive/PropertyListGuard.h"

#include "archive/ZeroedBuffer.h"

#include <algorithm>
#include <vector>

namespace tq::archive::detail {

namespace {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kTrailerSize = 32;

std::uint64_t readBigEndian(const unsigned char *bytes, std::size_t size)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < size; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

PropertyListShape broken(const QString &problem)
{
    PropertyListShape shape;
    shape.problem = problem;
    return shape;
}

// The binary property list's layout, with bounds checked on every access.
class BinaryLayout
{
public:
    explicit BinaryLayout(const QByteArray &data)
        : m_bytes(reinterpret_cast<const unsigned char *>(data.constData())),
          m_size(static_cast<std::size_t>(data.size()))
    {
    }

    QString open()
    {
        if (m_size < kHeaderSize + kTrailerSize)
            return QStringLiteral("binary property list too short");
        const unsigned char *trailer = m_bytes + m_size - kTrailerSize;
        m_offsetSize = trailer[6];
        m_refSize = trailer[7];
        m_count = readBigEndian(trailer + 8, 8);
        m_top = readBigEndian(trailer + 16, 8);
        m_tableOffset = readBigEndian(trailer + 24, 8);
        if (m_offsetSize < 1 || m_offsetSize > 8 || m_refSize < 1 || m_refSize > 8)
            return QStringLiteral("binary property list with bad integer sizes");
        const std::size_t end = m_size - kTrailerSize;
        if (m_count == 0 || m_count > end || m_top >= m_count)
            return QStringLiteral("binary property list with bad object count");
        if (m_tableOffset < kHeaderSize || m_tableOffset > end || (end - m_tableOffset) / m_offsetSize < m_count)
            return QStringLiteral("binary property list with bad offset table");
        return {};
    }

    std::uint64_t count() const { return m_count; }
    std::uint64_t top() const { return m_top; }

    // The references of object `index` when it is a container (array, set
    // or dictionary; none otherwise): where they start and how many. False
    // when the object or its references lie outside the file.
    struct Children {
        std::uint64_t start = 0;
        std::uint64_t count = 0;
    };
    bool children(std::uint64_t index, Children &out) const
    {
        out = {};
        const std::uint64_t offset = readBigEndian(m_bytes + m_tableOffset + index * m_offsetSize, m_offsetSize);
        if (offset < kHeaderSize || offset >= m_tableOffset)
            return false;
        const unsigned char marker = m_bytes[offset];
        const unsigned type = marker >> 4;
        if (type != 0xA && type != 0xB && type != 0xC && type != 0xD)
            return true;
        std::uint64_t position = offset + 1;
        std::uint64_t count = marker & 0x0F;
        if (count == 0x0F) {
            if (position >= m_tableOffset)
                return false;
            const unsigned char intMarker = m_bytes[position];
            if ((intMarker >> 4) != 0x1 || (intMarker & 0x0F) > 3)
                return false;
            const std::size_t size = std::size_t(1) << (intMarker & 0x0F);
            if (position + 1 + size > m_tableOffset)
                return false;
            count = readBigEndian(m_bytes + position + 1, size);
            position += 1 + size;
        }
        const std::uint64_t refs = type == 0xD ? count * 2 : count;
        if (count > m_size || refs > (m_size - position) / m_refSize)
            return false;
        out.start = position;
        out.count = refs;
        return true;
    }

    // The i-th reference of a container; false when out of range.
    bool reference(const Children &children, std::uint64_t i, std::uint64_t &ref) const
    {
        ref = readBigEndian(m_bytes + children.start + i * m_refSize, m_refSize);
        return ref < m_count;
    }

private:
    const unsigned char *m_bytes;
    std::size_t m_size;
    unsigned m_offsetSize = 0;
    unsigned m_refSize = 0;
    std::uint64_t m_count = 0;
    std::uint64_t m_top = 0;
    std::uint64_t m_tableOffset = 0;
};

} // namespace

PropertyListShape checkBinaryPropertyList(const QByteArray &data, std::uint64_t maxNodes, int maxDepth)
{
    BinaryLayout layout(data);
    if (const QString problem = layout.open(); !problem.isEmpty())
        return broken(problem);

    // Post-order walk without recursion: nodes(i) = 1 + nodes of all
    // children (saturating), depth(i) = 1 + deepest child. depth 0 marks an
    // object not yet reached, kOnPath one whose children are being walked.
    const auto count = static_cast<std::size_t>(layout.count());
    constexpr unsigned char kOnPath = 0xFF;
    const std::uint32_t nodeCap = std::uint32_t(std::min<std::uint64_t>(maxNodes + 1, 0xFFFFFFFFu));
    const int depthCap = std::min(maxDepth, 200);
    ZeroedBuffer<unsigned char> depths(count);
    ZeroedBuffer<std::uint32_t> nodes(count);

    struct Frame {
        std::uint64_t index;
        BinaryLayout::Children children;
        std::uint64_t next = 0;
        std::uint32_t nodes = 1;
        int depth = 0;
    };
    std::vector<Frame> path;
    path.reserve(std::size_t(depthCap) + 1);
    auto open = [&](std::uint64_t index) {
        Frame frame{index, {}, 0, 1, 0};
        if (!layout.children(index, frame.children))
            return false;
        depths[index] = kOnPath;
        path.push_back(frame);
        return true;
    };
    if (!open(layout.top()))
        return broken(QStringLiteral("binary property list with a bad container"));

    while (!path.empty()) {
        Frame &frame = path.back();
        if (frame.next < frame.children.count) {
            std::uint64_t child = 0;
            if (!layout.reference(frame.children, frame.next++, child))
                return broken(QStringLiteral("binary property list with a bad reference"));
            const unsigned char childDepth = depths[child];
            if (childDepth == kOnPath)
                return broken(QStringLiteral("binary property list that contains itself"));
            if (childDepth != 0) {
                frame.nodes = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(frame.nodes) + nodes[child], nodeCap));
                frame.depth = std::max(frame.depth, int(childDepth));
                continue;
            }
            if (static_cast<int>(path.size()) >= depthCap) {
                PropertyListShape shape = broken(QStringLiteral("property list nested too deeply"));
                shape.limitExceeded = true;
                return shape;
            }
            if (!open(child))
                return broken(QStringLiteral("binary property list with a bad container"));
            continue;
        }
        const Frame done = frame;
        nodes[done.index] = done.nodes;
        depths[done.index] = static_cast<unsigned char>(done.depth + 1);
        path.pop_back();
        if (!path.empty()) {
            Frame &parent = path.back();
            parent.nodes = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(parent.nodes) + done.nodes, nodeCap));
            parent.depth = std::max(parent.depth, done.depth + 1);
        }
    }

    PropertyListShape shape;
    shape.nodes = nodes[layout.top()];
    shape.depth = depths[layout.top()];
    if (shape.nodes > maxNodes) {
        shape.limitExceeded = true;
        shape.problem = QStringLiteral("property list with too many nodes");
        return shape;
    }
    shape.ok = true;
    return shape;
}

PropertyListShape checkXmlPropertyList(const QByteArray &data, int maxDepth)
{
    // Counts opening and closing container tags; anything that merely looks
    // like one (in a comment, say) can only make the count larger, which
    // errs on the safe side.
    int depth = 0;
    int deepest = 0;
    const char *p = data.constData();
    const char *end = p + data.size();
    while (p < end) {
        p = static_cast<const char *>(memchr(p, '<', static_cast<std::size_t>(end - p)));
        if (!p)
            break;
        ++p;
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
        if (!close)
            break;
        const bool selfClosing = close > after && close[-1] == '/';
        if (closing) {
            depth = std::max(0, depth - 1);
        } else if (!selfClosing) {
            ++depth;
            deepest = std::max(deepest, depth);
            if (deepest > maxDepth) {
                PropertyListShape shape = broken(QStringLiteral("property list nested too deeply"));
                shape.limitExceeded = true;
                return shape;
            }
        }
        p = close + 1;
    }
    PropertyListShape shape;
    shape.ok = true;
    shape.depth = deepest;
    return shape;
}

} // namespace tq::archive::detail
