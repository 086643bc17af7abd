#pragma once

class QAction;
class QStyleOptionMenuItem;
class QWidget;

namespace tq {

// The look of a menu item that stands for a button of its own (the Help
// menu's "Release Notes"): its text in the appearance's primary text colour,
// with 1 pixel more room above it and 2 below. ControlStyle draws it.
//
//     MenuButtonStyling::apply(releaseNotesAction);
class MenuButtonStyling
{
public:
    static constexpr int kTopPadding = 1;
    static constexpr int kBottomPadding = 2;

    static void apply(QAction *action);
    static bool isApplied(const QAction *action);

    // The styled action of `menu` that `option` describes (found by its
    // text), or none.
    static QAction *styledAction(const QWidget *menu, const QStyleOptionMenuItem &option);
};

} // namespace tq
