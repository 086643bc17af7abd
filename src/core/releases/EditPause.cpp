#include "EditPause.h"

#include "model/Changelog.h"
#include "platform/Logger.h"

namespace tq {

EditPause::EditPause(Changelog &changelog) : QObject(&changelog), m_changelog(changelog)
{
    setObjectName(QStringLiteral("tqEditPause"));
    connect(&changelog, &Changelog::announcePendingEdits, this, &EditPause::flush);
}

EditPause *EditPause::of(Changelog &changelog)
{
    if (auto *existing = changelog.findChild<EditPause *>(QStringLiteral("tqEditPause"), Qt::FindDirectChildrenOnly))
        return existing;
    return new EditPause(changelog);
}

void EditPause::textChanged(const QString &key, const QString &logLine)
{
    Waiting &waiting = m_pending[key];
    waiting.task.cancel();
    waiting.logLine = logLine;
    waiting.task = startDelayedTask(this, kSeconds, [this, key]() { deliver(key); });
}

void EditPause::flush()
{
    const QStringList keys = m_pending.keys();
    for (const QString &key : keys)
        deliver(key);
}

void EditPause::deliver(const QString &key)
{
    auto found = m_pending.find(key);
    if (found == m_pending.end())
        return;
    found->task.cancel();
    const QString line = found->logLine;
    m_pending.erase(found);
    Logger::global().debug(line);
    m_changelog.setUpdatePreviews(true);
    emit m_changelog.contentChanged();
}

} // namespace tq
