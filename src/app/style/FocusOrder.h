#pragma once

#include <QList>

class QWidget;

namespace tq {

// The order in which Tab reaches the controls of a view whose rows come and
// go. A widget made after its window is up joins the end of the window's Tab
// order, wherever it is shown; a view that adds rows later puts its parts
// back in the order they are shown with `arrange`.
namespace FocusOrder {

// Makes Tab go through `parts` in this order, each part's own controls (the
// part itself and the widgets in it that Tab reaches) in their present order,
// starting after the first control of the first part that has one. Null
// parts are left out; parts must share one window.
void arrange(const QList<QWidget *> &parts);

} // namespace FocusOrder

} // namespace tq
