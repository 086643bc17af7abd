#pragma once

#include <QColor>
#include <QWidget>

namespace tq {

// The place of a preview's web view. Making a web view is costly (the first
// one loads the web engine and its OpenGL context), so the host makes it
// only once it has been painted: the window around it is on screen first and
// the view follows on the next turn of the event loop. A host that never
// comes on screen makes none unless asked for it. Until then it keeps the
// page and page background it was given and hands them to the view it makes.
class WebViewHost : public QWidget
{
    Q_OBJECT
public:
    explicit WebViewHost(QWidget *parent = nullptr);

    // Shows `html` (now, or when the view is made), loaded afresh.
    void setHtmlText(const QString &html);
    QString htmlText() const { return m_html; }
    // The colour behind pages that have no background of their own.
    void setPageBackground(const QColor &color);
    // What assistive technology calls the page ("HTML preview"): the web
    // view and the widget that shows its page, which is where Tab stops.
    void setPageName(const QString &name);

    // The web view (a WebView, or the notice that stands in for a missing web
    // engine), made now if it was not yet.
    QWidget *webView();
    bool hasWebView() const { return m_view != nullptr; }

signals:
    // The web view was made and shows the page last given.
    void webViewMade();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void nameView();

    QWidget *m_view = nullptr;
    QString m_html;
    QString m_pageName;
    QColor m_background;
    bool m_hasPage = false;
    bool m_makeQueued = false;
};

} // namespace tq
