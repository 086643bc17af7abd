#pragma once

#include "model/ModelTypes.h"
#include "shell/PanelContext.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <memory>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace tq {

class AddReleaseView;
class ChangeListRowView;
class FocusPlate;
class ModelWatch;
class TrashShowState;
class VersionEditorView;

// The editor of the release selected in the releases panel: a header (the
// unreleased release's title and "Convert to released", or a released
// release's state bar and version editor), the description with its
// translations, and the release's changes, one row each, with the controls
// that add a change of a type, select all changes and open the commit
// selector for this release.
class ReleaseEditorView : public QWidget
{
    Q_OBJECT
public:
    ReleaseEditorView(const PanelContext &context, ReleasePtr release, QWidget *parent = nullptr);
    ~ReleaseEditorView() override;

    ReleasePtr release() const { return m_release; }
    // Shows another release, reusing the widgets made for the previous one:
    // as if the editor had been made for `release` (nothing is edited, the
    // lists start at the top), only quicker.
    void setRelease(ReleasePtr release);
    bool isUnreleasedForm() const { return m_unreleasedForm; }

    QPlainTextEdit *descriptionEditor() const { return m_description; }
    QCheckBox *allCheckBox() const { return m_all; }
    QLabel *countLabel() const { return m_count; }
    QToolButton *addMenuButton() const { return m_addMenu; }
    QToolButton *commitButton() const { return m_commit; }
    QPushButton *convertButton() const { return m_convert; }
    VersionEditorView *versionEditor() const { return m_versionEditor; }
    QWidget *stateBar() const { return m_stateBar; }
    // One row per change shown, in order; rows still waiting to be made (see
    // syncRows) are made first.
    QList<ChangeListRowView *> rows();
    QList<QWidget *> translationRows() const { return m_translationRows; }
    AddReleaseView *convertSheet() const;

    // "Convert to released": opens the next-version sheet.
    void startConversion();
    // The commit button: switches to the commit selector for this release.
    void openCommitSelector();
    // Shows the model's current state (runs by itself after each change).
    void refresh();

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // Tab follows the editor as it is read, also through rows and controls
    // made since it was shown.
    bool focusNextPrevChild(bool next) override;

private:
    enum class RowMaking { ScreenfulFirst, All };

    void build();
    void buildHeader();
    // Binds a row to every change shown. With ScreenfulFirst, rows that have
    // to be made anew are made only while the rows above them fill less than
    // a screenful of the list; the others follow on the turn of the event
    // loop after the list has been painted, so that a long release comes on
    // screen without waiting for rows nobody sees yet.
    void syncRows(RowMaking making = RowMaking::ScreenfulFirst);
    void makeWaitingRows();
    int screenfulHeight() const;
    void syncTranslations();
    void orderFocus();
    void applyColors();
    // Fills the state bar with the colour it stands for.
    void paintStateBar();
    void applyDescriptionStyle();
    bool trashShow() const;

    PanelContext m_context;
    std::shared_ptr<Changelog> m_changelog;
    ReleasePtr m_release;
    TrashShowState *m_trashShow = nullptr;
    ModelWatch *m_watch;
    bool m_unreleasedForm = false;
    bool m_focusOrderStale = true;
    int m_knownChangeCount = 0;

    QVBoxLayout *m_headerLayout = nullptr;
    QWidget *m_header = nullptr;
    QWidget *m_stateBar = nullptr;
    VersionEditorView *m_versionEditor = nullptr;
    QPushButton *m_convert = nullptr;
    QList<QLabel *> m_titles;
    QWidget *m_chooser = nullptr;
    QPlainTextEdit *m_description = nullptr;
    FocusPlate *m_descriptionPlate = nullptr;
    QVBoxLayout *m_translationsLayout = nullptr;
    QList<QWidget *> m_translationRows;
    QString m_translationsKey;
    QCheckBox *m_all = nullptr;
    QLabel *m_count = nullptr;
    QToolButton *m_commit = nullptr;
    QToolButton *m_addMenu = nullptr;
    QScrollArea *m_changesScroll = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<ChangeListRowView *> m_rows;
    bool m_rowsWaiting = false;
    bool m_rowsQueued = false;
    QPointer<AddReleaseView> m_sheet;
};

} // namespace tq
