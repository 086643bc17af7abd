#pragma once

#include "PreviewPane.h"

#include <QColor>

namespace tq {

class WebView;

// The colours and font of the Markdown preview's theme.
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

// The preview pane of a "Markdown" template: the filled template rendered as
// Markdown (GitHub flavour, safe mode) with the preview's theme. Regenerates
// 1 s after it comes on screen and 1 s after the last change.
class PreviewMarkdownView : public PreviewPane
{
    Q_OBJECT
public:
    static constexpr double kDelay = 1.0;

    PreviewMarkdownView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ,
                        QWidget *parent = nullptr);

    QString markdownText() const { return m_markdownText; }
    // The page shown for the current text and appearance.
    QString pageHtml() const;
    WebView *webView() const { return m_webView; }

protected:
    void onAppear() override;
    void onChangeSignal() override;
    void changeEvent(QEvent *event) override;

private:
    void regenerate();
    void render();

    QString m_markdownText;
    WebView *m_webView;
};

} // namespace tq
