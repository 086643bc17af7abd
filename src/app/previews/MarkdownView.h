#pragma once

#include <QColor>
#include <QWidget>

namespace tq {

class WebViewHost;

// The colours and font of the Markdown rendering.
struct MarkdownTheme
{
    QString fontFamily;     // body text
    QString monoFamily;     // inline code
    double fontSize = 12;   // body text, in pixels
    QColor text;            // body text
    QColor link;
    QColor codeText;        // "OV_Indigo"
    QColor codeBackground;  // "OV_Gold", drawn at half opacity
    QColor quoteBar;        // "OV_Malachite"; the quote's background is it at half opacity

    // The theme for the application's current appearance.
    static MarkdownTheme current(const QPalette &palette);
    QString styleSheet() const;
};

// Shows Markdown text rendered (GitHub flavour, safe mode) with the
// application's Markdown theme on a clear background, without scroll bars,
// in a locked-down web view. Follows the appearance. The page is made when
// the web view is (see WebViewHost), and again on each change after that.
class MarkdownView : public QWidget
{
    Q_OBJECT
public:
    explicit MarkdownView(QWidget *parent = nullptr);

    void setMarkdown(const QString &markdown);
    QString markdown() const { return m_markdown; }
    // The page shown for the current text and appearance.
    QString pageHtml() const;
    // The web view (a WebView, loaded with the web engine on first use), made
    // now if it was not yet.
    QWidget *webView() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void render();

    QString m_markdown;
    WebViewHost *m_host;
};

} // namespace tq
