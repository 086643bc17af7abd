#pragma once

#include <QWidget>

class QColor;
class QPainter;

namespace tq {

// The type of a change as a small capsule: its emoji and name, outlined in
// the type's colour.
class TypeLabelView : public QWidget
{
    Q_OBJECT
public:
    explicit TypeLabelView(QWidget *parent = nullptr);

    void setType(const QString &name, const QString &colorName, const QString &emoji);
    QString name() const { return m_name; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintCapsule(QPainter &painter, const QColor &outline, const QColor &text) const;

    QString m_name;
    QString m_colorName;
    QString m_emoji;
};

} // namespace tq
