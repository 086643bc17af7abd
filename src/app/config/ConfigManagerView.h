#pragma once

#include "model/ModelTypes.h"
#include "model/Panel.h"
#include "model/Suggestions.h"
#include "platform/DelayedTask.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QToolBar;

namespace tq {

class GrowingTextField;
class LanguageChooserView;
class PreviewView;
class TitleSuggestionsPopup;
class TranslationListView;
class TrashShowState;
class VocabularyEditorView;

// The configuration panel of a document window. Left: the product name, the
// changelog title (with its suggestions popup) and subtitle, each translation
// section with its language chooser and rows. Right: the category and tag
// editors, and the previews. Its toolbar carries the panel's title and the
// switches to the other panels.
//
// Every edit is written into the configuration at once and marks the
// document as edited; Undo in a field acts on that field's own history.
// Tab goes through the controls in the order they are shown, also after
// rows were added, removed or re-sorted, and each column scrolls to show
// the control that gets the focus.
class ConfigManagerView : public QWidget
{
    Q_OBJECT
public:
    struct Services
    {
        std::shared_ptr<Changelog> changelog;
        TrashShowState *trash = nullptr;
        QToolBar *toolBar = nullptr;
        // Switches the window to another panel, remembering it.
        std::function<void(Panel)> switchPanel;
        // Made fresh for each panel.
        Suggestions suggestions;
    };

    explicit ConfigManagerView(Services services, QWidget *parent = nullptr);
    ~ConfigManagerView() override;

    // Seconds the suggestions stay after one is chosen.
    static constexpr double kSuggestionCloseDelay = 0.5;

    QLineEdit *appNameField() const { return m_appName; }
    QLineEdit *titleField() const { return m_title; }
    GrowingTextField *subtitleField() const { return m_subtitle; }
    TitleSuggestionsPopup *suggestionsPopup() const { return m_popup; }
    bool isSuggestionsPopupShown() const;
    LanguageChooserView *titleChooser() const { return m_titleChooser; }
    LanguageChooserView *subtitleChooser() const { return m_subtitleChooser; }
    TranslationListView *titleTranslations() const { return m_titleRows; }
    TranslationListView *subtitleTranslations() const { return m_subtitleRows; }
    VocabularyEditorView *categoryEditor() const { return m_categories; }
    VocabularyEditorView *tagEditor() const { return m_tags; }
    QList<QAction *> toolBarActions() const;

    // What choosing a suggestion does.
    void chooseSuggestion(const QString &name);

protected:
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *buildForm();
    QWidget *buildTranslations(bool title);
    void buildToolBar();
    void titleEdited(const QString &text);
    void showSuggestions();
    void syncFields();
    void updateColors();

    Services m_services;
    std::shared_ptr<Changelog> m_changelog;
    QLineEdit *m_appName = nullptr;
    QLineEdit *m_title = nullptr;
    GrowingTextField *m_subtitle = nullptr;
    QList<QLabel *> m_labels;
    QList<QLabel *> m_globes;
    LanguageChooserView *m_titleChooser = nullptr;
    LanguageChooserView *m_subtitleChooser = nullptr;
    TranslationListView *m_titleRows = nullptr;
    TranslationListView *m_subtitleRows = nullptr;
    VocabularyEditorView *m_categories = nullptr;
    VocabularyEditorView *m_tags = nullptr;
    PreviewView *m_preview = nullptr;
    TitleSuggestionsPopup *m_popup = nullptr;
    DelayedTask m_closePopup;
    QList<QPointer<QAction>> m_toolBarActions;
};

} // namespace tq
