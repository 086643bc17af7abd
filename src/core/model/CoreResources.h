#pragma once

namespace tq {

// Registers the core library's compiled-in resources (":/templates/...",
// ":/languages/...", ":/AutocompleteJSON/..."). Cheap after the first call.
// Needed because the resource object sits in a static library and is not
// linked in unless something refers to it.
void ensureCoreResources();

} // namespace tq
