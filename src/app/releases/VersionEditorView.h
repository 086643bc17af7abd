#pragma once

#include "model/ModelTypes.h"
#include "style/PlateLabel.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QToolButton;

namespace tq {

class ModelWatch;
class VersionStepper;

// The header strip of a released release: its version badge, alias and
// date with a pencil button and a trash button; in edit mode steppers for
// major, minor and patch, the beta switch with its stepper, the alias field
// and the date. Edits go straight into the release's version and date and
// mark the document as edited; nothing here re-sorts the releases.
class VersionEditorView : public QWidget
{
    Q_OBJECT
public:
    VersionEditorView(std::shared_ptr<Changelog> changelog, ReleasePtr release, QWidget *parent = nullptr);

    // Shows another release, not editing, as if made for it.
    void setRelease(ReleasePtr release);
    bool isEditing() const { return m_editing; }
    void setEditing(bool editing);

    PlateLabel *badge() const { return m_badge; }
    QToolButton *pencilButton() const { return m_pencil; }
    QToolButton *trashButton() const { return m_trash; }
    VersionStepper *stepper(int field) const;
    QCheckBox *betaSwitch() const { return m_beta; }
    QLineEdit *aliasField() const { return m_alias; }
    QDateEdit *dateEdit() const { return m_date; }

    void refresh();

protected:
    void changeEvent(QEvent *event) override;

private:
    void build();
    void applyColors();

    std::shared_ptr<Changelog> m_changelog;
    ReleasePtr m_release;
    ModelWatch *m_watch;
    bool m_editing = false;
    QStackedLayout *m_stack = nullptr;
    PlateLabel *m_badge = nullptr;
    QLabel *m_aliasText = nullptr;
    QLabel *m_dateText = nullptr;
    QList<QLabel *> m_titles;
    QToolButton *m_pencil = nullptr;
    QToolButton *m_trash = nullptr;
    QToolButton *m_endEditing = nullptr;
    QList<VersionStepper *> m_steppers;
    QCheckBox *m_beta = nullptr;
    QLineEdit *m_alias = nullptr;
    QDateEdit *m_date = nullptr;
};

// A number with a decrement and an increment button.
class VersionStepper : public QWidget
{
    Q_OBJECT
public:
    VersionStepper(const QString &name, QWidget *parent = nullptr);
    void setValue(qint64 value);
    QToolButton *upButton() const { return m_up; }
    QToolButton *downButton() const { return m_down; }
    QLabel *label() const { return m_label; }

signals:
    void stepped(int direction);

private:
    QLabel *m_label;
    QToolButton *m_down;
    QToolButton *m_up;
};

} // namespace tq
