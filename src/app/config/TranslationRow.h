#pragma once

#include "model/ModelTypes.h"
#include "style/InPlaceEditable.h"

#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace tq {

class LanguageBadge;

// What the two translation rows share (LocalizationView for plain text,
// LocalizationRTFDView for rich text): the language badge, a display mode
// that shows the text until the row is clicked (or Return or Space is
// pressed on it), an editing mode with the text control and the trash button
// until the focus leaves both, and the trash button's call of the editor's
// action followed by contentChanged(). Tab goes from the text control to the
// trash button, and a click on the button gives it the focus, so the line
// stays open until the click is done.
//
// Typing goes straight into the translation; the pause that tells the
// document belongs to TranslationEdits (the document's), so an edit is never
// lost when the row goes away.
//
// Assistive technology reads a row as the editable text of its translation,
// named for its language.
class TranslationRow : public QWidget, public InPlaceEditable
{
    Q_OBJECT
public:
    using MoveToTrashAction = std::function<void(const LocalizationPtr &)>;

    ~TranslationRow() override;

    LocalizationPtr localization() const { return m_localization; }
    // Shows another translation, not editing, as if the row had been made
    // for it (an editor reusing its rows for another object).
    void setLocalization(LocalizationPtr localization);
    bool isEditing() const { return m_editing; }
    // What a click on the row does: editing mode with the focus in the text
    // control.
    void startEditing();
    void beginEditing() override { startEditing(); }
    // The text control while editing, else null.
    QWidget *textControl() const { return m_control; }
    QToolButton *trashButton() const { return m_trash; }

signals:
    void editingChanged(bool editing);

protected:
    TranslationRow(std::shared_ptr<Changelog> changelog, LocalizationPtr localization, MoveToTrashAction action,
                   QWidget *parent);

    // Builds the row's first look; subclasses call it at the end of their
    // constructor.
    void build();

    virtual bool isEmptyText() const = 0;
    // The widget that shows the non-empty text in display mode.
    virtual QWidget *makeDisplay() = 0;
    // Makes a display made by makeDisplay() show the current translation;
    // false when it cannot, and a new one is made.
    virtual bool updateDisplay(QWidget *display)
    {
        Q_UNUSED(display);
        return false;
    }
    // The text control of editing mode, wired to write into the translation.
    virtual QWidget *makeControl() = 0;
    // Called on each change of the control's focus, before the row reacts.
    virtual void focusChanged(bool hasFocus) = 0;
    virtual void logClick() = 0;
    // Whether the trash button logs before it sends the change.
    virtual bool logsTrash() const { return true; }
    // The text control of editing mode is about to go (editing ends, or the
    // row shows another translation): the last chance to write from it.
    virtual void controlClosing() {}

    // The control reports a change of its focus here.
    void controlFocusChanged(bool hasFocus);
    Changelog &changelog() const { return *m_changelog; }
    std::shared_ptr<Changelog> changelogPtr() const { return m_changelog; }

    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    bool reshowBody();
    void watchLocalization();
    void setEditing(bool editing);
    // Whether the text control or the trash button has the focus.
    bool holdsFocus() const;
    // Ends editing on the next turn unless the focus is still in the line.
    void closeUnlessFocused();
    void moveToTrash();
    void updateIcons();

    std::shared_ptr<Changelog> m_changelog;
    LocalizationPtr m_localization;
    MoveToTrashAction m_action;
    bool m_editing = false;
    bool m_rebuildQueued = false;
    QHBoxLayout *m_layout = nullptr;
    LanguageBadge *m_badge = nullptr;
    QWidget *m_body = nullptr;
    QWidget *m_control = nullptr;
    QToolButton *m_trash = nullptr;
    QLabel *m_clickSymbol = nullptr;
    struct Watch;
    std::unique_ptr<Watch> m_watch;
};

} // namespace tq
