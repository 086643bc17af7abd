// A window stays on screen while its first web view comes: its native
// window is neither made again nor hidden or covered, from before the view
// is made until the view has shown its page. A raster window whose native
// window Qt makes again for OpenGL composition vanishes for a moment, which
// only happens where there is OpenGL: these tests run on X11 (on $DISPLAY,
// or on an Xvfb started here, as the start-up benches do) and start their
// application object as the program does (see src/app/main.cpp). Without an
// X server they are skipped.

#include "StartedApp.h"
#include "PrivateSettings.h"
#include "XServer.h"

#include "platform/EnglishPlurals.h"
#include "previews/WebViewHost.h"
#include "shell/WelcomeView.h"

#include <QApplication>
#include <QLabel>
#include <QPlatformSurfaceEvent>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstring>

namespace tq {
namespace {

bool g_haveX = false;

// What happens to a top-level widget's native window from now on: whether
// it was destroyed, hidden or covered after having been on screen.
class NativeWindowWatch : public QObject
{
public:
    explicit NativeWindowWatch(QWidget *window) : m_widget(window), m_winId(window->winId()), m_window(window->windowHandle())
    {
        m_exposed = m_window->isExposed();
        m_window->installEventFilter(this);
    }

    bool eventFilter(QObject *, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::PlatformSurface:
            if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType()
                == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
                events << QStringLiteral("destroyed");
            break;
        case QEvent::Hide:
            events << QStringLiteral("hidden");
            break;
        case QEvent::Expose:
            if (m_exposed && !m_window->isExposed())
                events << QStringLiteral("covered");
            m_exposed = m_exposed || m_window->isExposed();
            break;
        default:
            break;
        }
        return false;
    }

    // Still the native window it was, shown and exposed.
    bool unchanged() const
    {
        return m_widget->windowHandle() == m_window && m_widget->winId() == m_winId && m_window->isVisible()
            && m_window->isExposed();
    }

    QStringList events;

private:
    QWidget *m_widget;
    WId m_winId;
    QPointer<QWindow> m_window;
    bool m_exposed = false;
};

// Waits until one of `hosts` has made its web view and that view has loaded
// its page, then a little longer for the frames that show it.
bool waitForShownPage(const QList<WebViewHost *> &hosts)
{
    WebViewHost *made = nullptr;
    if (!QTest::qWaitFor(
            [&] {
                for (WebViewHost *host : hosts) {
                    if (host->hasWebView())
                        made = host;
                }
                return made != nullptr;
            },
            20000))
        return false;
    QWidget *view = made->webView();
    if (view->metaObject()->indexOfSignal("loadFinished(bool)") < 0)
        return false; // the notice that stands in for a missing web engine
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    if (loaded.isEmpty() && !loaded.wait(20000))
        return false;
    QTest::qWait(500);
    return true;
}

// A window is on screen with a panel and a preview's host; the host makes
// its web view (the process's first) once the window has painted.
TEST(FirstWebViewWindow, AWindowKeepsItsNativeWindowWhileItsFirstWebViewComes)
{
    if (!g_haveX)
        GTEST_SKIP() << "no X server";
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("panel")));
    auto *host = new WebViewHost;
    layout->addWidget(host, 1);
    host->setHtmlText(QStringLiteral("<body style=\"background: #c33\"><h1>preview</h1></body>"));
    window.resize(640, 480);
    window.show();
    NativeWindowWatch watch(&window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    ASSERT_TRUE(waitForShownPage({host}));
    EXPECT_TRUE(watch.events.isEmpty()) << watch.events.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(watch.unchanged());
}

// "Start" on the welcome page of a new document's window: the configuration
// panel comes in the same window, and its preview makes its web view.
TEST(FirstWebViewWindow, TheWelcomeWindowStaysOnScreenThroughStartAndThePanelsPreview)
{
    if (!g_haveX)
        GTEST_SKIP() << "no X server";
    test::StartedApp started;
    ASSERT_TRUE(started.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(started.window));
    auto *welcome = qobject_cast<WelcomeView *>(started.window->panelWidget());
    ASSERT_TRUE(welcome);
    NativeWindowWatch watch(started.window);

    welcome->startButton()->click();
    const QList<WebViewHost *> hosts = started.window->panelWidget()->findChildren<WebViewHost *>();
    ASSERT_FALSE(hosts.isEmpty());
    ASSERT_TRUE(waitForShownPage(hosts));
    EXPECT_TRUE(watch.events.isEmpty()) << watch.events.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(watch.unchanged());
}

} // namespace
} // namespace tq

int main(int argc, char **argv)
{
    bool listing = false;
    for (int i = 1; i < argc; ++i)
        listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
    // Listing the tests needs no X server.
    tq::bench::XServer xServer;
    tq::g_haveX = !listing && xServer.ensure();
    qputenv("QT_QPA_PLATFORM", tq::g_haveX ? "xcb" : "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    tq::test::PrivateSettings settings;

    QApplication app(argc, argv);
    tq::EnglishPlurals::install();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
