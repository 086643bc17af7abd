// One start-up of Tallyquill as the program starts (see src/app/main.cpp),
// measured from the moment the kernel started the process to the first
// painted frame; prints the milliseconds and the peak resident KiB.
// tq-startup-bench runs it.
//
//     tq-startup-probe SETTINGS_DIR [DOCUMENT]
//
// With a document it opens that on the releases panel and, after the first
// frame, waits until the first preview's web view has been made; it prints
// a second line with the milliseconds and peak KiB at that moment, and a
// third once that view has painted its page: the first frame its render
// widget paints after the page loaded ("none" for either when it did not
// come within 20 s).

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
#include <QPointer>
#include <QSettings>

using tq::bench::FirstExpose;

namespace {

// Calls `painted` once `view` (a web view, seen through its meta-object) has
// loaded its page and a widget of it has painted a frame after that: the
// frame is on screen on the next turn of the event loop.
class PagePainted : public QObject
{
    Q_OBJECT
public:
    PagePainted(QWidget *view, std::function<void()> painted) : m_view(view), m_painted(std::move(painted))
    {
        QObject::connect(view, SIGNAL(loadFinished(bool)), this, SLOT(noteLoaded()));
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && m_loaded && !m_done && m_view && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (widget == m_view || m_view->isAncestorOf(widget)) {
                m_done = true;
                QTimer::singleShot(0, this, m_painted);
            }
        }
        return false;
    }

private slots:
    void noteLoaded() { m_loaded = true; }

private:
    QPointer<QWidget> m_view;
    std::function<void()> m_painted;
    bool m_loaded = false;
    bool m_done = false;
};

} // namespace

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

    // The lines still to print after the first frame's.
    int linesLeft = 2;
    auto printLine = [&] {
        FirstExpose::printNow();
        --linesLeft;
    };
    std::unique_ptr<PagePainted> pagePainted;
    auto webViewMade = [&] {
        if (linesLeft < 2)
            return; // another host's view came first
        printLine();
        QWidget *view = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets()) {
            for (tq::WebViewHost *host : top->findChildren<tq::WebViewHost *>()) {
                if (host->hasWebView() && !view)
                    view = host->webView();
            }
        }
        if (!view || view->metaObject()->indexOfSignal("loadFinished(bool)") < 0) {
            std::printf("none\n");
            QCoreApplication::quit();
            return;
        }
        pagePainted = std::make_unique<PagePainted>(view, [&] {
            printLine();
            QCoreApplication::quit();
        });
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
        QTimer::singleShot(hosts ? 20000 : 0, &app, [&] {
            for (; linesLeft > 0; --linesLeft)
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

#include "StartupProbe.moc"
