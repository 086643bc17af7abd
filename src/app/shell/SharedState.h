#pragma once

#include "NotificationManagerState.h"
#include "ReleaseState.h"
#include "TemplateState.h"
#include "TrashShowState.h"

namespace tq {

// The four state objects that every window of the application shares. The
// application makes exactly one; none of them is stored anywhere.
struct SharedState
{
    TrashShowState trashShowState;
    ReleaseState releaseState;
    TemplateState templateState;
    NotificationManagerState notificationManagerState;
};

} // namespace tq
