#include "AccessibleRow.h"

#include <QWidget>

namespace tq {

namespace {

const char *const kRowProperty = "tqAccessibleRow";

} // namespace

AccessibleRow::AccessibleRow(QWidget *row) : QAccessibleWidget(row, QAccessible::Grouping) {}

void AccessibleRow::setSubject(QWidget *row, const QString &subject)
{
    static const bool installed = [] {
        QAccessible::installFactory(&AccessibleRow::create);
        return true;
    }();
    Q_UNUSED(installed);
    if (!row->property(kRowProperty).toBool()) {
        row->setProperty(kRowProperty, true);
        // An interface asked for before the row was marked reads it as a
        // plain container: the next query makes the group.
        if (QAccessible::isActive()) {
            if (QAccessibleInterface *made = QAccessible::queryAccessibleInterface(row);
                made && made->role() != QAccessible::Grouping)
                QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
        }
    }
    // Qt tells assistive technology of a new name (of any name set).
    if (row->accessibleName() != subject)
        row->setAccessibleName(subject);
}

QAccessible::Role AccessibleRow::role() const { return QAccessible::Grouping; }

QAccessibleInterface *AccessibleRow::create(const QString &, QObject *object)
{
    if (object && object->isWidgetType() && object->property(kRowProperty).toBool())
        return new AccessibleRow(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace tq
