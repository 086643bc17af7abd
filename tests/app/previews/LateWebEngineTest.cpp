// The application sets nothing up for the web engine before it makes its
// application object (see src/app/main.cpp): the first preview loads the
// engine and the context it shares. This program starts the same way, so it
// has a main of its own.

#include "previews/WebViewLoader.h"

#include <QApplication>
#include <QOpenGLContext>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QWidget>

#include <gtest/gtest.h>

namespace tq {
namespace {

TEST(LateWebEngine, FirstPreviewLoadsTheEngineAndShowsItsPage)
{
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    ASSERT_EQ(QOpenGLContext::globalShareContext(), nullptr); // nothing made at launch

    QWidget window;
    window.resize(300, 200);
    // The view comes from the library loaded now; it is seen through its
    // meta-object, as the application sees it.
    QWidget *view = WebViewLoader::create(&window);
    ASSERT_TRUE(view->inherits("tq::WebView"));
    EXPECT_NE(QOpenGLContext::globalShareContext(), nullptr);
    view->resize(300, 200);
    QSignalSpy loaded(view, SIGNAL(loadFinished(bool)));
    WebViewLoader::setHtmlText(view, QStringLiteral("<html><head><title>late</title></head><body>page</body></html>"));
    window.show();
    ASSERT_TRUE(loaded.wait(20000) || !loaded.isEmpty());
    EXPECT_TRUE(loaded.first().first().toBool());
    EXPECT_EQ(view->property("title").toString(), QStringLiteral("late"));
}

} // namespace
} // namespace tq

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
