#pragma once

#include "PreviewPane.h"

namespace tq {

class WebViewHost;

// The HTML preview: the filled template rendered by a locked-down web view
// (no script, no requests, no base address). Regenerates 1.5 s after it comes
// on screen and 1.5 s after the last change. The template editor shows it
// beside its HTML editor; the preview tabs show it through PreviewHtmlView.
class BrowserView : public PreviewPane
{
    Q_OBJECT
public:
    static constexpr double kDelay = 1.5;

    BrowserView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, QWidget *parent = nullptr);

    QString previewText() const { return m_previewText; }
    // The web view (a WebView, loaded with the web engine on first use), made
    // now if it was not yet (see WebViewHost).
    QWidget *webView() const;

protected:
    void onAppear() override;
    void onChangeSignal() override;

private:
    void regenerate();
    void setPreviewText(const QString &text);

    QString m_previewText;
    WebViewHost *m_host;
};

// The tab pane of an "HTML" template: holds its BrowserView.
class PreviewHtmlView : public QWidget
{
    Q_OBJECT
public:
    PreviewHtmlView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, QWidget *parent = nullptr);

    BrowserView *browserView() const { return m_browser; }

private:
    BrowserView *m_browser;
};

} // namespace tq
