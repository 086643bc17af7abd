#pragma once

#include <QAccessibleWidget>

namespace tq {

class InPlaceEditable;

// How assistive technology sees a widget that shows a text until it is
// opened for editing (an InPlaceEditable): an editable text, named as the
// widget is, whose text is the text it edits. A screen reader then reads the
// text itself and says it can be edited, before the field opens; the open
// field is a text editor that describes itself. Pressing it opens the field.
//
// install() registers the factory once (the first InPlaceEditable made calls
// it); from then on every QWidget that is also an InPlaceEditable is
// described by this class.
class InPlaceTextAccessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    InPlaceTextAccessible(QWidget *widget, InPlaceEditable *editable);

    static void install();
    // The factory: an interface for an InPlaceEditable widget, nothing for
    // any other object.
    static QAccessibleInterface *create(const QString &className, QObject *object);

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // The text is read only: it is edited in the field that opens.
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

private:
    QString editedText() const;

    InPlaceEditable *m_editable;
};

} // namespace tq
