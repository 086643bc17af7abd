#include "BrowserView.h"

#include "WebViewHost.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Template.h"
#include "platform/Logger.h"
#include "render/PreviewGenerator.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace tq {

BrowserView::BrowserView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, QWidget *parent)
    : PreviewPane(std::move(changelog), std::move(templ), kDelay, parent), m_host(new WebViewHost(this))
{
    // Like a browser, pages without a background of their own are white.
    m_host->setPageBackground(Qt::white);
    m_host->setPageName(tr("HTML preview"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_host);
    setPreviewText(initialText(*previewTemplate()));
}

QWidget *BrowserView::webView() const { return m_host->webView(); }

void BrowserView::onAppear()
{
    Logger::global().debug(QStringLiteral("PreviewView onAppear HTML"));
    schedule([this] {
        Logger::global().debug(QStringLiteral("PreviewView HTML onAppear task startet"));
        regenerate();
    });
}

void BrowserView::onChangeSignal()
{
    Logger::global().debug(QStringLiteral("PreviewView onReceive HTML, lang: ")
                           + changelog()->config()->currentLanguageLocale());
    schedule([this] {
        Logger::global().debug(QStringLiteral("PreviewView HTML onReceive task startet"));
        regenerate();
    });
}

void BrowserView::regenerate()
{
    PreviewGenerator::updatePreviewContent(*changelog(), QStringLiteral("HTML"), *previewTemplate());
    setPreviewText(previewTemplate()->previewContent());
    emit previewUpdated();
}

void BrowserView::setPreviewText(const QString &text)
{
    // Every update loads afresh, also an unchanged text.
    m_previewText = text;
    m_host->setHtmlText(text);
}

PreviewHtmlView::PreviewHtmlView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ,
                                 QWidget *parent)
    : QWidget(parent), m_browser(new BrowserView(std::move(changelog), std::move(templ), this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

} // namespace tq
