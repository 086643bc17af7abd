#pragma once

#include "VocabularyItem.h"

#include <QWidget>

#include <memory>

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tq {

class TrashShowState;
class VocabularyRowView;

// The editor of one vocabulary of the document, the tags or the categories:
// a header with the title ("Tags", "Categories") and the "Add" button, then
// every entry of the list sorted by title (plain code-point order, stable),
// one VocabularyRowView each. Entries in use by a change cannot be deleted.
//
// It follows the changelog's signals: new entries get rows, removed ones lose
// them, and the order is brought up to date whenever no title is being
// edited (so a row does not move under the user's typing). Tab goes through
// the rows in the order they are shown, also after they moved.
class VocabularyEditorView : public QWidget
{
    Q_OBJECT
public:
    VocabularyEditorView(VocabularyItem::Kind kind, std::shared_ptr<Changelog> changelog, TrashShowState *trash,
                         QWidget *parent = nullptr);

    VocabularyItem::Kind kind() const { return m_kind; }
    QToolButton *addButton() const { return m_add; }
    // The rows in their shown order.
    QList<VocabularyRowView *> rows() const;

    // What "Add" does: a new entry at the end of the list, its title ready
    // to be typed over.
    void addEntry();

public slots:
    void sync();

protected:
    void changeEvent(QEvent *event) override;

private:
    QList<VocabularyItem> sortedItems() const;
    qsizetype storedCount() const;
    VocabularyItem lastStored() const;
    void revealLast();
    void updateColors();

    VocabularyItem::Kind m_kind;
    std::shared_ptr<Changelog> m_changelog;
    TrashShowState *m_trash = nullptr;
    QLabel *m_title = nullptr;
    QToolButton *m_add = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QList<VocabularyRowView *> m_rows;
    qsizetype m_lastCount = 0;
};

} // namespace tq
