#pragma once

#include <QColor>
#include <QObject>

class QAbstractScrollArea;

namespace tq {

// Gives a text editor the look of a field only while it has the keyboard:
// without the focus its text stands on the view's background like any
// text; with it, the text is in a colour of its own on a plate with rounded
// corners. The plate is drawn with the editor's own painting, so that the
// editor needs no style sheet.
class FocusPlate : public QObject
{
    Q_OBJECT
public:
    // Gives `editor` the look; the editor owns what it is given.
    static FocusPlate *attach(QAbstractScrollArea *editor);

    // The plate's colour and the text's while the editor has the focus.
    void setColors(const QColor &plate, const QColor &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusPlate(QAbstractScrollArea *editor);
    void showFocus();

    QAbstractScrollArea *m_editor;
    QColor m_plate;
    QColor m_text;
};

} // namespace tq
