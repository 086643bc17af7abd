#include "VocabularyTitleLabel.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace tq {

VocabularyTitleLabel::VocabularyTitleLabel(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumHeight(24);
}

void VocabularyTitleLabel::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        event->accept();
        emit editRequested();
        return;
    }
    QLabel::mousePressEvent(event);
}

void VocabularyTitleLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        event->accept();
        emit editRequested();
        return;
    }
    QLabel::keyPressEvent(event);
}

} // namespace tq
