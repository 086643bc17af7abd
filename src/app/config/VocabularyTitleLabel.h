#pragma once

#include "style/InPlaceEditable.h"

#include <QLabel>

namespace tq {

// The title of a tag or category as its row shows it while it is not being
// edited: plain text that takes the keyboard focus and asks for its field
// with a click, Return or Space (editRequested()). Assistive technology reads
// it as the editable title it is.
class VocabularyTitleLabel : public QLabel, public InPlaceEditable
{
    Q_OBJECT
public:
    explicit VocabularyTitleLabel(QWidget *parent = nullptr);

    QString editableText() const override { return text(); }
    void beginEditing() override { emit editRequested(); }

signals:
    void editRequested();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

} // namespace tq
