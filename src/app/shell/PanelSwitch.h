#pragma once

#include "PanelContext.h"

namespace tq {

// Shows `panel` in the document's windows: sets the document's current
// panel, stores its number in "lastUsedPanel" when asked to remember it, and
// announces the view change (no edit). Panels' toolbar buttons pass
// Remember; menu commands and editors opening or closing pass Forget.
void switchPanel(ShellDocument *document, Panel panel, PanelMemory memory);

} // namespace tq
