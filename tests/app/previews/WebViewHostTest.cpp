/*
 * Tests WebViewHost, which keeps HTML text and a page background until it makes its web view,
 * along with the panes built on it. On screen, the host paints without a view first, then makes
 * one, emits webViewMade once and hands it the last text set; text set later goes straight to the
 * view. A hidden host makes no view on its own, but calling webView() makes it at once with the
 * kept text.
 */
#include "PreviewFixtures.h"

#include "model/Template.h"
#include "previews/BrowserView.h"
#include "previews/MarkdownView.h"
#include "previews/PreviewMarkdownView.h"
#include "previews/WebView.h"
#include "previews/WebViewHost.h"

#include <QEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace tq {
namespace {

// Notes whether `host` had its web view each time it painted.
class PaintWatch : public QObject
{
public:
    // The filter is installed on the host so it sees the host's own paint events. It returns false
    // so painting goes on as usual.
    explicit PaintWatch(WebViewHost *host) : m_host(host) { host->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Records, for each paint, whether the view existed at that moment.
        if (event->type() == QEvent::Paint)
            viewAtPaint.push_back(m_host->hasWebView());
        return false;
    }
    std::vector<bool> viewAtPaint;

private:
    WebViewHost *m_host;
};

WebView *webViewOf(WebViewHost &host) { return qobject_cast<WebView *>(host.webView()); }

TEST(WebViewHost, PaintsFirstAndThenMakesTheViewWithTheLastPage)
{
    QWidget window;
    auto *host = new WebViewHost(&window);
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(host);
    window.resize(300, 200);
    host->setPageBackground(Qt::white);
    host->setHtmlText(QStringLiteral("<p>first</p>"));
    // Both texts are set before any view exists; only the last may reach the view.
    host->setHtmlText(QStringLiteral("<p>last</p>"));
    // The watch is installed before the window shows, so the host's first paint is recorded.
    PaintWatch watch(host);
    QSignalSpy made(host, &WebViewHost::webViewMade);

    window.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return host->hasWebView(); }, 5000));
    ASSERT_FALSE(watch.viewAtPaint.empty());
    EXPECT_FALSE(watch.viewAtPaint.front()); // the frame came before the view
    EXPECT_EQ(made.count(), 1);
    ASSERT_NE(webViewOf(*host), nullptr);
    EXPECT_EQ(webViewOf(*host)->htmlText(), QStringLiteral("<p>last</p>"));
    EXPECT_EQ(webViewOf(*host)->page()->backgroundColor(), QColor(Qt::white));

    // Pages given afterwards go straight to the view.
    host->setHtmlText(QStringLiteral("<p>later</p>"));
    EXPECT_EQ(webViewOf(*host)->htmlText(), QStringLiteral("<p>later</p>"));
    EXPECT_EQ(made.count(), 1);
}

TEST(WebViewHost, MakesNoViewOffScreenUntilAskedForIt)
{
    QWidget window;
    auto *shown = new QWidget(&window);
    auto *hidden = new WebViewHost(&window); // like a preview on a tab not chosen
    hidden->hide();
    auto *layout = new QVBoxLayout(&window);
    layout->addWidget(shown);
    layout->addWidget(hidden);
    hidden->setHtmlText(QStringLiteral("<p>kept</p>"));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(50);
    // The window was exposed and given 50 ms more, and the hidden host still made no view.
    EXPECT_FALSE(hidden->hasWebView());

    // Asking for the view makes it at once, even while hidden, and the kept text reaches it.
    ASSERT_NE(webViewOf(*hidden), nullptr);
    EXPECT_TRUE(hidden->hasWebView());
    EXPECT_EQ(webViewOf(*hidden)->htmlText(), QStringLiteral("<p>kept</p>"));
}

// The preview panes hand the page they would show to the view once it is
// made, the Markdown page in the appearance of that moment.
TEST(WebViewHost, PanesShowTheirPageWhenTheViewIsMade)
{
    ChangelogPtr changelog = test::makeDocument(1);
    TemplatePtr html = test::templateOfKind(*changelog, QStringLiteral("HTML"));
    ASSERT_TRUE(html);
    html->setPreviewContent(QStringLiteral("<h1>stored</h1>"));
    BrowserView browser(changelog, html);
    // The browser pane starts from the template's stored preview and passes it to the view.
    EXPECT_EQ(qobject_cast<WebView *>(browser.webView())->htmlText(), QStringLiteral("<h1>stored</h1>"));

    MarkdownView markdown;
    markdown.setMarkdown(QStringLiteral("# Title"));
    const QString page = markdown.pageHtml();
    EXPECT_TRUE(page.contains(QStringLiteral("<h1>Title</h1>")));
    // The Markdown view's web view receives exactly the page that pageHtml returns.
    EXPECT_EQ(qobject_cast<WebView *>(markdown.webView())->htmlText(), page);
}

} // namespace
} // namespace tq
