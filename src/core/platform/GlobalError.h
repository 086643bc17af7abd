#pragma once

#include <QString>

namespace tq {

// Error kind thrown by the destination bookmark store.
class GlobalError
{
public:
    enum class Kind { Misc, Undefined };

    static GlobalError misc(const QString &text) { return GlobalError(Kind::Misc, text); }
    static GlobalError undefined() { return GlobalError(Kind::Undefined, QString()); }

    Kind kind() const { return m_kind; }
    QString text() const { return m_text; }

    // misc: "🛑 " followed by the text; undefined: "Something is wrong here."
    QString description() const;

    bool operator==(const GlobalError &) const = default;

private:
    GlobalError(Kind kind, QString text) : m_kind(kind), m_text(std::move(text)) {}

    Kind m_kind;
    QString m_text;
};

} // namespace tq
