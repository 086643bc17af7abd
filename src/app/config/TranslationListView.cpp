#include "TranslationListView.h"

#include "model/Changelog.h"
#include "model/Localization.h"
#include "style/FocusOrder.h"

#include <QVBoxLayout>

namespace tq {

TranslationListView::TranslationListView(std::shared_ptr<Changelog> changelog, TranslationsGetter translations,
                                         RowFactory makeRow, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_translations(std::move(translations)),
      m_makeRow(std::move(makeRow))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    if (m_changelog) {
        connect(m_changelog.get(), &Changelog::contentChanged, this, &TranslationListView::refresh);
        connect(m_changelog.get(), &Changelog::viewStateChanged, this, &TranslationListView::refresh);
    }
    refresh();
}

QWidget *TranslationListView::rowFor(const LocalizationPtr &translation) const
{
    for (const Row &row : m_rows) {
        if (row.translation == translation)
            return row.widget;
    }
    return nullptr;
}

void TranslationListView::refresh()
{
    const LocalizationList wanted = m_translations ? m_translations() : LocalizationList();
    QList<Row> rows;
    rows.reserve(wanted.size());
    bool made = false;
    for (const LocalizationPtr &translation : wanted) {
        if (!translation)
            continue;
        // Keep the row of the same translation in the same trash state.
        const auto kept = std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &row) {
            return row.translation == translation && row.trash == translation->trash() && row.widget;
        });
        if (kept != m_rows.end()) {
            rows.append(*kept);
            kept->widget = nullptr;
            continue;
        }
        QWidget *widget = m_makeRow ? m_makeRow(translation) : nullptr;
        if (!widget)
            continue;
        widget->setParent(this);
        rows.append({translation, translation->trash(), widget});
        made = true;
    }
    for (Row &row : m_rows) {
        if (row.widget) {
            row.widget->hide();
            m_layout->removeWidget(row.widget);
            row.widget->deleteLater();
        }
    }
    m_rows = rows;
    for (int i = 0; i < m_rows.size(); ++i) {
        QWidget *widget = m_rows.at(i).widget;
        if (m_layout->indexOf(widget) != i) {
            m_layout->removeWidget(widget);
            m_layout->insertWidget(i, widget);
        }
        widget->show();
    }
    setVisible(!m_rows.isEmpty());
    if (made)
        orderFocus();
}

void TranslationListView::setFocusAnchor(QWidget *before)
{
    m_focusAnchor = before;
    orderFocus();
}

void TranslationListView::orderFocus()
{
    if (!m_focusAnchor)
        return;
    QList<QWidget *> parts{m_focusAnchor};
    for (const Row &row : std::as_const(m_rows))
        parts.append(row.widget);
    FocusOrder::arrange(parts);
}

} // namespace tq
