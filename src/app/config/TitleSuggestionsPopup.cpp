#include "TitleSuggestionsPopup.h"

#include "style/SymbolIcon.h"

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
        button->setText(suggestion.name);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        const QString name = suggestion.name;
        connect(button, &QToolButton::clicked, this, [this, name] { emit chosen(name); });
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
    QFrame::hideEvent(event);
}

bool TitleSuggestionsPopup::eventFilter(QObject *watched, QEvent *event)
{
    // A click outside the popup dismisses it; so does Escape anywhere, and
    // the title field losing the focus (Tab onwards, another window).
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
