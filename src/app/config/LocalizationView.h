#pragma once

#include "TranslationRow.h"

namespace tq {

class GrowingTextField;

// The row of one plain-text translation (Localization::translation()) inside
// the editor of a translatable object, in one of two forms: a text field for
// short texts (changes, tags, categories, the changelog title and subtitle)
// or a multi-line editor for long ones (release descriptions, text
// templates).
//
// An editor lists one row per translation it shows, under its
// LanguageChooserView, and passes what "move to the trash" means for it:
//
//     auto *row = new LocalizationView(changelog, translation, LocalizationView::Form::TextField,
//                                      [](const LocalizationPtr &t) { t->setTrash(true); }, this);
//
// The row shows the text until it is clicked, then edits it in place until
// its control loses the focus. Each keystroke is written into the translation
// at once; one second after the last one the document hears of it (see
// TranslationEdits). The trash button (editing mode only) calls the action
// and then emits contentChanged(). Restoring and deleting for good are the
// editor's (TrashedEntryBar). An editor that redraws its rows in answer to
// contentChanged() removes old rows with deleteLater(), since the signal may
// come from a row's own button.
class LocalizationView : public TranslationRow
{
    Q_OBJECT
public:
    enum class Form { TextField, TextEditor };

    LocalizationView(std::shared_ptr<Changelog> changelog, LocalizationPtr localization, Form form,
                     MoveToTrashAction moveToTrashAction, QWidget *parent = nullptr);

    Form form() const { return m_form; }
    QString editableText() const override;

protected:
    bool isEmptyText() const override;
    QWidget *makeDisplay() override;
    bool updateDisplay(QWidget *display) override;
    QWidget *makeControl() override;
    void focusChanged(bool hasFocus) override;
    void logClick() override;

private:
    Form m_form;
};

} // namespace tq
