#pragma once

#include <QWebEngineView>

class QWebEngineProfile;

namespace tq {

// A web view for HTML that comes from a document: it renders the page it is
// given and nothing else. JavaScript is off, the page has no base address,
// every request other than the page itself is refused (network, files,
// images, style sheets, frames) and links do not navigate. It uses a private
// profile that stores nothing on disk.
class WebView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit WebView(QWidget *parent = nullptr);

    // Loads `html` afresh, with no base address, even when it equals what is
    // shown.
    void setHtmlText(const QString &html);
    QString htmlText() const { return m_html; }

    // The profile all these views share. It lives as long as the application.
    static QWebEngineProfile *profile();
    // Number of requests the profile has refused so far (for diagnostics).
    static int blockedRequestCount();

private:
    QString m_html;
};

} // namespace tq
