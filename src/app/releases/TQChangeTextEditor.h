#pragma once

#include "model/ModelTypes.h"
#include "style/InPlaceEditable.h"

#include <QWidget>

#include <memory>

class QLabel;
class QPlainTextEdit;
class QVBoxLayout;

namespace tq {

// The text of one change inside its row: shown as text (a red "No release
// change content" when empty) until clicked, then edited in place until the
// editor loses the focus. Every keystroke writes the text into the change;
// the document hears of it once per pause in typing (EditPause). Assistive
// technology reads the shown text as the editable text it is.
class TQChangeTextEditor : public QWidget, public InPlaceEditable
{
    Q_OBJECT
public:
    TQChangeTextEditor(std::shared_ptr<Changelog> changelog, ChangePtr change, QWidget *parent = nullptr);

    ChangePtr change() const { return m_change; }
    // Shows another change (a row being reused): editing ends first, so no
    // keystroke ever reaches the new change meant for the previous one.
    void setChange(ChangePtr change);

    bool isEditing() const { return m_editing; }
    void startEditing();
    QString editableText() const override;
    void beginEditing() override { startEditing(); }
    // Shows the change's current text (after the change announced an edit).
    void refresh();

    QLabel *display() const { return m_display; }
    // The text as the display shows it at its size: the whole text, or its
    // first lines ending in "…" when it is taller than the display may grow.
    QString shownText() const;
    QPlainTextEdit *editor() const { return m_editor; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void stopEditing();
    void typed();
    void applyColors();
    void fitEditorHeight();

    std::shared_ptr<Changelog> m_changelog;
    ChangePtr m_change;
    QVBoxLayout *m_layout;
    QLabel *m_display;
    QPlainTextEdit *m_editor = nullptr;
    bool m_editing = false;
};

} // namespace tq
