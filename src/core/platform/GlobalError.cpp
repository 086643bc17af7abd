#include "GlobalError.h"

namespace tq {

QString GlobalError::description() const
{
    switch (m_kind) {
    case Kind::Misc:
        return QStringLiteral("🛑 ") + m_text;
    case Kind::Undefined:
        break;
    }
    return QStringLiteral("Something is wrong here.");
}

} // namespace tq
