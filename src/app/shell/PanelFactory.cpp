#include "PanelFactory.h"

#include "PlaceholderPanel.h"
#include "WelcomeView.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaMethod>
#include <QSet>
#include <QWidget>

#include <algorithm>

namespace tq {

namespace {
QHash<int, PanelFactory::Builder> &builders()
{
    static QHash<int, PanelFactory::Builder> registry;
    return registry;
}

QSet<int> &keptSet()
{
    static QSet<int> kept;
    return kept;
}
} // namespace

void PanelFactory::registerPanel(Panel panel, Builder builder, PanelReuse reuse)
{
    builders().insert(int(panel), std::move(builder));
    if (reuse == PanelReuse::Keep)
        keptSet().insert(int(panel));
    else
        keptSet().remove(int(panel));
}

void PanelFactory::unregisterPanel(Panel panel)
{
    builders().remove(int(panel));
    keptSet().remove(int(panel));
}

bool PanelFactory::keepsPanel(Panel panel)
{
    return keptSet().contains(int(panel)) && hasPanel(panel);
}

bool PanelFactory::hasPanel(Panel panel)
{
    return builders().contains(int(panel));
}

QList<Panel> PanelFactory::keptPanels()
{
    QList<Panel> panels;
    for (const int panel : std::as_const(keptSet())) {
        if (hasPanel(Panel(panel)))
            panels.append(Panel(panel));
    }
    std::sort(panels.begin(), panels.end());
    return panels;
}

QWidget *PanelFactory::build(Panel panel, const PanelContext &context)
{
    const auto it = builders().constFind(int(panel));
    return it != builders().constEnd() && *it ? (*it)(context) : nullptr;
}

QWidget *PanelFactory::create(Panel panel, const PanelContext &context)
{
    if (QWidget *widget = build(panel, context))
        return widget;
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
