#pragma once

#include <QAccessibleWidget>

namespace tq {

// A row of a list that repeats the same controls on every row (a
// destination, a commit, a category): assistive technology reads it as a
// group named for what the row is about, so that "Publish" or "Move the
// entry to the trash" can be told apart from the same control on the next
// row by the group a screen reader announces around it.
class AccessibleRow : public QAccessibleWidget
{
public:
    explicit AccessibleRow(QWidget *row);

    // Names `row` for its subject and has it read as a group; call it again
    // whenever the subject changes (screen readers hear of the new name).
    static void setSubject(QWidget *row, const QString &subject);

    QAccessible::Role role() const override;

private:
    static QAccessibleInterface *create(const QString &className, QObject *object);
};

} // namespace tq
