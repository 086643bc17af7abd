#include "PanelFactory.h"

#include "PlaceholderPanel.h"
#include "WelcomeView.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QSet>
#include <QWidget>

namespace tq {

namespace {
QHash<int, PanelFactory::Builder> &builders()
{
    static QHash<int, PanelFactory::Builder> registry;
    return registry;
}

QSet<int> &keptPanels()
{
    static QSet<int> kept;
    return kept;
}
} // namespace

void PanelFactory::registerPanel(Panel panel, Builder builder, PanelReuse reuse)
{
    builders().insert(int(panel), std::move(builder));
    if (reuse == PanelReuse::Keep)
        keptPanels().insert(int(panel));
    else
        keptPanels().remove(int(panel));
}

void PanelFactory::unregisterPanel(Panel panel)
{
    builders().remove(int(panel));
    keptPanels().remove(int(panel));
}

bool PanelFactory::keepsPanel(Panel panel)
{
    return keptPanels().contains(int(panel)) && hasPanel(panel);
}

bool PanelFactory::hasPanel(Panel panel)
{
    return builders().contains(int(panel));
}

QWidget *PanelFactory::create(Panel panel, const PanelContext &context)
{
    const auto it = builders().constFind(int(panel));
    if (it != builders().constEnd() && *it) {
        if (QWidget *widget = (*it)(context))
            return widget;
    }
    if (panel == Panel::Welcome)
        return new WelcomeView(context);
    return new PlaceholderPanel(panel, context);
}

namespace {
int sidebarSlot(const QWidget *panel)
{
    return panel ? panel->metaObject()->indexOfMethod("toggleSidebar()") : -1;
}
} // namespace

bool PanelFactory::hasSidebar(const QWidget *panel)
{
    return sidebarSlot(panel) >= 0;
}

bool PanelFactory::toggleSidebar(QWidget *panel)
{
    const int index = sidebarSlot(panel);
    if (index < 0)
        return false;
    return panel->metaObject()->method(index).invoke(panel, Qt::DirectConnection);
}

QString PanelFactory::title(Panel panel)
{
    switch (panel) {
    case Panel::Welcome:
        return QCoreApplication::translate("tq::PanelFactory", "Welcome");
    case Panel::Changes:
        return QCoreApplication::translate("tq::PanelFactory", "Releases");
    case Panel::Templates:
        return QCoreApplication::translate("tq::PanelFactory", "Templates");
    case Panel::Config:
        return QCoreApplication::translate("tq::PanelFactory", "Configuration");
    case Panel::Publish:
        return QCoreApplication::translate("tq::PanelFactory", "Publisher");
    case Panel::RtfTemplate:
        return QCoreApplication::translate("tq::PanelFactory", "Rich Text Template");
    case Panel::CommitSelector:
        return QCoreApplication::translate("tq::PanelFactory", "Commits");
    }
    return {};
}

} // namespace tq
