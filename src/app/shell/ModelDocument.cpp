/*
 * Adapts a TallyquillDocument to the shell's ShellDocument interface. Panel, view and URL state
 * are forwarded to the changelog and its config, and the changelog's signals become the shell's
 * edited() and viewChanged(). The first content change starts snapshot warm-up, which reschedules
 * itself each event-loop turn until the cache reports it is done. Saving and snapshots both
 * serialize through fileContents and report failures through an optional error string. The factory
 * creates, wraps or reads these documents.
 */
#include "ModelDocument.h"

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/TypeEnum.h"

#include <QTimer>

namespace tq {

ModelDocument::ModelDocument(TallyquillDocument document, QObject *parent)
    : ShellDocument(parent), m_document(std::move(document))
{
    Changelog *changelog = m_document.changelog().get();
    connect(changelog, &Changelog::contentChanged, this, &ShellDocument::edited);
    // Only an edited document is ever snapshotted.
    connect(changelog, &Changelog::contentChanged, this, [this] {
        if (m_warmUpStarted)
            return;
        m_warmUpStarted = true;
        // A zero-delay timer runs the first slice after the current edit's handling returns, not
        // inside the signal.
        QTimer::singleShot(0, this, &ModelDocument::warmUpSnapshots);
    });
    connect(changelog, &Changelog::viewStateChanged, this, &ShellDocument::viewChanged);
}

std::shared_ptr<Changelog> ModelDocument::changelog() const
{
    return m_document.changelog();
}

Panel ModelDocument::currentPanel() const
{
    return m_document.changelog()->config()->currentPanel();
}

void ModelDocument::setCurrentPanel(Panel panel)
{
    m_document.changelog()->config()->setCurrentPanel(panel);
}

bool ModelDocument::showAppChangelog() const
{
    return m_document.changelog()->config()->showAppChangelog();
}

void ModelDocument::setShowAppChangelog(bool show)
{
    m_document.changelog()->config()->setShowAppChangelog(show);
}

void ModelDocument::setDocumentUrl(const QUrl &url)
{
    // An empty URL becomes nullopt, so the changelog and its targets see no location rather than
    // an empty one.
    const std::optional<QUrl> value = url.isEmpty() ? std::nullopt : std::optional<QUrl>(url);
    Changelog *changelog = m_document.changelog().get();
    changelog->setDocumentURL(value);
    // Each publish target gets the same value as the changelog, keeping them in step.
    for (const PublishTargetPtr &target : changelog->config()->targets())
        target->setDocumentURL(value);
}

void ModelDocument::requestAddRelease()
{
    m_document.changelog()->setShowAddReleasePanel(true);
}

bool ModelDocument::ownsRelease(const std::shared_ptr<Release> &release) const
{
    // A null release is never owned, and the release list is not consulted.
    return release && m_document.changelog()->releases().contains(release);
}

void ModelDocument::appendChange(const std::shared_ptr<Release> &release, int typeRawValue)
{
    if (!release)
        return;
    // An unknown raw value falls back to Feature; the new change starts with empty text.
    const TypeEnum type = TypeEnum::fromRawValue(typeRawValue).value_or(TypeEnum::Feature);
    release->appendChange(Change::create(type, QString()));
}

QByteArray ModelDocument::write(QString *error) const
{
    DocumentError failure;
    const std::optional<QByteArray> data = m_document.fileContents(&failure);
    // On failure the result is an empty array, and the description is written only when a string
    // was passed.
    if (!data) {
        if (error)
            *error = failure.description;
        return {};
    }
    return *data;
}

std::function<QByteArray(QString *error)> ModelDocument::snapshot() const
{
    // The copy is taken now; the returned function serializes only that copy, never the live
    // changelog.
    const ChangelogPtr copy = m_snapshots.snapshot(*m_document.changelog());
    return [copy](QString *error) {
        DocumentError failure;
        const std::optional<QByteArray> data = TallyquillDocument(copy).fileContents(&failure);
        if (!data && error)
            *error = failure.description;
        return data.value_or(QByteArray());
    };
}

void ModelDocument::warmUpSnapshots()
{
    // Each slice is bounded by warmUpSlice; a false result means work remains, so another slice is
    // queued for the next turn.
    if (!m_snapshots.warmUp(*m_document.changelog(), QDeadlineTimer(ChangelogSnapshotCache::warmUpSlice)))
        QTimer::singleShot(0, this, &ModelDocument::warmUpSnapshots);
}

void ModelDocument::flushPendingEdits()
{
    m_document.changelog()->flushPendingEdits();
}

void ModelDocument::sendEdit()
{
    // Emitting the changelog's own signal reaches edited() and the warm-up start, just like a real
    // edit.
    emit m_document.changelog()->contentChanged();
}

void ModelDocument::sendViewChange()
{
    emit m_document.changelog()->viewStateChanged();
}

std::unique_ptr<ShellDocument> ModelDocumentFactory::createNew()
{
    return std::make_unique<ModelDocument>(TallyquillDocument());
}

std::unique_ptr<ShellDocument> ModelDocumentFactory::createFor(const std::shared_ptr<Changelog> &changelog)
{
    // A null changelog yields a fresh default document instead of no document.
    if (!changelog)
        return createNew();
    return std::make_unique<ModelDocument>(TallyquillDocument(changelog));
}

std::unique_ptr<ShellDocument> ModelDocumentFactory::read(const QString &path, QString *error)
{
    DocumentError failure;
    std::optional<TallyquillDocument> document = TallyquillDocument::read(path, &failure);
    // A failed read returns nullptr, with the reader's description when a string was passed.
    if (!document) {
        if (error)
            *error = failure.description;
        return nullptr;
    }
    return std::make_unique<ModelDocument>(std::move(*document));
}

} // namespace tq
