/*
 * Registers the core resource bundle exactly once, even when several threads call
 * ensureCoreResources together.
 */
#include "CoreResources.h"

#include <QtCore/qglobal.h>

#include <mutex>

static void initCoreResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this call sits in a static
    // function outside tq.
    Q_INIT_RESOURCE(tallyquill_core_resources);
}

namespace tq {

void ensureCoreResources()
{
    static std::once_flag once;
    std::call_once(once, initCoreResources);
}

} // namespace tq
