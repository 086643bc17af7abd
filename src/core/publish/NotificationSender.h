#pragma once

#include <QString>

#include <optional>

namespace tq {

// Something that can tell the user, outside the application's windows, that
// a piece of work is done. The publisher posts through it at the end of a
// publishing run; tests replace it.
class NotificationSender
{
public:
    virtual ~NotificationSender() = default;

    // Schedules one notification to be shown `launchIn` seconds from now. A
    // request that is still waiting is replaced by a newer one. Never fails
    // loudly: a notification that cannot be shown is dropped.
    virtual void sendNotification(const QString &title, const std::optional<QString> &subtitle,
                                  const QString &body, double launchIn) = 0;
};

} // namespace tq
