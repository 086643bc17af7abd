#pragma once

namespace tq {

// Makes sure the application's compiled-in resources (":/images", ":/colors",
// ":/symbols", ":/releasenotes", ":/help") are registered. The resources live
// in a static library, so something has to refer to them; every reader in the
// shell calls this first. Cheap after the first call.
void ensureAppResources();

} // namespace tq
