/*
 * Checks that WebView shows an HTML template without running its scripts and without reaching the
 * network or the file system. It also checks that a page too large for the engine is replaced by a
 * notice, and that every view shares one off-the-record profile with scripting and local cross
 * access turned off. Each loading test waits for the page's loadFinished through loadAndWait. Two
 * tests load the same page into a plain QWebEngineView as a control, so a passing check shows
 * something WebView stopped, not a page that would have done nothing anyway.
 */
#include "previews/WebView.h"

#include <QSignalSpy>
#include <QTest>
#include <QWebEngineSettings>
#include <QTcpServer>
#include <QWebEnginePage>
#include <QWebEngineProfile>

#include <gtest/gtest.h>

namespace tq {
namespace {

bool loadAndWait(QWebEngineView &view, const std::function<void()> &load)
{
    // The spy exists before load() is called, so a loadFinished emitted during the load itself is
    // still counted. The helper returns false if no load finishes within 20 seconds.
    QSignalSpy finished(view.page(), &QWebEnginePage::loadFinished);
    load();
    return finished.wait(20000);
}

TEST(WebView, RunsNoScriptOfTheTemplate)
{
    WebView view;
    view.resize(400, 300);
    const QString html = QStringLiteral(
        "<!DOCTYPE html><html><head><title>untouched</title></head><body>"
        "<script>document.title = 'script ran';</script>"
        "<img src=\"data:,x\" onerror=\"document.title = 'handler ran'\">"
        "<p>Text</p></body></html>");
    ASSERT_TRUE(loadAndWait(view, [&] { view.setHtmlText(html); }));
    // The image fails only after loading, so its onerror handler would run late; the short wait
    // gives it time to change the title before the title is read.
    QTest::qWait(200);
    EXPECT_EQ(view.title(), QStringLiteral("untouched"));
    // htmlText gives back the source exactly as it was set.
    EXPECT_EQ(view.htmlText(), html);
}

// The same page in a plain view does run the script, so the check above
// looks at something that would happen.
TEST(WebView, PlainViewWouldRunTheScript)
{
    QWebEngineView view;
    ASSERT_TRUE(loadAndWait(view, [&] {
        view.setHtml(QStringLiteral("<html><head><title>untouched</title></head><body>"
                                    "<script>document.title = 'script ran';</script></body></html>"));
    }));
    EXPECT_EQ(view.title(), QStringLiteral("script ran"));
}

TEST(WebView, LoadsNothingFromTheNetworkOrTheFileSystem)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    const QString base = QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort());
    const QString html = QStringLiteral(
        "<html><head><link rel=\"stylesheet\" href=\"%1style.css\"></head><body>"
        "<img src=\"%1image.png\"><img src=\"file:///etc/hostname\"><img src=\"relative.png\">"
        "<iframe src=\"%1frame.html\"></iframe><iframe src=\"file:///etc/hostname\"></iframe>"
        "<video src=\"%1clip.mp4\" autoplay></video>"
        "<meta http-equiv=\"refresh\" content=\"0; url=%1refresh\"></body></html>").arg(base);

    // blockedRequestCount is static and earlier tests may already have raised it, so only the
    // increase from this page is checked.
    const int blockedBefore = WebView::blockedRequestCount();
    WebView view;
    view.resize(400, 300);
    view.show();
    ASSERT_TRUE(loadAndWait(view, [&] { view.setHtmlText(html); }));
    // A second after loadFinished, the refresh, the frames and the video have had time to try; any
    // connection they made would show as pending on the server.
    QTest::qWait(1000);
    EXPECT_FALSE(server.hasPendingConnections());
    // The view still holds its data URL, so the zero-second meta refresh did not navigate it to
    // the server.
    EXPECT_EQ(view.url().scheme(), QStringLiteral("data"));
    // At least three of the stylesheet, image, frame, video and file requests must have been
    // counted as blocked.
    EXPECT_GE(WebView::blockedRequestCount() - blockedBefore, 3);

    // Control: a plain view with the same content does reach the server.
    QWebEngineView plain;
    plain.setHtml(html);
    // Without this control, a server that nothing could reach would make the checks above pass as
    // well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.hasPendingConnections(); }, 10000));
}

TEST(WebView, PageTooLargeForTheEngineShowsANotice)
{
    WebView view;
    // 1024 × 1024 copies of a character that takes two bytes in UTF-8 make the page larger than
    // two megabytes once encoded.
    const QString huge = QStringLiteral("<html><head><title>huge</title></head><body>")
        + QString(1024 * 1024, QChar(0x00E9)) + QStringLiteral("</body></html>");
    ASSERT_TRUE(loadAndWait(view, [&] { view.setHtmlText(huge); }));
    EXPECT_EQ(view.htmlText(), huge);
    QString shown;
    // toPlainText answers asynchronously through the callback, so the text is only known after the
    // wait below.
    view.page()->toPlainText([&](const QString &text) { shown = text; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 5000));
    EXPECT_EQ(shown, QStringLiteral("The preview is too large to show."));
}

TEST(WebView, ProfileIsPrivateAndLocked)
{
    QWebEngineProfile *profile = WebView::profile();
    EXPECT_TRUE(profile->isOffTheRecord());
    // A second call returns the same profile object.
    EXPECT_EQ(profile, WebView::profile());
    WebView view;
    const QWebEngineSettings *settings = view.page()->settings();
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::JavascriptEnabled));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls));
    EXPECT_FALSE(settings->testAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls));
    // The view's page uses that shared profile rather than one of its own.
    EXPECT_EQ(view.page()->profile(), profile);
}

} // namespace
} // namespace tq
