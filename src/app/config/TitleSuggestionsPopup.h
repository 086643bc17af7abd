#pragma once

#include "model/Suggestions.h"

#include <QFrame>

class QToolButton;
class QVBoxLayout;

namespace tq {

// The suggested changelog titles under the title field: one flat button per
// suggestion (the tag symbol and the title) that contains what was typed, in
// the order of the list. It floats without taking the keyboard focus, so the
// user can keep typing in the title field; a click outside it, Escape, or the
// field losing the keyboard focus closes it. From the field, Down and Up walk
// through the shown suggestions (the current one is drawn checked and
// announced to screen readers) and Return chooses the current one.
class TitleSuggestionsPopup : public QFrame
{
    Q_OBJECT
public:
    // Floats under `anchor`; owned by `parent`.
    TitleSuggestionsPopup(const Suggestions &suggestions, QWidget *anchor, QWidget *parent);

    // Shows the popup under its anchor (it stays open while shown) with the
    // suggestions that contain `typed`; closes it when none does.
    void present(const QString &typed);

    // The suggestion Down and Up have reached, or null.
    QToolButton *current() const { return m_current; }

signals:
    void chosen(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateIcons();
    void moveCurrent(int step);
    void setCurrent(QToolButton *button);
    QList<QToolButton *> shownButtons() const;

    Suggestions m_suggestions;
    QWidget *m_anchor;
    QVBoxLayout *m_layout = nullptr;
    QToolButton *m_current = nullptr;
};

} // namespace tq
