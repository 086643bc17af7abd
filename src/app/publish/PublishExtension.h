#pragma once

namespace tq {

struct SharedState;
class NotificationSender;

// Plugs publishing into the application at start-up: the publisher panel,
// the menu command "Publish the changelog" and the desktop notification
// sender (whose creation asks the notification service once).
void registerPublishExtension();

// The application's notification sender, kept in the shared state.
NotificationSender *notificationSender(SharedState *shared);

} // namespace tq
