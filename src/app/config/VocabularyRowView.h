#pragma once

#include "VocabularyItem.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;

namespace tq {

class GrowingTextField;
class LanguageChooserView;
class TranslationListView;
class TrashShowState;
class VocabularyTitleLabel;

// One tag or category of the vocabulary editors: its title (a click makes it
// editable in place), the language chooser for its translations, the trash
// button (disabled while a change uses the entry), and below, indented, one
// translation row per listed translation with "Delete Permanently" and
// "Undo deletion" under those in the trash.
//
// A rename is written into the entry at each keystroke and marks the
// document as edited; the editor re-sorts its list when editing ends.
// Assistive technology reads the row, and the language chooser and trash
// button every row repeats, with the entry's title as it stands.
class VocabularyRowView : public QWidget
{
    Q_OBJECT
public:
    VocabularyRowView(std::shared_ptr<Changelog> changelog, VocabularyItem item, TrashShowState *trash,
                      QWidget *parent = nullptr);

    const VocabularyItem &item() const { return m_item; }
    bool isEditing() const { return m_editing; }
    // What a click on the title does; `selectAll` for a new entry.
    void startEditing(bool selectAll = false);
    // Follows the model: title, whether the entry is used, translations.
    void refresh();

    VocabularyTitleLabel *titleLabel() const { return m_titleLabel; }
    GrowingTextField *titleField() const { return m_titleField; }
    LanguageChooserView *languageChooser() const { return m_chooser; }
    QToolButton *trashButton() const { return m_trash; }
    TranslationListView *translationList() const { return m_translations; }

    // At least 40 pixels, and never less than the title line, the chooser
    // and the translations need: the scrolled column gives each row no more
    // than this when the rows overflow it.
    QSize minimumSizeHint() const override;

signals:
    void editingFinished();

protected:
    void changeEvent(QEvent *event) override;

private:
    void titleFocusChanged(bool hasFocus);
    void deleteEntry();
    void updateNames(const QString &title);
    QWidget *makeTranslationRow(const LocalizationPtr &translation);
    void updateIcons();

    std::shared_ptr<Changelog> m_changelog;
    VocabularyItem m_item;
    TrashShowState *m_trashShow = nullptr;
    bool m_editing = false;
    VocabularyTitleLabel *m_titleLabel = nullptr;
    GrowingTextField *m_titleField = nullptr;
    LanguageChooserView *m_chooser = nullptr;
    QToolButton *m_trash = nullptr;
    TranslationListView *m_translations = nullptr;
};

} // namespace tq
