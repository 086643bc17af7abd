#include "ImportAnimation.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QWidget>

namespace tq::ImportAnimation {

namespace {

QPropertyAnimation *fade(QGraphicsOpacityEffect *effect, qreal from, qreal to, QObject *parent)
{
    auto *animation = new QPropertyAnimation(effect, "opacity", parent);
    animation->setDuration(kDurationMs);
    animation->setEasingCurve(kEasing);
    animation->setStartValue(from);
    animation->setEndValue(to);
    return animation;
}

} // namespace

QPropertyAnimation *reveal(QWidget *row)
{
    if (!row)
        return nullptr;
    auto *effect = new QGraphicsOpacityEffect(row);
    effect->setOpacity(0);
    row->setGraphicsEffect(effect);
    QPropertyAnimation *animation = fade(effect, 0, 1, row);
    QObject::connect(animation, &QAbstractAnimation::finished, row, [row, animation]() {
        // An effect paints the row through an extra picture: drop it.
        row->setGraphicsEffect(nullptr);
        animation->deleteLater();
    });
    animation->start();
    return animation;
}

QPropertyAnimation *fadeOutPicture(QWidget *row)
{
    if (!row || !row->isVisible() || !row->parentWidget())
        return nullptr;
    auto *picture = new QLabel(row->parentWidget());
    picture->setPixmap(row->grab());
    picture->setGeometry(row->geometry());
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->setAccessibleName(QCoreApplication::translate("tq::ImportAnimation", "Imported commit"));
    auto *effect = new QGraphicsOpacityEffect(picture);
    picture->setGraphicsEffect(effect);
    picture->show();
    picture->raise();
    QPropertyAnimation *animation = fade(effect, 1, 0, picture);
    QObject::connect(animation, &QAbstractAnimation::finished, picture, &QObject::deleteLater);
    animation->start();
    return animation;
}

} // namespace tq::ImportAnimation
