#pragma once

#include "model/ModelTypes.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QVBoxLayout;

namespace tq {

// One row per translation of an object, kept in step with the model: after
// each signal of the changelog (and each refresh()) it asks for the
// translations to list and remakes only the rows whose translation (or its
// trash flag) is new, in list order. Rows of translations that left the list
// go with deleteLater(), so a row may remove its own translation.
//
//     auto *list = new TranslationListView(changelog,
//         [tag, trash] { return Vocabulary::listedTranslations(tag->translations(), trash->trashShow()); },
//         [=](const LocalizationPtr &t) -> QWidget * { return new LocalizationView(...); }, this);
//
// The factory may return a composite (a row with a TrashedEntryBar below it).
class TranslationListView : public QWidget
{
    Q_OBJECT
public:
    using TranslationsGetter = std::function<LocalizationList()>;
    using RowFactory = std::function<QWidget *(const LocalizationPtr &)>;

    TranslationListView(std::shared_ptr<Changelog> changelog, TranslationsGetter translations, RowFactory makeRow,
                        QWidget *parent = nullptr);

    // The row widget of a listed translation, or null.
    QWidget *rowFor(const LocalizationPtr &translation) const;
    int rowCount() const { return int(m_rows.size()); }

    // Tab reaches the rows right after `before` (the control above the
    // list), also rows made later.
    void setFocusAnchor(QWidget *before);

public slots:
    void refresh();

private:
    void orderFocus();

    struct Row
    {
        LocalizationPtr translation;
        bool trash = false;
        QWidget *widget = nullptr;
    };

    std::shared_ptr<Changelog> m_changelog;
    TranslationsGetter m_translations;
    RowFactory m_makeRow;
    QVBoxLayout *m_layout = nullptr;
    QList<Row> m_rows;
    QPointer<QWidget> m_focusAnchor;
};

} // namespace tq
