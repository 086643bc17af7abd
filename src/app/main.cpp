#include "shell/MainWindow.h"

#include "platform/AppIdentity.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(tq::AppIdentity::name());
    QApplication::setOrganizationName(tq::AppIdentity::name());
    QApplication::setApplicationVersion(tq::AppIdentity::versionText());
    QApplication::setDesktopFileName(tq::AppIdentity::identifier());

    tq::MainWindow window;
    window.show();
    return app.exec();
}
