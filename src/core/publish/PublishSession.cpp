#include "PublishSession.h"

#include "NotificationSender.h"
#include "Publisher.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/PublishTarget.h"
#include "platform/DelayedTask.h"
#include "platform/Logger.h"

#include <QCoreApplication>
#include <QPointer>

namespace tq {

PublishSession *PublishSession::of(Changelog &changelog) { return of(changelog, Publisher::standard()); }

PublishSession *PublishSession::of(Changelog &changelog, Publisher &publisher)
{
    if (auto *session = changelog.findChild<PublishSession *>(QString(), Qt::FindDirectChildrenOnly))
        return session;
    return new PublishSession(changelog, publisher);
}

PublishSession::PublishSession(Changelog &changelog, Publisher &publisher)
    : QObject(&changelog), m_changelog(changelog), m_publisher(publisher)
{
}

void PublishSession::setMessages(const QString &messages)
{
    if (messages == m_messages)
        return;
    m_messages = messages;
    emit messagesChanged(m_messages);
}

void PublishSession::setPublishing(bool publishing)
{
    if (publishing == m_publishing)
        return;
    m_publishing = publishing;
    emit publishingChanged(m_publishing);
}

bool PublishSession::startRun(NotificationSender *notifications)
{
    if (m_publishing)
        return false;
    setPublishing(true);
    // The model is read as it is when the half second has passed.
    startDelayedTask(this, kRunDelay, [this, notifications]() { run(notifications); });
    return true;
}

bool PublishSession::runNow(NotificationSender *notifications)
{
    if (m_publishing)
        return false;
    setPublishing(true);
    m_runFromMenu = true;
    run(notifications);
    m_runFromMenu = false;
    return true;
}

void PublishSession::run(NotificationSender *notifications)
{
    const QList<PublishTargetPtr> targets = m_changelog.config()->targets();
    QString m;
    if (targets.isEmpty())
        m += QLatin1Char('\n') + QCoreApplication::translate("PublishSession", "There are no targets for publication.");

    QList<PublishTargetPtr> selected;
    for (const PublishTargetPtr &target : targets) {
        if (target && target->publish())
            selected.append(target);
    }
    bool anyWritten = false;
    for (const Publisher::Outcome &outcome : m_publisher.publishTargets(m_changelog, selected, QStringLiteral("\n "))) {
        m += outcome.messages;
        anyWritten = anyWritten || outcome.written;
    }
    for (const PublishTargetPtr &target : targets) {
        if (target && !target->publish())
            m += QLatin1Char('\n')
                 + QCoreApplication::translate("PublishSession", "Target %1 is not selected.").arg(target->type());
    }

    // The head releases count as published once something was written.
    if (m_runFromMenu)
        Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    if (anyWritten && Publisher::markHeadReleasesPublished(m_changelog))
        emit m_changelog.contentChanged();
    else
        emit m_changelog.viewStateChanged();

    if (notifications)
        notifications->sendNotification(QCoreApplication::translate("PublishSession", "Ready with publishing."),
                                        std::nullopt, QString(), kNotificationDelay);
    setMessages(m_messages + m);
    setPublishing(false);
    emit runFinished();
}

QString PublishSession::targetMessages(const PublishTarget &target) const
{
    const auto it = m_targets.constFind(&target);
    return it == m_targets.constEnd() ? QString() : it->messages;
}

bool PublishSession::isTargetBusy(const PublishTarget &target) const
{
    const auto it = m_targets.constFind(&target);
    return it != m_targets.constEnd() && it->busy;
}

bool PublishSession::isRemoving(const PublishTarget &target) const
{
    const auto it = m_targets.constFind(&target);
    return it != m_targets.constEnd() && it->removing;
}

PublishSession::TargetActivity &PublishSession::activity(const PublishTargetPtr &target)
{
    TargetActivity &entry = m_targets[target.get()];
    entry.target = target;
    return entry;
}

void PublishSession::forgetIfIdle(const PublishTarget *target)
{
    const auto it = m_targets.find(target);
    if (it != m_targets.end() && it->messages.isEmpty() && !it->busy)
        m_targets.erase(it);
}

void PublishSession::setTargetMessages(const PublishTargetPtr &target, const QString &messages)
{
    if (!target)
        return;
    TargetActivity &entry = activity(target);
    entry.messages = messages;
    // Only the latest action's clear counts.
    entry.clear.cancel();
    const PublishTarget *key = target.get();
    entry.clear = startDelayedTask(this, targetMessageClearDelay, [this, key]() {
        const auto it = m_targets.find(key);
        if (it == m_targets.end())
            return;
        it->messages.clear();
        emit targetActivityChanged(key);
        forgetIfIdle(key);
    });
    emit targetActivityChanged(key);
}

void PublishSession::startTargetAction(const PublishTargetPtr &target, const QString &startText,
                                       std::function<QString()> action)
{
    activity(target).busy = true;
    setTargetMessages(target, startText);
    const PublishTarget *key = target.get();
    startDelayedTask(this, kTargetActionDelay, [this, key, action = std::move(action)]() {
        const auto it = m_targets.find(key);
        if (it == m_targets.end())
            return;
        // The entry keeps the target alive, whatever the action does to the list.
        const PublishTargetPtr keep = it->target;
        it->messages.clear();
        const QString text = action();
        TargetActivity &entry = activity(keep);
        entry.busy = false;
        entry.messages = text;
        emit targetActivityChanged(key);
    });
}

bool PublishSession::publishTargetLater(const PublishTargetPtr &target)
{
    if (!target || m_publishing || isTargetBusy(*target) || isRemoving(*target))
        return false;
    startTargetAction(target, QCoreApplication::translate("PublishSession", "🗞️ Publishing"), [this, target]() {
        const Publisher::Outcome outcome = m_publisher.publishTarget(m_changelog, *target, QString());
        if (outcome.written && Publisher::markHeadReleasesPublished(m_changelog))
            emit m_changelog.contentChanged();
        else
            emit m_changelog.viewStateChanged();
        return outcome.messages;
    });
    return true;
}

bool PublishSession::removeTargetLater(const PublishTargetPtr &target)
{
    if (!target || isTargetBusy(*target) || isRemoving(*target))
        return false;
    activity(target).removing = true;
    startTargetAction(target, QCoreApplication::translate("PublishSession", "Deleting"), [this, target]() {
        const ConfigPtr config = m_changelog.config();
        QList<PublishTargetPtr> targets = config->targets();
        const QUuid id = target->id();
        targets.removeIf([&id](const PublishTargetPtr &t) { return t && t->id() == id; });
        config->setTargets(targets);
        Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
        emit m_changelog.contentChanged();
        return QCoreApplication::translate("PublishSession", "Target removed.");
    });
    return true;
}

} // namespace tq
