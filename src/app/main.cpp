#include "shell/ModelDocument.h"
#include "shell/TallyquillApp.h"
#include "shell/UserDialogs.h"

#include "platform/AppIdentity.h"
#include "platform/ProcessMemory.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char **argv)
{
    tq::ProcessMemory::keepFreedMemory();
    // The OpenGL context the web previews share is made when the first one
    // loads the web engine (WebViewLoader), not here.
    QApplication app(argc, argv);
    QApplication::setApplicationName(tq::AppIdentity::name());
    QApplication::setOrganizationName(tq::AppIdentity::name());
    QApplication::setApplicationVersion(tq::AppIdentity::versionText());
    QApplication::setDesktopFileName(tq::AppIdentity::identifier());
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/logo.svg")));

    tq::TallyquillApp tallyquill(std::make_unique<tq::ModelDocumentFactory>(), std::make_unique<tq::WidgetDialogs>());
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    tallyquill.start(arguments);
    return app.exec();
}
