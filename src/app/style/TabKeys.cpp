#include "TabKeys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace tq {

namespace {

void setTabChangesFocus(QWidget *editor, bool changes)
{
    if (auto *plain = qobject_cast<QPlainTextEdit *>(editor))
        plain->setTabChangesFocus(changes);
    else if (auto *rich = qobject_cast<QTextEdit *>(editor))
        rich->setTabChangesFocus(changes);
}

} // namespace

TabKeys::TabKeys(QWidget *editor, Mode mode) : QObject(editor), m_editor(editor), m_mode(mode)
{
    setObjectName(QStringLiteral("tabKeys"));
    setTabChangesFocus(editor, mode == Mode::MoveFocus);
    editor->installEventFilter(this);
}

void TabKeys::install(QWidget *editor, Mode mode)
{
    if (!editor)
        return;
    if (auto *existing = editor->findChild<TabKeys *>(QStringLiteral("tabKeys"), Qt::FindDirectChildrenOnly))
        delete existing;
    new TabKeys(editor, mode);
}

QString TabKeys::typeTabHint()
{
    return tr("Tab types a tab. %1 moves to the next control, %2 to the previous one.")
        .arg(QKeySequence(Qt::CTRL | Qt::Key_Tab).toString(QKeySequence::NativeText),
             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab).toString(QKeySequence::NativeText));
}

bool TabKeys::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_editor || m_moving)
        return QObject::eventFilter(watched, event);
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride)
        return QObject::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab)
        return QObject::eventFilter(watched, event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers & (Qt::AltModifier | Qt::MetaModifier))
        return QObject::eventFilter(watched, event);
    const bool control = modifiers & Qt::ControlModifier;
    if (m_mode == Mode::TypeTab && !control)
        return QObject::eventFilter(watched, event);
    if (type == QEvent::ShortcutOverride) {
        // Ours, before any window shortcut on Ctrl+Tab.
        event->accept();
        return true;
    }
    moveFocus(key->key() == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
    return true;
}

void TabKeys::moveFocus(bool forward)
{
    // A plain Tab or Shift+Tab through Qt's own focus chain, so that scroll
    // areas on the way bring the next control into view.
    m_moving = true;
    setTabChangesFocus(m_editor, true);
    QKeyEvent tab(QEvent::KeyPress, forward ? Qt::Key_Tab : Qt::Key_Backtab,
                  forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCoreApplication::sendEvent(m_editor, &tab);
    setTabChangesFocus(m_editor, m_mode == Mode::MoveFocus);
    m_moving = false;
}

} // namespace tq
