#pragma once

#include "CommitSelectorServices.h"

#include "model/ModelTypes.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <memory>

class QAction;
class QKeyEvent;
class QShowEvent;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace tq {

class ChangeListRowView;
class LazyRowList;

// The commit selector panel: the changes of the release being edited on the
// left, the repository's imported commits on the right (newest first). A
// commit row's button turns the commit into a change of that release. The
// toolbar shows the reflog's path, chooses another repository folder
// ("Repository") and closes the panel ("Close").
//
// The keyboard reaches the toolbar's two buttons as the first stops of the
// panel's Tab round; Return, Enter or Space presses them. Escape closes the
// panel as "Close" does, unless a control used it first (a menu, a popup, a
// change text being edited).
class CommitSelector : public QWidget
{
    Q_OBJECT
public:
    explicit CommitSelector(const CommitSelectorServices &services, QWidget *parent = nullptr);
    ~CommitSelector() override;

    // Makes a change of the release being edited from `commit` and marks the
    // document edited (a commit row's button).
    void importCommit(const GitCommitPtr &commit);
    // Lets the user choose the repository folder and loads its commits (the
    // "Repository" button).
    void chooseRepository();
    // Shows the changes panel again (the "Close" button).
    void closeSelector();

    // What the panel shows, for tests and accessibility.
    QString pathText() const;
    const QList<GitCommitPtr> &shownCommits() const { return m_commits; }
    const QList<ChangePtr> &shownChanges() const { return m_changes; }
    LazyRowList *commitList() const { return m_commitList; }
    // The change rows, in the order shown.
    const QList<ChangeListRowView *> &changeRows() const { return m_changeRows; }
    QAction *repositoryAction() const { return m_repositoryAction; }
    QAction *closeAction() const { return m_closeAction; }

protected:
    // Tab follows the panel as it is read: the toolbar's buttons, the
    // changes, also rows made since it came up, then the commits.
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    // Keys on the toolbar's buttons, which live outside the panel.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildPane(const QString &title, QWidget *list);
    void syncChangeRows();
    void buildToolBar();
    // The toolbar's buttons, while the toolbar has them.
    QList<QWidget *> toolBarButtons() const;
    void followReading();
    void refresh();
    void applyColors();

    CommitSelectorServices m_services;
    std::unique_ptr<FileChooser> m_ownChooser;
    QList<GitCommitPtr> m_commits;
    QList<ChangePtr> m_changes;
    LazyRowList *m_commitList = nullptr;
    QScrollArea *m_changeScroll = nullptr;
    QVBoxLayout *m_changeLayout = nullptr;
    QList<ChangeListRowView *> m_changeRows;
    QList<QLabel *> m_titles;
    // The toolbar owns these; the window clears it when the panel goes.
    QPointer<QLabel> m_path;
    QPointer<QAction> m_repositoryAction;
    QPointer<QAction> m_closeAction;
};

// Lets the user choose a repository folder for the changelog, stores it and
// starts loading its commits. False when the user cancelled or no usable
// folder is stored afterwards.
bool chooseRepositoryFolder(FileChooser &chooser, Changelog &changelog);

} // namespace tq
