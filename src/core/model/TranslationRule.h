#pragma once

// The add step of the translation rule shared by every owner (internal).

#include "Localization.h"

#include <optional>

namespace tq {

// When `list` has no record for the code of `record`: the list with the
// record appended, the language marked in use in `languages`, sorted by
// display name. None (nothing changed, nothing marked) otherwise.
inline std::optional<LocalizationList> listWithTranslation(const LocalizationList &list,
                                                           const LocalizationPtr &record,
                                                           const LanguageMap &languages)
{
    if (hasTranslation(list, record->locale()))
        return std::nullopt;
    LocalizationList extended = list;
    extended.append(record);
    markLanguageInUse(languages, record->locale());
    return sortedByDisplayName(extended);
}

} // namespace tq
