#pragma once

#include "ModelTypes.h"

namespace tq {

// A changelog with the content of every new document: one unreleased
// release (not head), "MyApp" with default title and subtitle, the
// "Markdown", "HTML" and "Rich Text" templates, the category "Localization"
// and the tag "User".
ChangelogPtr newDefaultChangelog();
// Fills in the texts, templates, category and tag; returns the same changelog.
ChangelogPtr applyNewDocumentDefaults(const ChangelogPtr &changelog);

} // namespace tq
