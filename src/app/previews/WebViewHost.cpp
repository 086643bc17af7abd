#include "WebViewHost.h"

#include "WebViewLoader.h"

#include <QEvent>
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

void WebViewHost::setPageName(const QString &name)
{
    m_pageName = name;
    nameView();
}

void WebViewHost::nameView()
{
    if (!m_view || m_pageName.isEmpty())
        return;
    m_view->setAccessibleName(m_pageName);
    // The web engine makes the widget that shows the page, and hands the
    // view's focus to it, once the first page loads.
    for (QObject *child : m_view->children()) {
        if (child->isWidgetType())
            static_cast<QWidget *>(child)->setAccessibleName(m_pageName);
    }
}

bool WebViewHost::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view && (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished))
        nameView();
    return QWidget::eventFilter(watched, event);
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
    m_view->installEventFilter(this);
    nameView();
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
