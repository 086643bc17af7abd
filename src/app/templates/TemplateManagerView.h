#pragma once

#include "TemplatePanelServices.h"

#include <QPointer>
#include <QWidget>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QToolButton;

namespace tq {

class PreviewLanguageChooser;
class Template;
class TemplateEditorView;
class TemplateListRowView;
class TemplateTitleEditor;

// The templates panel: the document's templates listed by kind on the left
// (with the add menu and the trash button under them) and the selected
// template on the right (its title and file type, the preview language and
// its editor with the preview).
//
// The selection is published to the application (TemplateState) and kept in
// "lastTemplateSelection", so that switching panels or windows comes back to
// it. Which template may go to the trash or be deleted, and what gets
// selected after that, follows TemplateRules.
class TemplateManagerView : public QWidget
{
    Q_OBJECT
public:
    explicit TemplateManagerView(const TemplatePanelServices &services, QWidget *parent = nullptr);
    ~TemplateManagerView() override;

    // The add menu's entries in order: label, kind and variant.
    struct AddItem
    {
        const char *label;
        QString kind;
        std::optional<QString> variant;
    };
    static const QList<AddItem> &addItems();

    std::shared_ptr<Template> selection() const { return m_selection; }
    // Selects a template as a click on its row does (null: the empty state).
    void select(const std::shared_ptr<Template> &templ);

    // The rows shown, in order.
    QList<TemplateListRowView *> rows() const;
    TemplateListRowView *rowFor(const std::shared_ptr<Template> &templ) const;
    QListWidget *list() const { return m_list; }
    QToolButton *addButton() const { return m_add; }
    QToolButton *trashButton() const { return m_trash; }
    TemplateTitleEditor *titleEditor() const { return m_titleEditor; }
    TemplateEditorView *editor() const { return m_editor; }
    PreviewLanguageChooser *languageChooser() const { return m_chooser; }

    // The row context menu's action for a template.
    QMenu *contextMenuFor(const std::shared_ptr<Template> &templ);
    void moveToTrash(const std::shared_ptr<Template> &templ);
    void deleteForGood(const std::shared_ptr<Template> &templ);
    void restore(const std::shared_ptr<Template> &templ);

public slots:
    void toggleSidebar();

protected:

private:
    QWidget *buildSidebar();
    QWidget *buildDetail();
    void buildToolBar();
    void syncList();
    void applySelectionRules();
    void showSelection();
    void updateControls();
    void markSelectedRow();
    void updateColors();
    void flushEdits();

    TemplatePanelServices m_services;
    std::shared_ptr<Template> m_selection;
    QList<std::shared_ptr<Template>> m_listed;
    QWidget *m_sidebar = nullptr;
    QListWidget *m_list = nullptr;
    QToolButton *m_add = nullptr;
    QToolButton *m_trash = nullptr;
    QWidget *m_header = nullptr;
    TemplateTitleEditor *m_titleEditor = nullptr;
    PreviewLanguageChooser *m_chooser = nullptr;
    QWidget *m_editorFrame = nullptr;
    TemplateEditorView *m_editor = nullptr;
    QLabel *m_empty = nullptr;
    QList<QPointer<QAction>> m_toolBarActions;
    bool m_syncing = false;
};

} // namespace tq
