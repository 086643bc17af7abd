#pragma once

#include "model/ModelTypes.h"
#include "shell/PanelContext.h"

#include <QPointer>
#include <QWidget>

#include <memory>

class QLabel;
class QListView;
class QSplitter;
class QStackedWidget;

namespace tq {

class AddReleaseView;
class ModelWatch;
class PreviewView;
class ReleaseEditorView;
class ReleaseListModel;
class Subscription;

// The releases panel: the document's releases newest first on the left, the
// editor of the selected release beside the live previews on the right, and
// in the toolbar the button that adds a release and the panel buttons.
//
// The selection is published to the application's shared release state (the
// menus' "Add change" adds to it) and remembered in the user default
// "lastReleaseSelectionForAppear". When the selected release leaves the list
// (moved to the trash while the trash is hidden, or deleted), the selection
// moves to the first listed unreleased release, or to none.
//
// The document window keeps the panel while others are shown: hidden, it
// keeps following the model, and each time it is shown again it selects and
// shares the remembered release as when it was built. Built ahead out of
// view, it makes its list and the editor of that release at once and
// shares the release, logs and answers requests only when first shown.
class ChangesManagerView : public QWidget
{
    Q_OBJECT
public:
    explicit ChangesManagerView(const PanelContext &context, QWidget *parent = nullptr);
    ~ChangesManagerView() override;

    ReleasePtr selection() const { return m_selection; }
    void setSelection(const ReleasePtr &release);

    QListView *listView() const { return m_list; }
    ReleaseListModel *listModel() const { return m_model; }
    ReleaseEditorView *editor() const;
    PreviewView *previews() const { return m_previews; }
    // The open next-version sheet, if any.
    AddReleaseView *addReleaseSheet() const;

    // The add button: opens the next-version sheet.
    void openAddRelease();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    // Tab follows the panel as it is read: the list, the editor (whose rows
    // come and go), the previews.
    bool focusNextPrevChild(bool next) override;

private:
    // What the panel does each time it comes into view: selects the release
    // remembered in "lastReleaseSelectionForAppear" (or the first) and shares
    // it, and answers an "Add Release" request made meanwhile.
    void selectOnAppear();
    // The release remembered in "lastReleaseSelectionForAppear" (or the
    // first) selected in the list and the editor, without sharing it.
    void takeRememberedSelection();
    void buildToolBar();
    void showEditor();
    void selectionTrashCheck();
    void answerAddReleaseRequest();
    void syncListSelection();
    void syncTrashButtons();
    void applyColors();

    PanelContext m_context;
    std::shared_ptr<Changelog> m_changelog;
    ReleasePtr m_selection;
    ReleaseListModel *m_model = nullptr;
    QListView *m_list = nullptr;
    QStackedWidget *m_detail = nullptr;
    QWidget *m_editorHost = nullptr;
    QPointer<ReleaseEditorView> m_editor;
    PreviewView *m_previews = nullptr;
    QLabel *m_logo = nullptr;
    QPointer<AddReleaseView> m_sheet;
    ModelWatch *m_selectionWatch = nullptr;
    QList<QPointer<QAction>> m_toolBarActions;
    bool m_syncing = false;
    bool m_putAway = false;
};

} // namespace tq
