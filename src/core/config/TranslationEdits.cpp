#include "TranslationEdits.h"

#include "model/Changelog.h"
#include "platform/Logger.h"

namespace tq {

TranslationEdits *TranslationEdits::of(Changelog &changelog)
{
    if (auto *edits = changelog.findChild<TranslationEdits *>(QString(), Qt::FindDirectChildrenOnly))
        return edits;
    return new TranslationEdits(changelog);
}

TranslationEdits::TranslationEdits(Changelog &changelog) : QObject(&changelog), m_changelog(changelog)
{
    connect(&changelog, &Changelog::announcePendingEdits, this, &TranslationEdits::flush);
}

void TranslationEdits::edited(const LocalizationPtr &localization, Form form)
{
    if (!localization)
        return;
    const Localization *key = localization.get();
    Pending &pending = m_pending[key];
    pending.task.cancel();
    pending.form = form;
    pending.task = startDelayedTask(this, kPause, [this, key] { finish(key); });
}

bool TranslationEdits::isPending(const LocalizationPtr &localization) const
{
    return localization && m_pending.contains(localization.get());
}

void TranslationEdits::flush()
{
    const QList<const Localization *> keys = m_pending.keys();
    for (const Localization *key : keys)
        finish(key);
}

void TranslationEdits::finish(const Localization *key)
{
    const auto found = m_pending.find(key);
    if (found == m_pending.end())
        return;
    found->task.cancel();
    const Form form = found->form;
    m_pending.erase(found);
    announce(form);
}

void TranslationEdits::announce(Form form)
{
    if (form == Form::RichText) {
        Logger::global().debug(QStringLiteral("change rich text"));
        Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
        emit m_changelog.contentChanged();
        return;
    }
    Logger::global().debug(QStringLiteral("localization translation  changed."));
    m_changelog.setUpdatePreviews(true);
    emit m_changelog.contentChanged();
    if (form == Form::TextEditor)
        emit m_changelog.contentChanged();
}

} // namespace tq
