#include "MarkdownView.h"

#include "WebViewHost.h"
#include "render/MarkdownRenderer.h"
#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/Fonts.h"

#include <QEvent>
#include <QFontInfo>
#include <QVBoxLayout>

namespace tq {

namespace {

QString cssColor(const QColor &color, double opacity = 1.0)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(color.red())
        .arg(color.green())
        .arg(color.blue())
        .arg(color.alphaF() * opacity, 0, 'g', 3);
}

QString cssFamily(const QString &family) { return QLatin1Char('"') + QString(family).remove(QLatin1Char('"')) + QLatin1Char('"'); }

} // namespace

MarkdownTheme MarkdownTheme::current(const QPalette &palette)
{
    MarkdownTheme theme;
    // Web pages do not see Qt's font substitutions: name the fonts that the
    // application's named fonts resolve to.
    theme.fontFamily = QFontInfo(Fonts::font(Fonts::kGlory, 12)).family();
    theme.monoFamily = QFontInfo(Fonts::font(Fonts::kMenlo, 12)).family();
    theme.text = palette.color(QPalette::WindowText);
    theme.link = palette.color(QPalette::Link);
    theme.codeText = ColorRegistry::color(QStringLiteral("OV_Indigo"));
    theme.codeBackground = ColorRegistry::color(QStringLiteral("OV_Gold"));
    theme.quoteBar = ColorRegistry::color(QStringLiteral("OV_Malachite"));
    return theme;
}

QString MarkdownTheme::styleSheet() const
{
    QString css;
    css += QStringLiteral("html, body { background: transparent; }\n");
    // Form controls (task list check boxes) follow the appearance.
    css += QStringLiteral(":root { color-scheme: %1; }\n").arg(text.lightnessF() > 0.5 ? QStringLiteral("dark") : QStringLiteral("light"));
    // The preview scrolls without showing scroll bars.
    css += QStringLiteral("html { scrollbar-width: none; }\n::-webkit-scrollbar { display: none; }\n");
    css += QStringLiteral("body { margin: 0; font-family: %1, sans-serif; font-size: %2px; color: %3; "
                          "line-height: 1.4; overflow-wrap: break-word; }\n")
               .arg(cssFamily(fontFamily))
               .arg(fontSize)
               .arg(cssColor(text));
    css += QStringLiteral("a { color: %1; }\n").arg(cssColor(link));
    css += QStringLiteral("code { font-family: %1, monospace; font-size: 0.85em; color: %2; background: %3; "
                          "border-radius: 3px; padding: 0.1em 0.25em; }\n")
               .arg(cssFamily(monoFamily))
               .arg(cssColor(codeText))
               .arg(cssColor(codeBackground, 0.5));
    css += QStringLiteral("pre { overflow-x: auto; }\npre code { display: block; padding: 0.6em; }\n");
    css += QStringLiteral("blockquote { margin: 0.8em 0; padding: 8px 16px; border-left: 4px solid %1; "
                          "background: %2; font-variant-caps: small-caps; font-weight: 600; }\n")
               .arg(cssColor(quoteBar))
               .arg(cssColor(quoteBar, 0.5));
    css += QStringLiteral("blockquote > :first-child { margin-top: 0; }\nblockquote > :last-child { margin-bottom: 0; }\n");
    css += QStringLiteral("table { border-collapse: collapse; margin: 0.6em 0; }\n"
                          "th, td { border: 1px solid %1; padding: 4px 10px; }\n"
                          "th { font-weight: 600; }\n")
               .arg(cssColor(text, 0.3));
    css += QStringLiteral("li.task { list-style: none; }\n"
                          "li.task > input[type=checkbox] { margin: 0 0.4em 0 -1.3em; vertical-align: middle; }\n");
    css += QStringLiteral("img { max-width: 100%; }\nhr { border: 0; border-top: 1px solid %1; }\n")
               .arg(cssColor(text, 0.3));
    return css;
}

MarkdownView::MarkdownView(QWidget *parent) : QWidget(parent), m_host(new WebViewHost(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_host);
    m_host->setPageName(tr("Markdown preview"));
    connect(&Appearance::instance(), &Appearance::schemeChanged, this, [this] { render(); });
    connect(m_host, &WebViewHost::webViewMade, this, &MarkdownView::render);
}

QWidget *MarkdownView::webView() const { return m_host->webView(); }

void MarkdownView::setMarkdown(const QString &markdown)
{
    m_markdown = markdown;
    render();
}

QString MarkdownView::pageHtml() const
{
    QString fragment = MarkdownRenderer::toHtml(m_markdown);
    // Task list items lose their bullet; the check box takes its place.
    fragment.replace(QStringLiteral("<li><input type=\"checkbox\""), QStringLiteral("<li class=\"task\"><input type=\"checkbox\""));
    return MarkdownRenderer::page(fragment, MarkdownTheme::current(palette()).styleSheet());
}

void MarkdownView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        render();
}

void MarkdownView::render()
{
    // Until the web view is made there is no page to keep up to date.
    if (m_host->hasWebView())
        m_host->setHtmlText(pageHtml());
}

} // namespace tq
