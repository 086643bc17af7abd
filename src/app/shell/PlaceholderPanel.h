#pragma once

#include "PanelContext.h"

#include <QWidget>

namespace tq {

// Stands in for a panel whose subsystem has not registered it yet: the
// panel's title and a short note, and the same title in the toolbar.
class PlaceholderPanel : public QWidget
{
    Q_OBJECT
public:
    PlaceholderPanel(Panel panel, const PanelContext &context, QWidget *parent = nullptr);

    Panel panel() const { return m_panel; }

private:
    Panel m_panel;
};

} // namespace tq
