/*
 * A main window titled with the application's name that shows only a centred label, opening at
 * 1100 by 720.
 */
#include "MainWindow.h"

#include "platform/AppIdentity.h"

#include <QLabel>

namespace tq {

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
{
    setWindowTitle(AppIdentity::name());
    auto *label = new QLabel(tr("Tallyquill"), this);
    label->setAlignment(Qt::AlignCenter);
    setCentralWidget(label);
    resize(1100, 720);
}

} // namespace tq
