#pragma once

#include <QColor>
#include <QLabel>

namespace tq {

// A label on a plate with rounded corners, in colours of its own: the small
// badges of language codes and version numbers. It draws the plate itself,
// so that the many badges of a release's rows are made and painted without
// a style sheet each.
class PlateLabel : public QLabel
{
    Q_OBJECT
public:
    explicit PlateLabel(QWidget *parent = nullptr);
    explicit PlateLabel(const QString &text, QWidget *parent = nullptr);

    // The plate's colour and the text's; setting the same again changes
    // nothing.
    void setPlate(const QColor &plate, const QColor &text);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_plate;
};

} // namespace tq
