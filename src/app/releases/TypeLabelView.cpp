#include "TypeLabelView.h"

#include "model/TypeEnum.h"
#include "style/ColorRegistry.h"

#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QtMath>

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
    // Every row shows one of a few capsules: each look (type, colours, font,
    // size, screen density) is drawn once and then copied, since laying out
    // the emoji reads the font's colour bitmaps again on every paint.
    const QColor outline = ColorRegistry::color(m_colorName);
    const QColor text = palette().color(QPalette::WindowText);
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("tqTypeLabel\x1f%1\x1f%2\x1f%3\x1f%4\x1f%5\x1f%6x%7@%8")
                            .arg(m_emoji, m_name, font().key())
                            .arg(outline.rgba())
                            .arg(text.rgba())
                            .arg(width())
                            .arg(height())
                            .arg(ratio);
    QPixmap capsule;
    if (!QPixmapCache::find(key, &capsule)) {
        capsule = QPixmap(QSize(qCeil(width() * ratio), qCeil(height() * ratio)));
        capsule.setDevicePixelRatio(ratio);
        capsule.fill(Qt::transparent);
        QPainter painter(&capsule);
        painter.setFont(font());
        paintCapsule(painter, outline, text);
        painter.end();
        QPixmapCache::insert(key, capsule);
    }
    QPainter(this).drawPixmap(0, 0, capsule);
}

void TypeLabelView::paintCapsule(QPainter &painter, const QColor &outline, const QColor &text) const
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(outline, 1));
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setPen(text);
    painter.drawText(QRect(4, 0, 22, height()), Qt::AlignCenter, m_emoji);
    painter.drawText(QRect(26, 0, width() - 30, height()), Qt::AlignCenter, m_name);
}

} // namespace tq
