#pragma once

#include "PanelContext.h"

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace tq {

// The panels a document window can show, one builder per Panel.
//
// A subsystem provides its panel by registering a builder at start-up:
//
//     // releases/ReleasesExtension.h
//     namespace tq { void registerReleasesExtension(); }
//
//     // releases/ReleasesExtension.cpp
//     void tq::registerReleasesExtension()
//     {
//         PanelFactory::registerPanel(Panel::Changes, [](const PanelContext &context) -> QWidget * {
//             return new ChangesManagerView(context);
//         });
//     }
//
//     # releases/CMakeLists.txt
//     tq_add_shell_extension(tq::registerReleasesExtension releases/ReleasesExtension.h)
//
// tq_add_shell_extension makes the application call the function once before
// the first window opens (registerShellExtensions()); nothing in the shell
// needs to change. The welcome panel is the shell's own; other panels without
// a builder show a placeholder.
//
// The window builds a new panel each time it switches to it (so the panel's
// transient state starts afresh) and deletes the old one, unless the panel
// was registered with PanelReuse::Keep: the window then keeps the panel it
// built, hidden while another one is shown, and shows it again on the next
// switch, with the toolbar items it added while it was built. A kept panel
// keeps following its model while hidden and does again, each time it is
// shown (a non-spontaneous show event), what it must do on coming into view;
// it adds toolbar items only while it is built. Once a window has painted,
// it builds the kept panels it does not show ahead in idle time, out of view
// (PanelContext::outOfView), so that the first switch to one only shows it. A panel reaches the
// document through the context (context.document / context.changelog) and
// switches panels with DocumentWindow::switchPanel. A panel widget that has a
// sidebar offers a slot `void toggleSidebar()` (under `public slots:` or
// Q_INVOKABLE); the View menu's "Toggle Sidebar" calls it, and is disabled
// while the panel shown has none.
enum class PanelReuse { BuildAfresh, Keep };

class PanelFactory
{
public:
    using Builder = std::function<QWidget *(const PanelContext &)>;

    // Replaces any builder registered before for `panel`.
    static void registerPanel(Panel panel, Builder builder, PanelReuse reuse = PanelReuse::BuildAfresh);
    static void unregisterPanel(Panel panel);
    static bool hasPanel(Panel panel);
    // Whether a window keeps the panel it built (see above).
    static bool keepsPanel(Panel panel);

    // The panels registered with PanelReuse::Keep.
    static QList<Panel> keptPanels();

    // A new panel widget (without parent); a placeholder when none is registered.
    static QWidget *create(Panel panel, const PanelContext &context);
    // The registered builder's panel widget (without parent); nullptr when
    // none is registered or the builder makes none for this context.
    static QWidget *build(Panel panel, const PanelContext &context);

    // The panel's name as shown in placeholders and titles.
    static QString title(Panel panel);

    // Whether a panel widget offers the toggleSidebar() slot, and calling it;
    // false when it has none.
    static bool hasSidebar(const QWidget *panel);
    static bool toggleSidebar(QWidget *panel);
};

// Calls every function registered with tq_add_shell_extension (generated).
void registerShellExtensions();

} // namespace tq
