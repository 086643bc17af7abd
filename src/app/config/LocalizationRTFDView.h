#pragma once

#include "TranslationRow.h"

class QTextEdit;

namespace tq {

class RichTextSync;

// The row of one rich-text translation (Localization::translationRTFD()) of
// a rich-text template. It works like LocalizationView: the styled text is
// shown (at most eight lines) until the row is clicked, then edited in place
// until the editor loses the focus. Typing is converted into the translation
// at the pause (RichTextSync), and at once when the editor goes; one second
// after the last keystroke contentChanged() is emitted (updatePreviews is left
// alone). A divider follows the row.
//
// The trash button calls the editor's action and emits contentChanged(),
// without a log line.
class LocalizationRTFDView : public TranslationRow
{
    Q_OBJECT
public:
    LocalizationRTFDView(std::shared_ptr<Changelog> changelog, LocalizationPtr localization,
                         MoveToTrashAction moveToTrashAction, QWidget *parent = nullptr);
    ~LocalizationRTFDView() override;

    // The translation's characters, without their attributes.
    QString editableText() const override;

protected:
    bool isEmptyText() const override;
    QWidget *makeDisplay() override;
    QWidget *makeControl() override;
    void focusChanged(bool hasFocus) override;
    void logClick() override;
    bool logsTrash() const override { return false; }
    void controlClosing() override;

private:
    bool eventFilter(QObject *watched, QEvent *event) override;
    QTextEdit *m_editor = nullptr;
    RichTextSync *m_sync = nullptr;
};

} // namespace tq
