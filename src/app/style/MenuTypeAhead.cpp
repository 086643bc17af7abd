#include "MenuTypeAhead.h"

#include <QKeyEvent>
#include <QMenu>

namespace tq {

namespace {

constexpr qint64 kPauseMs = 1000;

} // namespace

void MenuTypeAhead::install(QMenu *menu) { menu->installEventFilter(new MenuTypeAhead(menu)); }

MenuTypeAhead::MenuTypeAhead(QMenu *menu) : QObject(menu), m_menu(menu) {}

bool MenuTypeAhead::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_menu)
        return false;
    if (event->type() == QEvent::Hide)
        m_typed.clear();
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const QString text = key->text();
    if (text.isEmpty() || !text.at(0).isPrint() || (key->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)))
        return false;
    if (text == QStringLiteral(" ") && m_typed.isEmpty())
        return false;
    if (!m_sinceLast.isValid() || m_sinceLast.elapsed() > kPauseMs)
        m_typed.clear();
    m_sinceLast.start();
    m_typed += text;
    for (QAction *action : m_menu->actions()) {
        if (action->isSeparator() || !action->isEnabled() || !action->isVisible())
            continue;
        QString name = action->text();
        name.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(QLatin1Char('&')).replace(QLatin1Char('\x01'), QLatin1Char('&'));
        if (name.startsWith(m_typed, Qt::CaseInsensitive)) {
            m_menu->setActiveAction(action);
            break;
        }
    }
    return true;
}

} // namespace tq
