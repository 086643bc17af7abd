#pragma once

#include "PreviewPane.h"

#include "richtext/AttributedString.h"

class QTextBrowser;

namespace tq {

// The preview pane of a "Rich Text" template: the filled styled text shown
// read-only. A click shows or hides the scroll bars. Regenerates 1 s after it
// comes on screen and 1 s after the last change. With the user default
// "templateEditorAndPreviewBackgroundWhite" on, the text stands on white.
class PreviewRtfView : public PreviewPane
{
    Q_OBJECT
public:
    static constexpr double kDelay = 1.0;

    PreviewRtfView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ, QWidget *parent = nullptr);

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
