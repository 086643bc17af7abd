#pragma once

#include <QString>

namespace tq {

enum class TQError { Undefined, NoTemplate, BookmarkingFailed };

// "Something is wrong here.", "Template not found", "Bookmarking Failed".
QString description(TQError error);

} // namespace tq
