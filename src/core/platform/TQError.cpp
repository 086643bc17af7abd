/*
 * Maps each TQError to a fixed English sentence; Undefined, and any value outside the named cases,
 * falls through to the generic sentence.
 */
#include "TQError.h"

namespace tq {

QString description(TQError error)
{
    switch (error) {
    case TQError::NoTemplate:
        return QStringLiteral("Template not found");
    case TQError::BookmarkingFailed:
        return QStringLiteral("Bookmarking Failed");
    case TQError::Undefined:
        break;
    }
    return QStringLiteral("Something is wrong here.");
}

} // namespace tq
