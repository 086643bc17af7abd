#include "ReleaseTrashButtons.h"

#include "ReleaseListRowDelegate.h"
#include "ReleaseStyle.h"

#include "model/Changelog.h"
#include "model/Release.h"
#include "releases/ReleaseEdits.h"
#include "style/AccessibleRow.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace tq {

ReleaseTrashButtons::ReleaseTrashButtons(std::shared_ptr<Changelog> changelog, ReleasePtr release, QWidget *parent)
    : QWidget(parent), m_changelog(std::move(changelog)), m_release(std::move(release))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 4);
    layout->addStretch(1);
    auto *row = new QHBoxLayout;
    m_delete = new QPushButton(tr("Delete"), this);
    m_delete->setToolTip(tr("Permanently delete the entry in the trash can."));
    ReleaseStyle::tintButton(m_delete, QStringLiteral("KL_Red"), QStringLiteral("trash.slash.fill"));
    m_undo = new QPushButton(tr("Undo"), this);
    m_undo->setToolTip(tr("Remove the entry from the trash can and add it again as a regular object."));
    ReleaseStyle::tintButton(m_undo, QStringLiteral("KL_Green"), QStringLiteral("arrow.up.trash.fill"));
    row->addWidget(m_delete);
    row->addStretch(1);
    row->addWidget(m_undo);
    layout->addLayout(row);
    // Every release in the trash has the two buttons: each says its release.
    const QString subject = m_release->unreleased() ? tr("Unreleased") : tr("Release %1").arg(m_release->versionString());
    AccessibleRow::setSubject(this, subject);
    m_delete->setAccessibleDescription(subject);
    m_undo->setAccessibleDescription(subject);
    // Deferred: the buttons' own row goes away with what they do.
    connect(m_delete, &QPushButton::clicked, this, [this]() {
        QMetaObject::invokeMethod(m_changelog.get(), [owner = m_changelog, target = m_release]() {
            ReleaseEdits::deleteReleasePermanently(*owner, target);
        }, Qt::QueuedConnection);
    });
    connect(m_undo, &QPushButton::clicked, this, [this]() {
        QMetaObject::invokeMethod(m_changelog.get(), [owner = m_changelog, target = m_release]() {
            ReleaseEdits::restoreRelease(*owner, target);
        }, Qt::QueuedConnection);
    });
}

void ReleaseTrashButtons::mousePressEvent(QMouseEvent *event)
{
    // Select the row under the click (the view placed this widget there).
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (auto *view = qobject_cast<QAbstractItemView *>(w)) {
            const QPoint pos = view->viewport()->mapFromGlobal(event->globalPosition().toPoint());
            const QModelIndex index = view->indexAt(pos);
            if (index.isValid())
                view->setCurrentIndex(index);
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

} // namespace tq
