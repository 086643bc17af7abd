#include "ReleaseListRowDelegate.h"

#include "ReleaseListModel.h"
#include "ReleaseStyle.h"

#include "model/Release.h"
#include "style/ColorRegistry.h"
#include "style/Fonts.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

namespace tq {

namespace {

constexpr int kMainHeight = 64;

QFont headingFont()
{
    QFont font = Fonts::font(Fonts::kGlory, 18);
    font.setBold(true);
    return font;
}

QRect barRect(const QRect &row) { return QRect(row.left() + 6, row.top() + 6 + (kMainHeight - 12 - 32) / 2, 8, 32); }

} // namespace

QString ReleaseListRowDelegate::barColorName(const Release &release)
{
    if (release.unpublished() && release.isHeadOfReleases())
        return QStringLiteral("KL_Orange");
    if (release.unreleased())
        return QStringLiteral("OV_Pale");
    if (release.isHeadOfReleases())
        return QStringLiteral("OV_Malachite");
    return QString();
}

QString ReleaseListRowDelegate::barHelp(const Release &release)
{
    if (release.unpublished() && release.isHeadOfReleases())
        return tr("Unpublished Head of Releases");
    if (release.unreleased())
        return tr("Unreleased");
    if (release.isHeadOfReleases())
        return tr("Head of Releases");
    return QString();
}

QSize ReleaseListRowDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const
{
    int height = kMainHeight;
    if (const auto *model = qobject_cast<const ReleaseListModel *>(index.model())) {
        const ReleasePtr r = model->releaseAt(index.row());
        if (r && r->trash())
            height += kTrashLineHeight;
    }
    return QSize(240, height);
}

void ReleaseListRowDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const auto *model = qobject_cast<const ReleaseListModel *>(index.model());
    const ReleasePtr release = model ? model->releaseAt(index.row()) : nullptr;
    if (!release)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette &pal = option.palette;
    // The chosen release stays marked while the window is in the background.
    if (selected)
        painter->fillRect(row, pal.color(QPalette::Active, QPalette::Highlight));
    else if (option.state & QStyle::State_MouseOver)
        painter->fillRect(row, pal.color(QPalette::AlternateBase));
    const QColor text = selected ? pal.color(QPalette::Active, QPalette::HighlightedText) : pal.color(QPalette::Text);

    const QRect main(row.left(), row.top(), row.width(), kMainHeight);
    const QString barName = barColorName(*release);
    if (!barName.isEmpty()) {
        QPainterPath bar;
        bar.addRoundedRect(barRect(row), 2, 2);
        painter->fillPath(bar, ColorRegistry::color(barName));
    }

    const int left = row.left() + 6 + 8 + 8;
    const int right = main.right() - 8;
    const QRect heading(left, main.top() + 6, right - left, 28);
    if (release->unreleased()) {
        painter->setFont(headingFont());
        painter->setPen(text);
        painter->drawText(heading, Qt::AlignLeft | Qt::AlignVCenter, tr("Unreleased"));
        painter->setFont(option.font);
        painter->drawText(heading, Qt::AlignRight | Qt::AlignVCenter,
                          ReleaseStyle::changeCount(release->changes().size()));
    } else {
        // The version tag: the version between two blanks on its plate.
        QFont tagFont = option.font;
        tagFont.setBold(true);
        painter->setFont(tagFont);
        const QString tag = QLatin1Char(' ') + release->versionString() + QLatin1Char(' ');
        const QFontMetrics fm(tagFont);
        const QRect tagRect(heading.left(), heading.top() + 2, fm.horizontalAdvance(tag) + 4, heading.height() - 4);
        const QColor plate = ColorRegistry::color(QStringLiteral("Version-Backcolor"));
        QPainterPath tagPath;
        tagPath.addRoundedRect(tagRect, 4, 4);
        painter->fillPath(tagPath, plate);
        painter->setPen(ReleaseStyle::textOn(QStringLiteral("OV_White"), plate));
        painter->drawText(tagRect, Qt::AlignCenter, tag);
        painter->setFont(option.font);
        painter->setPen(text);
        painter->drawText(heading, Qt::AlignRight | Qt::AlignVCenter,
                          release->releaseDate().toUTC().date().toString(Qt::ISODate));
    }
    painter->setFont(option.font);
    painter->setPen(text);
    const QRect description(left, heading.bottom() + 2, right - left, main.bottom() - heading.bottom() - 6);
    const QString firstLine = release->content().section(QLatin1Char('\n'), 0, 0);
    painter->drawText(description, Qt::AlignLeft | Qt::AlignVCenter,
                      QFontMetrics(option.font).elidedText(firstLine, Qt::ElideRight, description.width()));

    if (release->trash()) {
        QPen pen(ColorRegistry::color(QStringLiteral("KL_RedOrange")), 1, Qt::CustomDashLine, Qt::RoundCap, Qt::MiterJoin);
        pen.setDashPattern({2, 4});
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(main).adjusted(2.5, 2.5, -2.5, -2.5), 4, 4);
    }
    // The divider.
    painter->setPen(pal.color(QPalette::Mid));
    painter->drawLine(row.left() + 4, row.bottom(), row.right() - 4, row.bottom());
    painter->restore();
}

bool ReleaseListRowDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                       const QModelIndex &index)
{
    const auto *model = qobject_cast<const ReleaseListModel *>(index.model());
    const ReleasePtr release = model ? model->releaseAt(index.row()) : nullptr;
    if (release && event->type() == QEvent::ToolTip && barRect(option.rect).adjusted(-4, -4, 4, 4).contains(event->pos())) {
        const QString help = barHelp(*release);
        if (!help.isEmpty()) {
            QToolTip::showText(event->globalPos(), help, view);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

} // namespace tq
