#pragma once

#include <QApplication>
#include <QList>
#include <QTest>
#include <QWidget>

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

} // namespace tq::test
