#include "TitleSuggestionsPopup.h"

#include "shell/MenuText.h"
#include "style/SymbolIcon.h"

#include <QAccessible>
#include <QApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace tq {

TitleSuggestionsPopup::TitleSuggestionsPopup(const Suggestions &suggestions, QWidget *anchor, QWidget *parent)
    : QFrame(parent,
             Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint),
      m_suggestions(suggestions), m_anchor(anchor)
{
    setObjectName(QStringLiteral("titleSuggestions"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    setAccessibleName(tr("Title suggestions"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(10, 10, 10, 10);
    m_layout->setSpacing(4);
    for (const SuggestionName &suggestion : suggestions.objects()) {
        auto *button = new QToolButton(this);
        button->setObjectName(suggestion.id.toString(QUuid::WithoutBraces));
        button->setText(MenuText::escaped(suggestion.name));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setCheckable(true);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString name = suggestion.name;
        button->setProperty("suggestion", name);
        connect(button, &QToolButton::clicked, this, [this, button, name] {
            // A click marks its suggestion current, as Down and Up do.
            setCurrent(button);
            button->setChecked(true);
            emit chosen(name);
        });
        m_layout->addWidget(button);
    }
    updateIcons();
    if (m_anchor)
        m_anchor->installEventFilter(this);
}

void TitleSuggestionsPopup::present(const QString &typed)
{
    if (!m_anchor)
        return;
    QSet<QString> shown;
    for (const SuggestionName &suggestion : m_suggestions.matching(typed))
        shown.insert(suggestion.id.toString(QUuid::WithoutBraces));
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setVisible(shown.contains(button->objectName()));
    if (m_current && !shown.contains(m_current->objectName()))
        setCurrent(nullptr);
    if (shown.isEmpty()) {
        hide();
        return;
    }
    adjustSize();
    QPoint at = m_anchor->mapToGlobal(QPoint(0, m_anchor->height() + 2));
    if (const QScreen *screen = m_anchor->screen()) {
        const QRect area = screen->availableGeometry();
        if (at.y() + height() > area.bottom())
            at.setY(m_anchor->mapToGlobal(QPoint(0, 0)).y() - height() - 2);
        at.setX(qBound(area.left(), at.x(), qMax(area.left(), area.right() - width())));
    }
    move(at);
    if (!isVisible())
        show();
    raise();
}

void TitleSuggestionsPopup::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    qApp->installEventFilter(this);
}

void TitleSuggestionsPopup::hideEvent(QHideEvent *event)
{
    qApp->removeEventFilter(this);
    setCurrent(nullptr);
    QFrame::hideEvent(event);
}

bool TitleSuggestionsPopup::eventFilter(QObject *watched, QEvent *event)
{
    // A click outside the popup dismisses it; so does Escape anywhere, and
    // the title field losing the focus (Tab onwards, another window).
    if (watched == m_anchor && event->type() == QEvent::KeyPress && isVisible()) {
        // The keyboard stays in the title field and walks the suggestions.
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Down:
                moveCurrent(1);
                return true;
            case Qt::Key_Up:
                moveCurrent(-1);
                return true;
            case Qt::Key_Return:
            case Qt::Key_Enter:
                if (m_current) {
                    const QString name = m_current->property("suggestion").toString();
                    emit chosen(name);
                    return true;
                }
                break;
            default:
                break;
            }
        }
    }
    if (watched == m_anchor && event->type() == QEvent::FocusOut) {
        if (static_cast<QFocusEvent *>(event)->reason() != Qt::PopupFocusReason)
            hide();
    } else if (event->type() == QEvent::MouseButtonPress) {
        auto *widget = qobject_cast<QWidget *>(watched);
        if (widget && widget != this && !isAncestorOf(widget))
            hide();
    } else if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        hide();
    } else if (event->type() == QEvent::ApplicationDeactivate) {
        hide();
    }
    return QFrame::eventFilter(watched, event);
}

QList<QToolButton *> TitleSuggestionsPopup::shownButtons() const
{
    QList<QToolButton *> shown;
    for (int i = 0; i < m_layout->count(); ++i) {
        auto *button = qobject_cast<QToolButton *>(m_layout->itemAt(i)->widget());
        if (button && button->isVisibleTo(this))
            shown.append(button);
    }
    return shown;
}

void TitleSuggestionsPopup::moveCurrent(int step)
{
    // Down from the field reaches the first suggestion, Up from the first
    // one goes back to the field; the ends do not wrap.
    const QList<QToolButton *> shown = shownButtons();
    const qsizetype at = m_current ? shown.indexOf(m_current) : -1;
    const qsizetype next = qBound(qsizetype(-1), at + step, shown.size() - 1);
    setCurrent(next < 0 ? nullptr : shown.at(next));
}

void TitleSuggestionsPopup::setCurrent(QToolButton *button)
{
    if (m_current == button)
        return;
    if (m_current)
        m_current->setChecked(false);
    m_current = button;
    if (!button)
        return;
    button->setChecked(true);
    QAccessibleEvent focus(button, QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
}

void TitleSuggestionsPopup::changeEvent(QEvent *event)
{
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateIcons();
}

void TitleSuggestionsPopup::updateIcons()
{
    const QColor color = palette().color(QPalette::ButtonText);
    for (QToolButton *button : findChildren<QToolButton *>())
        button->setIcon(SymbolIcon::icon(QStringLiteral("tag"), color));
}

} // namespace tq
