#include "FocusPlate.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace tq {

namespace {
constexpr qreal kCornerRadius = 4;
} // namespace

FocusPlate *FocusPlate::attach(QAbstractScrollArea *editor) { return new FocusPlate(editor); }

FocusPlate::FocusPlate(QAbstractScrollArea *editor) : QObject(editor), m_editor(editor)
{
    // The view's background shows through, and the plate is drawn under
    // the text while the editor has the focus.
    m_editor->viewport()->setAutoFillBackground(false);
    m_editor->installEventFilter(this);
    m_editor->viewport()->installEventFilter(this);
}

void FocusPlate::setColors(const QColor &plate, const QColor &text)
{
    if (plate == m_plate && text == m_text)
        return;
    m_plate = plate;
    m_text = text;
    showFocus();
}

void FocusPlate::showFocus()
{
    // Without the focus the editor takes every colour from its view; with
    // it, the plate is its background, which the focus ring is drawn to
    // stand out from.
    QPalette colors;
    if (m_editor->hasFocus()) {
        colors.setColor(QPalette::Text, m_text);
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Window, QPalette::Button})
            colors.setColor(role, m_plate);
    }
    const QPalette &current = m_editor->palette();
    if (colors.resolveMask() != current.resolveMask() || colors.color(QPalette::Text) != current.color(QPalette::Text)
        || colors.color(QPalette::Base) != current.color(QPalette::Base))
        m_editor->setPalette(colors);
    m_editor->viewport()->update();
}

bool FocusPlate::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_editor && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        showFocus();
    } else if (watched == m_editor->viewport() && event->type() == QEvent::Paint && m_editor->hasFocus()
               && m_plate.isValid()) {
        // Under what the editor paints next.
        QPainter painter(m_editor->viewport());
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_plate);
        painter.drawRoundedRect(QRectF(m_editor->viewport()->rect()), kCornerRadius, kCornerRadius);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tq
