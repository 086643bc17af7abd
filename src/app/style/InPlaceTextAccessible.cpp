#include "InPlaceTextAccessible.h"

#include "InPlaceEditable.h"

#include <QWidget>

#include <algorithm>

namespace tq {

InPlaceTextAccessible::InPlaceTextAccessible(QWidget *widget, InPlaceEditable *editable)
    : QAccessibleWidget(widget, QAccessible::EditableText), m_editable(editable)
{
}

void InPlaceTextAccessible::install()
{
    static const bool installed = [] {
        QAccessible::installFactory(&InPlaceTextAccessible::create);
        return true;
    }();
    Q_UNUSED(installed);
}

QAccessibleInterface *InPlaceTextAccessible::create(const QString &, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    if (auto *editable = dynamic_cast<InPlaceEditable *>(widget))
        return new InPlaceTextAccessible(widget, editable);
    return nullptr;
}

void *InPlaceTextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::Role InPlaceTextAccessible::role() const { return QAccessible::EditableText; }

QAccessible::State InPlaceTextAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = false;
    return state;
}

QString InPlaceTextAccessible::text(QAccessible::Text t) const
{
    if (t == QAccessible::Value)
        return editedText();
    return QAccessibleWidget::text(t);
}

QStringList InPlaceTextAccessible::actionNames() const
{
    QStringList names = QAccessibleWidget::actionNames();
    if (widget()->isEnabled())
        names.prepend(pressAction());
    return names;
}

void InPlaceTextAccessible::doAction(const QString &actionName)
{
    if (actionName == pressAction() && widget()->isEnabled())
        m_editable->beginEditing();
    else
        QAccessibleWidget::doAction(actionName);
}

QString InPlaceTextAccessible::editedText() const { return m_editable->editableText(); }

void InPlaceTextAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = 0;
    *endOffset = 0;
}

QString InPlaceTextAccessible::text(int startOffset, int endOffset) const
{
    const QString all = editedText();
    if (startOffset < 0 || endOffset < startOffset || startOffset > all.size())
        return QString();
    return all.mid(startOffset, std::min<qsizetype>(endOffset, all.size()) - startOffset);
}

int InPlaceTextAccessible::characterCount() const { return int(editedText().size()); }

QRect InPlaceTextAccessible::characterRect(int) const { return QRect(); }

int InPlaceTextAccessible::offsetAtPoint(const QPoint &) const { return -1; }

QString InPlaceTextAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    // One run of no particular attributes over the whole text.
    *startOffset = offset < 0 ? -1 : 0;
    *endOffset = offset < 0 ? -1 : characterCount();
    return QString();
}

} // namespace tq
