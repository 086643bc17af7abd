#include "TemplateRules.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Languages.h"
#include "model/PublishTarget.h"
#include "model/Template.h"

#include <algorithm>

namespace tq::TemplateRules {

QList<TemplatePtr> listedTemplates(const Changelog &changelog, bool trashShow)
{
    QList<TemplatePtr> all;
    for (const TemplatePtr &templ : changelog.templates()) {
        if (templ)
            all.append(templ);
    }
    std::stable_sort(all.begin(), all.end(), [](const TemplatePtr &a, const TemplatePtr &b) {
        return plainTextLess(a->type(), b->type());
    });
    if (!trashShow)
        all.removeIf([](const TemplatePtr &templ) { return templ->trash(); });
    return all;
}

bool isUsedByTarget(const Changelog &changelog, const Template &templ)
{
    const auto &targets = changelog.config()->targets();
    return std::any_of(targets.begin(), targets.end(), [&templ](const PublishTargetPtr &target) {
        return target && target->templateID() == templ.id();
    });
}

bool canMoveToTrash(const Changelog &changelog, const Template &templ)
{
    const TemplatePtr stored = changelog.templates().value(templ.idText());
    return stored.get() == &templ && !isUsedByTarget(changelog, templ);
}

bool canDelete(const Changelog &changelog, const Template &templ) { return canMoveToTrash(changelog, templ); }

TemplatePtr selectionOnAppear(const Changelog &changelog, const TemplatePtr &current, const QString &lastSelection)
{
    const auto &templates = changelog.templates();
    if (current) {
        for (const TemplatePtr &templ : templates) {
            if (templ && templ->idText() == current->idText())
                return templ;
        }
    }
    if (!lastSelection.isEmpty()) {
        for (const TemplatePtr &templ : templates) {
            if (templ && templ->idText() == lastSelection)
                return templ;
        }
    }
    for (const TemplatePtr &templ : templates) {
        if (templ)
            return templ;
    }
    return nullptr;
}

TemplatePtr selectionAfterTrash(const Changelog &changelog, const TemplatePtr &selected, bool trashShow)
{
    if (!selected || trashShow || !selected->trash())
        return nullptr;
    for (const TemplatePtr &templ : changelog.templates()) {
        if (templ && !templ->trash())
            return templ == selected ? nullptr : templ;
    }
    return nullptr;
}

TemplatePtr selectionAfterDeletion(const QList<TemplatePtr> &listedBefore, const TemplatePtr &deleted)
{
    const qsizetype index = listedBefore.indexOf(deleted);
    if (index < 0)
        return nullptr;
    if (index + 1 < listedBefore.size())
        return listedBefore.at(index + 1);
    if (index > 0)
        return listedBefore.at(index - 1);
    return nullptr;
}

QString kindSymbol(const QString &type)
{
    if (type == Template::kCustom || type == Template::kText || type == Template::kPlain)
        return QStringLiteral("doc.plaintext.fill");
    if (type == Template::kHTML)
        return QStringLiteral("chart.bar.doc.horizontal.fill");
    if (type == Template::kMarkdown)
        return QStringLiteral("doc.append.fill");
    if (type == Template::kRichText)
        return QStringLiteral("doc.richtext.fill");
    return QStringLiteral("doc.text.fill");
}

} // namespace tq::TemplateRules
