#pragma once

#include <QString>

class QLabel;
class QToolBar;

namespace tq {

// Adds a centred panel title to a window toolbar: a flexible space, the title
// in the title font ("CormorantGaramond-BoldItalic", 24) in the named colour,
// and another flexible space. Buttons added afterwards sit at the right end.
// The colour follows the appearance.
QLabel *addToolBarTitle(QToolBar *toolBar, const QString &text, const QString &colorName);

// A flexible space for a toolbar.
void addToolBarSpacer(QToolBar *toolBar);

} // namespace tq
