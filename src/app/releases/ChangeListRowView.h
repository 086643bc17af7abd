#pragma once

#include "model/ModelTypes.h"

#include <QWidget>

#include <memory>

class QCheckBox;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tq {

class ModelWatch;
class TQChangeTextEditor;
class TrashShowState;
class TypeLabelView;

// One change of a release: its selection checkbox, type badge and type menu,
// text, category and tag menus, visibility switch, language chooser and
// trash button; below, the commit, category and tags (each tag with its own
// remove button), the translations, and while the change is in the trash the
// buttons that delete it for good or take it back. The commit selector shows
// the same row.
class ChangeListRowView : public QWidget
{
    Q_OBJECT
public:
    ChangeListRowView(std::shared_ptr<Changelog> changelog, ChangePtr change, ReleasePtr release,
                      TrashShowState *trashShow, QWidget *parent = nullptr);
    ~ChangeListRowView() override;

    ChangePtr change() const { return m_change; }
    // Shows another change of `release` in this row, as if the row had been
    // made for it.
    void setChange(ChangePtr change, ReleasePtr release);
    TQChangeTextEditor *textEditor() const { return m_text; }
    QCheckBox *selectionBox() const { return m_selected; }
    QToolButton *typeMenuButton() const { return m_typeMenu; }
    QToolButton *categoryMenuButton() const { return m_categoryMenu; }
    QToolButton *tagMenuButton() const { return m_tagMenu; }
    QToolButton *visibilityButton() const { return m_eye; }
    QToolButton *trashButton() const { return m_trash; }
    TypeLabelView *typeLabel() const { return m_type; }
    QWidget *secondLine() const { return m_second; }
    QWidget *translationsArea() const { return m_translations; }
    // Null until the change first goes to the trash.
    QWidget *trashLine() const { return m_trashLine; }
    // The remove buttons of the tag chips, by position.
    QList<QToolButton *> tagRemoveButtons() const { return m_tagRemoveButtons; }

    // Shows the model's current state (runs by itself after each change).
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillTypeMenu();
    void fillCategoryMenu();
    void fillTagMenu();
    void rebuildSecondLine();
    void buildSecondLine(const QString &shape, bool shown);
    void fillSecondLine();
    void rebuildTranslations();
    void watchTranslations();
    void applySubject();
    void applyColors();

    std::shared_ptr<Changelog> m_changelog;
    ChangePtr m_change;
    ReleasePtr m_release;
    TrashShowState *m_trashShow;
    ModelWatch *m_watch;
    // The translations' own signals (trash, restore): only the translations
    // area follows them.
    ModelWatch *m_translationsWatch;
    // Held, so that no other translation can take a watched one's address.
    LocalizationList m_watchedTranslations;

    QWidget *m_block = nullptr;
    QCheckBox *m_selected = nullptr;
    TypeLabelView *m_type = nullptr;
    QToolButton *m_typeMenu = nullptr;
    TQChangeTextEditor *m_text = nullptr;
    QToolButton *m_categoryMenu = nullptr;
    QToolButton *m_tagMenu = nullptr;
    QToolButton *m_eye = nullptr;
    QWidget *m_chooser = nullptr;
    QToolButton *m_trash = nullptr;
    QWidget *m_second = nullptr;
    QHBoxLayout *m_secondLayout = nullptr;
    QList<QToolButton *> m_tagRemoveButtons;
    QLabel *m_commitLabel = nullptr;
    QLabel *m_categoryLabel = nullptr;
    QList<QLabel *> m_tagTitles;
    QString m_secondShape;
    QWidget *m_translations = nullptr;
    QVBoxLayout *m_translationsLayout = nullptr;
    QList<QWidget *> m_translationRows;
    bool m_translationBarsShown = false;
    bool m_outlined = false;
    QWidget *m_trashLine = nullptr;
    QVBoxLayout *m_outer = nullptr;
    QString m_secondKey;
    QString m_translationsKey;
    // What the row's repeated controls say of the change they belong to.
    QString m_subject;
};

} // namespace tq
