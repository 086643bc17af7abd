#pragma once

#include <QAbstractScrollArea>
#include <QList>

#include <functional>

namespace tq {

// A vertical list of rows of one fixed height that makes row widgets only
// for the rows in view and reuses them while scrolling, so a list of
// thousands of entries costs a screenful of widgets.
class LazyRowList : public QAbstractScrollArea
{
    Q_OBJECT
public:
    // Makes an unbound row widget (its parent is the list's viewport).
    using Factory = std::function<QWidget *(QWidget *parent)>;
    // Shows entry `index` in `row`.
    using Binder = std::function<void(QWidget *row, int index)>;

    LazyRowList(int rowHeight, Factory factory, Binder binder, QWidget *parent = nullptr);

    // Sets the number of entries and binds every visible row again. When
    // the entry under the focus is gone past the new end, the focus moves to
    // the same control of the last entry shown, or to the list when it is
    // empty.
    void setCount(int count);
    int count() const { return m_count; }
    int rowHeight() const { return m_rowHeight; }
    // The row widget showing entry `index`, or null when it is not in view.
    QWidget *rowWidget(int index) const;
    // Scrolls so that entry `index` is in view.
    void scrollToRow(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    QSize viewportSizeHint() const override;

private:
    void layoutRows();
    // Gives the focus in the row `leaving` to its counterpart in `last`.
    void keepFocusFrom(QWidget *leaving, QWidget *focus, QWidget *last);

    int m_rowHeight;
    Factory m_factory;
    Binder m_binder;
    int m_count = 0;
    int m_first = 0;
    QList<QWidget *> m_rows; // m_rows[i] shows entry m_first + i
};

} // namespace tq
