#pragma once

#include "model/Panel.h"

#include <functional>
#include <memory>

class QToolBar;

namespace tq {

class Changelog;
class FileChooser;
class NotificationSender;
class Publisher;

// What the publisher panel and its rows work with. The application fills it
// from the window's panel context; tests fill it with their own pieces.
struct PublisherServices
{
    std::shared_ptr<Changelog> changelog;
    Publisher *publisher = nullptr;
    FileChooser *chooser = nullptr;
    // May be null: runs then post no notification.
    NotificationSender *notifications = nullptr;
    // Where the panel puts its title and buttons; may be null.
    QToolBar *toolBar = nullptr;
    // Shows another panel of the window, remembering the choice.
    std::function<void(Panel)> switchPanel;
};

} // namespace tq
