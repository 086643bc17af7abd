#include "WebViewHost.h"

#include "WebViewLoader.h"

#include <QTimer>
#include <QVBoxLayout>

namespace tq {

WebViewHost::WebViewHost(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

void WebViewHost::setHtmlText(const QString &html)
{
    m_html = html;
    m_hasPage = true;
    if (m_view)
        WebViewLoader::setHtmlText(m_view, html);
}

void WebViewHost::setPageBackground(const QColor &color)
{
    m_background = color;
    if (m_view)
        WebViewLoader::setPageBackground(m_view, color);
}

QWidget *WebViewHost::webView()
{
    if (m_view)
        return m_view;
    m_view = WebViewLoader::create(this);
    if (m_background.isValid())
        WebViewLoader::setPageBackground(m_view, m_background);
    if (m_hasPage)
        WebViewLoader::setHtmlText(m_view, m_html);
    layout()->addWidget(m_view);
    emit webViewMade();
    return m_view;
}

void WebViewHost::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // The frame being painted reaches the screen before the timer fires.
    if (m_view || m_makeQueued)
        return;
    m_makeQueued = true;
    QTimer::singleShot(0, this, [this] { webView(); });
}

} // namespace tq
