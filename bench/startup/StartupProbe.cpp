// One start-up of Tallyquill as the program starts (see src/app/main.cpp),
// measured from the moment the kernel started the process to the first
// painted frame; prints the milliseconds and the peak resident KiB.
// tq-startup-bench runs it.
//
//     tq-startup-probe SETTINGS_DIR [DOCUMENT]
//
// With a document it opens that on the releases panel and, after the first
// frame, waits until the first preview's web view has been made; it prints
// a second line with the milliseconds and peak KiB at that moment ("none"
// when no preview made one within 20 s).

#include "FirstWindowTimer.h"

#include "previews/WebViewHost.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/ModelDocument.h"
#include "shell/TallyquillApp.h"
#include "shell/UserDialogs.h"

#include "platform/AppIdentity.h"
#include "platform/ProcessMemory.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

using tq::bench::FirstExpose;

int main(int argc, char **argv)
{
    // The memory policy of the application (src/app/main.cpp).
    tq::ProcessMemory::keepFreedMemory();
    // The settings of one benchmark run (argv[1]); the launches after the
    // first show no release notes.
    const QString settings = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const QString document = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    QApplication app(argc, argv);
    QApplication::setApplicationName(tq::AppIdentity::name());
    QApplication::setOrganizationName(tq::AppIdentity::name());
    if (!document.isEmpty())
        tq::UserDefaults::standard().setLastUsedPanel(1);

    auto webViewMade = [] {
        FirstExpose::printNow();
        QCoreApplication::quit();
    };
    auto painted = [&] {
        FirstExpose::printNow();
        if (document.isEmpty()) {
            QCoreApplication::quit();
            return;
        }
        int hosts = 0;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (tq::WebViewHost *host : top->findChildren<tq::WebViewHost *>()) {
                ++hosts;
                if (host->hasWebView()) {
                    webViewMade();
                    return;
                }
                QObject::connect(host, &tq::WebViewHost::webViewMade, &app, webViewMade, Qt::QueuedConnection);
            }
        }
        QTimer::singleShot(hosts ? 20000 : 0, &app, [] {
            std::printf("none\n");
            QCoreApplication::quit();
        });
    };
    FirstExpose probe(document.isEmpty() ? std::function<void()>() : std::function<void()>(painted));
    app.installEventFilter(&probe);
    tq::TallyquillApp tallyquill(std::make_unique<tq::ModelDocumentFactory>(), std::make_unique<tq::WidgetDialogs>(),
                                 settings + QStringLiteral("/recovery"));
    tallyquill.start(document.isEmpty() ? QStringList() : QStringList{document});
    const int result = app.exec();
    for (tq::DocumentWindow *window : tallyquill.controller().windows())
        window->setEdited(false);
    return result;
}
