#pragma once

#include "model/ModelTypes.h"

#include <QList>
#include <QString>

namespace tq {

// What the templates panel may do with a document's templates and which
// template it shows. Reads the model only; the panel applies the results.
namespace TemplateRules {

// The templates the list shows: every template of the document sorted by
// kind in plain text order ("HTML", "Markdown", "Rich Text", "Text"), stably
// so that templates of one kind keep the document's order; templates in the
// trash only while `trashShow` is on.
QList<TemplatePtr> listedTemplates(const Changelog &changelog, bool trashShow);

// True when a publishing target of the document publishes `templ`.
bool isUsedByTarget(const Changelog &changelog, const Template &templ);

// Whether `templ` may be moved to the trash: it is stored under its own
// identifier text (the three defaults of a new document are not) and no
// publishing target uses it.
bool canMoveToTrash(const Changelog &changelog, const Template &templ);

// Whether "Delete" may remove `templ` for good: as for the trash, it is
// stored under its own identifier text and no publishing target uses it.
bool canDelete(const Changelog &changelog, const Template &templ);

// The template to show when the panel comes up: the current selection when
// the document still holds it, else the template whose identifier text is
// `lastSelection`, else the document's first template; null when the
// document has none. Templates in the trash are candidates.
TemplatePtr selectionOnAppear(const Changelog &changelog, const TemplatePtr &current, const QString &lastSelection);

// After the selected template went to the trash while trashed templates are
// hidden: the document's first template that is not in the trash. Null when
// nothing needs to change (the selection is not in the trash, the trash is
// shown, or every template is in the trash).
TemplatePtr selectionAfterTrash(const Changelog &changelog, const TemplatePtr &selected, bool trashShow);

// The template to select once `deleted` has left a list that showed
// `listedBefore`: the next listed template, else the one before it; null for
// the empty state.
TemplatePtr selectionAfterDeletion(const QList<TemplatePtr> &listedBefore, const TemplatePtr &deleted);

// The symbol name of a template kind in the list.
QString kindSymbol(const QString &type);

} // namespace TemplateRules
} // namespace tq
