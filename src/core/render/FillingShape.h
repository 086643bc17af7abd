#pragma once

#include "richtext/AttributedString.h"

#include <QList>
#include <QString>

#include <optional>
#include <span>

namespace tq {

// The result of a filling made once with stand-in values, kept as what it
// is made of: stretches of template text with their attributes, and the
// places where values went with the attributes each value took. Filling
// the same template in the same way with other values (that are empty or
// not where the stand-ins were) then only appends, with no search.
//
// A stand-in is two characters of the private use area standing for one
// value; it works only where the filled template and every other text that
// the filling puts in hold none of them (see holdsStandIns). A filling that
// cut into a value would leave half a stand-in: such a record is refused.
class FillingShape
{
public:
    // How many values a shape can stand for.
    static constexpr int kMaxValues = 0x800;

    // The stand-in of value `index` (0 <= index < kMaxValues).
    static QString standIn(int index);
    // Whether a text holds a character that could be taken for part of a stand-in.
    static bool holdsStandIns(const QString &text);

    // Reads a text filled with stand-ins for `valueCount` values: every
    // stand-in in it becomes a place of its value. Nothing when the text
    // holds part of a stand-in, or one of no value.
    static std::optional<FillingShape> record(const AttributedString &filled, int valueCount);

    // Appends the filled text to `out`: the template text as recorded and,
    // at each place, `*values[index]` with the attributes of its stand-in.
    // Past the plain values come `attributed` ones, which keep their own
    // attributes: value `values.size() + i` is `attributed[i]`.
    void appendFilled(AttributedString &out, std::span<const QString *const> values,
                      std::span<const AttributedString> attributed = {}) const;
    // The length of that text.
    qsizetype filledLength(std::span<const QString *const> values,
                           std::span<const AttributedString> attributed = {}) const;

private:
    // A stretch of template text (value < 0), or the place of a value.
    struct Piece
    {
        int value = -1;
        AttributedString text;           // the template text
        SharedTextAttributes attributes; // what the value takes
    };

    QList<Piece> m_pieces;
    qsizetype m_templateLength = 0;
};

} // namespace tq
