#pragma once

#include <QApplication>
#include <QList>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QWidget>

#include <string>

namespace tq::test {

// The widgets Tab goes through from the one that has the focus, in order,
// each once: the walk stops where it comes round again or after `limit`.
inline QList<QWidget *> tabChain(int limit)
{
    QList<QWidget *> visited;
    for (int i = 0; i < limit && !visited.contains(QApplication::focusWidget()); ++i) {
        visited.append(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return visited;
}

// Where in `visited` Tab first reached `widget` or a control inside it;
// -1 when it never did.
inline qsizetype firstReached(const QList<QWidget *> &visited, const QWidget *widget)
{
    for (qsizetype i = 0; i < visited.size(); ++i) {
        if (visited.at(i) == widget || widget->isAncestorOf(visited.at(i)))
            return i;
    }
    return -1;
}

// The controls of `window` that Tab stops at, in no particular order: shown,
// enabled, taking Tab and handing their focus to no other.
inline QList<QWidget *> tabStopsOf(const QWidget *window)
{
    QList<QWidget *> stops;
    for (QWidget *widget : window->findChildren<QWidget *>()) {
        if (widget->isVisible() && widget->isEnabled() && (widget->focusPolicy() & Qt::TabFocus)
            && !widget->focusProxy())
            stops.append(widget);
    }
    return stops;
}

// Whether `widget` is, or is inside, a web view: a web page takes a key on a
// later turn of the event loop, and moves through its own links before it
// hands the focus on.
inline bool inWebView(const QWidget *widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (widget->inherits("QWebEngineView"))
            return true;
    }
    return false;
}

// Whether Tab may type into `widget`: a multi-line editor that can be edited
// (read-only text passes Tab on, past its links).
inline bool typesTab(const QWidget *widget)
{
    if (const auto *plain = qobject_cast<const QPlainTextEdit *>(widget))
        return !plain->isReadOnly();
    if (const auto *rich = qobject_cast<const QTextEdit *>(widget))
        return !rich->isReadOnly();
    return false;
}

// The controls `key` (Qt::Key_Tab, or Qt::Key_Backtab for Shift+Tab) reaches
// one after the other from the one that has the focus, starting with it. The
// walk ends when the focus is back on the first (which then ends the list
// too), when it reaches a control a second time, or after `limit` keys. From
// a web view it waits for the page to hand the focus on; a multi-line text
// editor that can be edited (where a template's Tab types a tab) is left
// with Ctrl.
inline QList<QWidget *> tabRound(Qt::Key key, int limit)
{
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier;
    QList<QWidget *> reached{QApplication::focusWidget()};
    for (int i = 0; i < limit && reached.last(); ++i) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from, key, typesTab(from) ? modifiers | Qt::ControlModifier : modifiers);
        if (inWebView(from))
            static_cast<void>(QTest::qWaitFor([from] { return QApplication::focusWidget() != from; }, 5000));
        QWidget *to = QApplication::focusWidget();
        if (to == from)
            continue;
        const bool again = reached.contains(to);
        reached.append(to);
        if (again)
            break;
    }
    return reached;
}

// `widgets` as a failure message reads them: each one's class, and its
// accessible name or else its object name, joined by arrows.
inline std::string described(const QList<QWidget *> &widgets)
{
    QStringList texts;
    for (const QWidget *widget : widgets) {
        if (!widget) {
            texts.append(QStringLiteral("nothing"));
            continue;
        }
        QString text = QString::fromLatin1(widget->metaObject()->className());
        if (!widget->accessibleName().isEmpty())
            text += QStringLiteral(" \"%1\"").arg(widget->accessibleName());
        else if (!widget->objectName().isEmpty())
            text += QStringLiteral(" #") + widget->objectName();
        texts.append(text);
    }
    return texts.join(QStringLiteral(" → ")).toStdString();
}

} // namespace tq::test
