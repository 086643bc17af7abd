#pragma once

#include "model/ModelTypes.h"

#include <QWidget>

class QCheckBox;
class QLabel;
class QToolButton;

namespace tq {

class TypeLabelView;

// One imported commit in the commit selector: the import button, the short
// identifier and the message, and below them the change type and either the
// linked category or the offer to create the missing one ("Create it").
class CommitRowView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kHeight = 62;

    explicit CommitRowView(QWidget *parent = nullptr);

    // Shows `commit`; the "Create it" switch then edits its useCategory().
    // The import button and the switch are named for the commit's subject;
    // when the row takes another commit while one of them has the focus,
    // assistive technology is told that control is focused anew.
    void setCommit(const GitCommitPtr &commit);
    const GitCommitPtr &commit() const { return m_commit; }

    QToolButton *importButton() const { return m_import; }
    QCheckBox *createSwitch() const { return m_create; }
    QString idText() const;
    QString messageText() const;
    QString categoryText() const;

signals:
    void importRequested(const GitCommitPtr &commit);

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyColors();
    void announceFocusedControl();

    GitCommitPtr m_commit;
    QToolButton *m_import = nullptr;
    QLabel *m_id = nullptr;
    QLabel *m_message = nullptr;
    TypeLabelView *m_badge = nullptr;
    QLabel *m_category = nullptr;
    QLabel *m_missing = nullptr;
    QCheckBox *m_create = nullptr;
};

} // namespace tq
