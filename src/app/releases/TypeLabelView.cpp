#include "TypeLabelView.h"

#include "model/TypeEnum.h"
#include "style/ColorRegistry.h"

#include <QHash>
#include <QPainter>

namespace tq {

TypeLabelView::TypeLabelView(QWidget *parent) : QWidget(parent)
{
    // 110 points, or wider when the font needs it for the longest type name;
    // measured once per font, every row has one.
    static QHash<QString, QSize> sizes;
    const QString fontKey = font().key();
    auto found = sizes.constFind(fontKey);
    if (found == sizes.cend()) {
        int widest = 0;
        for (const TypeEnum &type : TypeEnum::allCases())
            widest = std::max(widest, fontMetrics().horizontalAdvance(type.title()));
        found = sizes.insert(fontKey, QSize(std::max(110, widest + 40), std::max(20, fontMetrics().height() + 4)));
    }
    setFixedSize(*found);
}

void TypeLabelView::setType(const QString &name, const QString &colorName, const QString &emoji)
{
    if (name == m_name && colorName == m_colorName && emoji == m_emoji)
        return;
    m_name = name;
    m_colorName = colorName;
    m_emoji = emoji;
    setAccessibleName(name);
    update();
}

void TypeLabelView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(ColorRegistry::color(m_colorName), 1));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(QRect(4, 0, 22, height()), Qt::AlignCenter, m_emoji);
    painter.drawText(QRect(26, 0, width() - 30, height()), Qt::AlignCenter, m_name);
}

} // namespace tq
