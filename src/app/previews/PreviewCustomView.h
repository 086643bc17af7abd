#pragma once

#include "PreviewPane.h"

class QPlainTextEdit;

namespace tq {

// The preview pane of the plain kinds ("Custom", "Text", "Plain" and any kind
// without a pane of its own): the filled template as verbatim text. A click
// on the text shows or hides the scroll bars. Regenerates 1 s after it comes
// on screen and 1 s after the last change.
class PreviewCustomView : public PreviewPane
{
    Q_OBJECT
public:
    static constexpr double kDelay = 1.0;

    PreviewCustomView(std::shared_ptr<Changelog> changelog, std::shared_ptr<Template> templ,
                      QWidget *parent = nullptr);

    QString previewText() const;
    bool showsIndicators() const { return m_showsIndicators; }
    void setShowsIndicators(bool shows);

protected:
    void onAppear() override;
    void onChangeSignal() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void regenerate();

    QString m_templateType;
    QPlainTextEdit *m_text;
    bool m_showsIndicators = false;
    QPoint m_pressPosition;
};

} // namespace tq
