#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace tq {

// What Tab does in a multi-line text editor (QPlainTextEdit or QTextEdit).
//
// In a field whose text never holds a tab (a description, a change's text,
// a translation) Tab and Shift+Tab move the focus on, with or without Ctrl.
// In an editor where a tab is part of the text (a template), Tab types it
// and Ctrl+Tab / Ctrl+Shift+Tab move the focus on, as in GTK text views and
// code editors.
class TabKeys : public QObject
{
    Q_OBJECT
public:
    enum class Mode { MoveFocus, TypeTab };

    // Gives `editor` the behaviour of `mode` for as long as it lives.
    static void install(QWidget *editor, Mode mode);

    // The help text of an editor in TypeTab mode: how to leave it.
    static QString typeTabHint();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TabKeys(QWidget *editor, Mode mode);
    void moveFocus(bool forward);

    QWidget *m_editor;
    Mode m_mode;
    bool m_moving = false;
};

} // namespace tq
