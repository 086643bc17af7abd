#pragma once

#include "model/Panel.h"

#include <memory>

class QToolBar;

namespace tq {

class Changelog;
class DocumentWindow;
class ShellDocument;
struct SharedState;

// What a panel is built with: its document window, the window's document and
// model root, the application's shared state and the window's toolbar.
//
// The toolbar shows nothing of other panels when a panel is built, so a panel
// adds its title and buttons to it freely; they go away with the panel, or
// hide and come back with a panel the window keeps.
//
// A panel the window keeps may be built ahead, out of view, while another
// panel is shown (`outOfView`): it then makes what it shows but does nothing
// of coming into view (sharing a selection, logging its appearance,
// answering requests) until it is first shown. Its toolbar items are hidden
// by the window as soon as it is built.
struct PanelContext
{
    DocumentWindow *window = nullptr;
    ShellDocument *document = nullptr;
    std::shared_ptr<Changelog> changelog;
    SharedState *shared = nullptr;
    QToolBar *toolBar = nullptr;
    bool outOfView = false;
};

// How a panel switch is remembered: the toolbar buttons of the panels and the
// welcome page's buttons store the panel in "lastUsedPanel", every other
// switch (menu commands, editors opening and closing) does not.
enum class PanelMemory { Remember, Forget };

} // namespace tq
