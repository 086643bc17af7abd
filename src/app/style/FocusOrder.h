#pragma once

#include <QList>

class QWidget;

namespace tq {

// The order in which Tab reaches the controls of a view whose rows come and
// go. A widget made after its window is up joins the end of the window's Tab
// order, wherever it is shown; a view that adds rows later puts its parts
// back in the order they are shown with `arrange`, or in the order they are
// read with `followReading`.
namespace FocusOrder {

// Makes Tab go through `parts` in this order, each part's own controls (the
// part itself and the widgets in it that Tab reaches) in their present order,
// starting after the first control of the first part that has one. Null
// parts are left out; parts must share one window.
void arrange(const QList<QWidget *> &parts);

// Makes Tab go through the controls in `root` in the order they are read,
// taken from the widgets themselves: a widget comes before the widgets it
// holds; the widgets one holds come in the order of its layout (a column top
// to bottom, a row in the reading direction), any it holds outside its layout
// after them, top to bottom and then in the reading direction. Widgets made
// or moved at any time take their place by where they are shown. A widget
// that hands its focus to another inside it (a tab widget, a web view) takes
// its place in front of what it holds, so Tab that reaches it goes on from
// there, whichever way it goes. The
// controls keep root's place in the window's Tab order: after the control
// that Tab reached before the first of them. Cheap when the order holds
// already, so a view whose parts come and go calls it each time Tab is about
// to move within it (focusNextPrevChild).
void followReading(QWidget *root);

} // namespace FocusOrder

} // namespace tq
