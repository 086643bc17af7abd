#include "AppResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initAppResourcesOnce()
{
    Q_INIT_RESOURCE(tallyquill_app_resources);
}

namespace tq {

void ensureAppResources()
{
    static const bool done = [] {
        initAppResourcesOnce();
        return true;
    }();
    Q_UNUSED(done);
}

} // namespace tq
