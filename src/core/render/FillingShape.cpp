#include "render/FillingShape.h"

#include <algorithm>

namespace tq {

namespace {

// Stand-ins are taken from the top of the private use area, away from the
// characters that fillings use as placeholders of their own: the first
// character of value i is kFirst + i, the second kSecond + i.
constexpr char16_t kFirst = 0xE800;
constexpr char16_t kSecond = kFirst + FillingShape::kMaxValues;
constexpr char16_t kEnd = kSecond + FillingShape::kMaxValues;

bool isStandInPart(QChar c) { return c.unicode() >= kFirst && c.unicode() < kEnd; }

} // namespace

QString FillingShape::standIn(int index)
{
    Q_ASSERT(index >= 0 && index < kMaxValues);
    const char16_t pair[2] = {char16_t(kFirst + index), char16_t(kSecond + index)};
    return QString(reinterpret_cast<const QChar *>(pair), 2);
}

bool FillingShape::holdsStandIns(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isStandInPart);
}

std::optional<FillingShape> FillingShape::record(const AttributedString &filled, int valueCount)
{
    FillingShape shape;
    const QString &text = filled.text();
    // The run that holds the last position asked for: runs are walked once
    // however many places the text holds.
    const QList<AttributeRun> &runs = filled.runs();
    qsizetype run = 0;
    qsizetype runStart = 0;
    const auto seek = [&](qsizetype position) {
        while (runStart + runs[run].length <= position)
            runStart += runs[run++].length;
    };
    qsizetype literalStart = 0;
    const auto takeLiteral = [&](qsizetype end) {
        if (end > literalStart) {
            AttributedString literal;
            for (qsizetype position = literalStart; position < end;) {
                seek(position);
                const qsizetype to = std::min(end, runStart + runs[run].length);
                literal.append(text.mid(position, to - position), runs[run].attributes);
                position = to;
            }
            shape.m_pieces.append({-1, std::move(literal), {}});
            shape.m_templateLength += end - literalStart;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isStandInPart(text.at(i)))
            continue;
        const int index = int(text.at(i).unicode()) - int(kFirst);
        if (index >= valueCount || i + 1 == text.size() || text.at(i + 1).unicode() != kSecond + index)
            return std::nullopt;
        takeLiteral(i);
        seek(i);
        shape.m_pieces.append({index, {}, runs[run].attributes});
        literalStart = i + 2;
        ++i;
    }
    takeLiteral(text.size());
    return shape;
}

void FillingShape::appendFilled(AttributedString &out, std::span<const QString *const> values,
                                std::span<const AttributedString> attributed) const
{
    for (const Piece &piece : m_pieces) {
        const size_t index = size_t(piece.value);
        if (piece.value < 0)
            out.append(piece.text);
        else if (index < values.size())
            out.append(*values[index], piece.attributes);
        else
            out.append(attributed[index - values.size()]);
    }
}

qsizetype FillingShape::filledLength(std::span<const QString *const> values,
                                    std::span<const AttributedString> attributed) const
{
    qsizetype length = m_templateLength;
    for (const Piece &piece : m_pieces) {
        const size_t index = size_t(piece.value);
        if (piece.value < 0)
            continue;
        length += index < values.size() ? values[index]->size() : attributed[index - values.size()].length();
    }
    return length;
}

} // namespace tq
