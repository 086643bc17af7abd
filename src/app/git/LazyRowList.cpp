#include "LazyRowList.h"

#include <QResizeEvent>
#include <QScrollBar>

namespace tq {

LazyRowList::LazyRowList(int rowHeight, Factory factory, Binder binder, QWidget *parent)
    : QAbstractScrollArea(parent), m_rowHeight(std::max(1, rowHeight)), m_factory(std::move(factory)),
      m_binder(std::move(binder))
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    verticalScrollBar()->setSingleStep(m_rowHeight / 2);
    viewport()->setAutoFillBackground(false);
}

void LazyRowList::setCount(int count)
{
    m_count = std::max(0, count);
    // Rebind everything: the entries behind the indexes may have changed.
    m_first = -1;
    layoutRows();
}

QWidget *LazyRowList::rowWidget(int index) const
{
    const int at = index - m_first;
    if (m_first < 0 || at < 0 || at >= m_rows.size() || index >= m_count)
        return nullptr;
    return m_rows[at];
}

void LazyRowList::scrollToRow(int index)
{
    QScrollBar *bar = verticalScrollBar();
    const int top = index * m_rowHeight;
    if (top < bar->value())
        bar->setValue(top);
    else if (top + m_rowHeight > bar->value() + viewport()->height())
        bar->setValue(top + m_rowHeight - viewport()->height());
}

void LazyRowList::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    m_first = -1;
    layoutRows();
}

void LazyRowList::scrollContentsBy(int, int) { layoutRows(); }

QSize LazyRowList::viewportSizeHint() const { return QSize(480, 200); }

void LazyRowList::layoutRows()
{
    const int height = viewport()->height();
    QScrollBar *bar = verticalScrollBar();
    bar->blockSignals(true);
    bar->setRange(0, std::max(0, m_count * m_rowHeight - height));
    bar->setPageStep(height);
    bar->blockSignals(false);

    const int offset = bar->value();
    const int first = m_count == 0 ? 0 : std::min(offset / m_rowHeight, m_count - 1);
    const int visible = m_count == 0 ? 0 : std::min(m_count - first, height / m_rowHeight + 2);
    while (m_rows.size() < visible) {
        QWidget *row = m_factory(viewport());
        m_rows.append(row);
    }
    const bool rebind = first != m_first;
    for (int i = 0; i < visible; ++i) {
        QWidget *row = m_rows[i];
        if (rebind)
            m_binder(row, first + i);
        row->setGeometry(0, (first + i) * m_rowHeight - offset, viewport()->width(), m_rowHeight);
        row->show();
    }
    m_first = first;
    // The rows past the end go; the focus does not go with them.
    QWidget *focus = window()->focusWidget();
    for (int i = visible; i < m_rows.size(); ++i) {
        if (focus && m_rows[i]->isAncestorOf(focus)) {
            keepFocusFrom(m_rows[i], focus, visible > 0 ? m_rows[visible - 1] : nullptr);
            focus = nullptr;
        }
        m_rows[i]->hide();
    }
}

void LazyRowList::keepFocusFrom(QWidget *leaving, QWidget *focus, QWidget *last)
{
    if (!last) {
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // Rows come from one factory: the same control sits at the same place
    // among a row's children.
    const QList<QWidget *> from = leaving->findChildren<QWidget *>();
    QList<QWidget *> to = last->findChildren<QWidget *>();
    const qsizetype at = from.indexOf(focus);
    if (at >= 0 && at < to.size())
        to.move(at, 0);
    for (QWidget *candidate : std::as_const(to)) {
        if ((candidate->focusPolicy() & Qt::TabFocus) && candidate->isEnabled() && candidate->isVisibleTo(last)) {
            candidate->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    setFocus(Qt::OtherFocusReason);
}

} // namespace tq
