#pragma once

#include <QHashFunctions>
#include <QString>

#include <array>
#include <optional>

namespace tq {

// The type of a change. Stored in documents as its raw value (0 to 9), which
// therefore never changes.
class TypeEnum
{
public:
    enum Value {
        Breaking = 0,
        Feature = 1,
        Security = 2,
        Improvement = 3,
        Perf = 4,
        Fixed = 5,
        Docs = 6,
        Chore = 7,
        Deprecated = 8,
        Removed = 9,
    };

    constexpr TypeEnum(Value value = Feature) : m_value(value) {}

    // The type with this raw value; none outside 0 to 9.
    static std::optional<TypeEnum> fromRawValue(qint64 rawValue);
    // The ten types in raw-value order.
    static const std::array<TypeEnum, 10> &allCases();

    constexpr Value value() const { return m_value; }
    constexpr int rawValue() const { return int(m_value); }
    constexpr int id() const { return int(m_value); }

    // "🚨", "✨", "🛡️", "💎", "⚡️", "🐞", "📚", "🏗", "🚫", "❌"
    QString emoji() const;
    // The fixed English title: "Breaking", "Feature", "Security", "Improvement",
    // "Performance", "Fixed", "Documentation", "Chore", "Deprecated", "Removed".
    QString title() const;
    // Colour asset name, e.g. "KL_RedOrange".
    QString colorName() const;
    // Letter of the menu shortcut used with Alt+Shift, e.g. "a" for feature.
    QString menuKey() const;
    // Lower-case case name: "breaking", "feature", ..., "perf", "docs"; the
    // group words of the template data.
    QString caseName() const;

    constexpr bool operator==(const TypeEnum &other) const = default;

private:
    Value m_value;
};

inline size_t qHash(TypeEnum type, size_t seed = 0) noexcept { return ::qHash(type.rawValue(), seed); }

} // namespace tq
