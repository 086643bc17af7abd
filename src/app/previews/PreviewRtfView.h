#pragma once

#include "PreviewPane.h"

#include "richtext/AttributedString.h"

class QTextBrowser;

namespace tq {

// The preview pane of a "Rich Text" template: the filled styled text shown
// read-only. A click shows or hides the scroll bars. Regenerates a delay
// after it comes on screen and after the last change: 1 s in the preview
// tabs, 0.5 s beside the rich-text template editors. With the user default
// "templateEditorAndPreviewBackgroundWhite" on, the text stands on white.
class PreviewRtfView : public PreviewPane
{
    Q_OBJECT
public:
    static constexpr double kDelay = 1.0;
    // Beside a rich-text template editor.
    static constexpr double kEditorDelay = 0.5;

    PreviewRtfView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, QWidget *parent = nullptr,
                   double delaySeconds = kDelay);

    // The text shown.
    QString previewPlainText() const;
    QTextBrowser *textView() const { return m_text; }
    bool showsIndicators() const { return m_showsIndicators; }
    void setShowsIndicators(bool shows);

protected:
    void onAppear() override;
    void onChangeSignal() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void regenerate();
    void showText(const AttributedString &text);
    void applyBackground();

    QTextBrowser *m_text;
    AttributedString m_shown;
    bool m_white = false;
    bool m_showsIndicators = false;
    QPoint m_pressPosition;
};

} // namespace tq
