// One click on the welcome page's "Start" in a new document's window, as the
// program starts (see src/app/main.cpp): once the window has painted the
// welcome page and gone idle, the probe clicks "Start" and measures from the
// click to the configuration panel's first painted frame, and to the moment
// its preview made its web view; prints both in milliseconds on one line
// ("-1" for a web view not made within 20 s). tq-welcome-start-bench runs it.
//
//     tq-welcome-start-probe SETTINGS_DIR [--engine-loaded]
//
// With --engine-loaded the web engine is loaded a second before the click,
// by a web view in a window of its own that is never shown: the same click
// with nothing left to load.

#include "FirstWindowTimer.h"

#include "previews/WebViewHost.h"
#include "previews/WebViewLoader.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/ModelDocument.h"
#include "shell/TallyquillApp.h"
#include "shell/UserDialogs.h"
#include "shell/WelcomeView.h"

#include "platform/AppIdentity.h"
#include "platform/ProcessMemory.h"
#include "platform/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSettings>

#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>

namespace {

using tq::bench::FirstExpose;

// Notes the first frame a widget paints: it paints while its window paints
// that frame, so the frame is on screen on the next turn of the event loop.
class FirstPaint : public QObject
{
public:
    FirstPaint(QWidget *widget, std::function<void()> painted) : m_painted(std::move(painted))
    {
        widget->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && !m_done) {
            m_done = true;
            QTimer::singleShot(0, QCoreApplication::instance(), m_painted);
        }
        return false;
    }

private:
    std::function<void()> m_painted;
    bool m_done = false;
};

// Loads the web engine: a web view, in a window that is never shown, is
// given a page (the engine starts while the page is given).
void loadWebEngine(QWidget *holder)
{
    QWidget *view = tq::WebViewLoader::create(holder);
    tq::WebViewLoader::setHtmlText(view, QStringLiteral("<p>loaded</p>"));
}

} // namespace

int main(int argc, char **argv)
{
    // The memory policy of the application (src/app/main.cpp).
    tq::ProcessMemory::keepFreedMemory();
    const QString settings = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    const bool engineLoaded = argc > 2 && std::strcmp(argv[2], "--engine-loaded") == 0;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings);
    QApplication app(argc, argv);
    QApplication::setApplicationName(tq::AppIdentity::name());
    QApplication::setOrganizationName(tq::AppIdentity::name());
    // A new document on the welcome page, without the release notes.
    tq::UserDefaults::standard().setLastUsedPanel(0);
    tq::UserDefaults::standard().setLastUsedAppBuild(std::numeric_limits<qint32>::max());

    tq::TallyquillApp tallyquill(std::make_unique<tq::ModelDocumentFactory>(), std::make_unique<tq::WidgetDialogs>(),
                                 settings + QStringLiteral("/recovery"));
    QElapsedTimer sinceClick;
    double panelMs = -1;
    double webViewMs = -1;
    bool printed = false;
    std::unique_ptr<FirstPaint> panelPaint;
    QWidget engineHolder;

    auto print = [&] {
        if (std::exchange(printed, true))
            return;
        std::printf("%.1f %.1f\n", panelMs, webViewMs);
        std::fflush(stdout);
        QCoreApplication::quit();
    };
    auto click = [&] {
        tq::DocumentWindow *window = tallyquill.controller().windows().value(0);
        auto *welcome = window ? qobject_cast<tq::WelcomeView *>(window->panelWidget()) : nullptr;
        if (!welcome) {
            std::fprintf(stderr, "no welcome page\n");
            QCoreApplication::exit(1);
            return;
        }
        sinceClick.start();
        welcome->startButton()->click();
        QWidget *panel = window->panelWidget();
        const QList<tq::WebViewHost *> hosts = panel->findChildren<tq::WebViewHost *>();
        panelPaint = std::make_unique<FirstPaint>(panel, [&, withView = !hosts.isEmpty()] {
            panelMs = double(sinceClick.nsecsElapsed()) / 1e6;
            if (!withView || webViewMs >= 0)
                print();
        });
        for (tq::WebViewHost *host : hosts) {
            QObject::connect(
                host, &tq::WebViewHost::webViewMade, &app,
                [&] {
                    if (webViewMs < 0)
                        webViewMs = double(sinceClick.nsecsElapsed()) / 1e6;
                    if (panelMs >= 0)
                        print();
                },
                Qt::QueuedConnection);
        }
        QTimer::singleShot(20000, &app, print);
    };
    // Once the welcome page is on screen and the window has done what it
    // does in idle time after its first frame (building panels ahead).
    FirstExpose probe([&] {
        QTimer::singleShot(500, &app, [&] {
            if (!engineLoaded) {
                click();
                return;
            }
            // The page's own work on the engine's side is done meanwhile.
            loadWebEngine(&engineHolder);
            QTimer::singleShot(1000, &app, click);
        });
    });
    app.installEventFilter(&probe);
    tallyquill.start({});
    const int result = app.exec();
    for (tq::DocumentWindow *window : tallyquill.controller().windows())
        window->setEdited(false);
    return result;
}
