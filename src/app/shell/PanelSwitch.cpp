#include "PanelSwitch.h"

#include "ShellDocument.h"

#include "platform/UserDefaults.h"

namespace tq {

void switchPanel(ShellDocument *document, Panel panel, PanelMemory memory)
{
    if (!document)
        return;
    document->setCurrentPanel(panel);
    if (memory == PanelMemory::Remember)
        UserDefaults::standard().setLastUsedPanel(int(panel));
    document->sendViewChange();
}

} // namespace tq
