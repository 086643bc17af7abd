#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>

class QMenu;

namespace tq {

// Finding an item of a long menu of names without mnemonics (languages) by
// typing: the letters typed within a second of each other make the first
// enabled item whose text starts with them the current one; Return chooses
// it as usual.
class MenuTypeAhead : public QObject
{
    Q_OBJECT
public:
    // Gives `menu` the behaviour for as long as it lives.
    static void install(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit MenuTypeAhead(QMenu *menu);

    QMenu *m_menu;
    QString m_typed;
    QElapsedTimer m_sinceLast;
};

} // namespace tq
