#pragma once

#include "ShellDocument.h"

#include "model/ChangelogSnapshotCache.h"
#include "model/TallyquillDocument.h"

namespace tq {

// A document of the document model, as the shell sees it: the changelog's
// contentChanged() is an edit, its viewStateChanged() a view change. From
// the first edit on it copies the changelog for its recovery snapshots a
// little per turn of the event loop, so that a snapshot only copies what was
// edited since.
class ModelDocument : public ShellDocument
{
    Q_OBJECT
public:
    explicit ModelDocument(TallyquillDocument document, QObject *parent = nullptr);

    std::shared_ptr<Changelog> changelog() const override;
    Panel currentPanel() const override;
    void setCurrentPanel(Panel panel) override;
    bool showAppChangelog() const override;
    void setShowAppChangelog(bool show) override;
    void setDocumentUrl(const QUrl &url) override;
    void requestAddRelease() override;
    bool ownsRelease(const std::shared_ptr<Release> &release) const override;
    void appendChange(const std::shared_ptr<Release> &release, int typeRawValue) override;
    QByteArray write(QString *error) const override;
    std::function<QByteArray(QString *error)> snapshot() const override;
    void flushPendingEdits() override;
    void sendEdit() override;
    void sendViewChange() override;

private:
    void warmUpSnapshots();

    TallyquillDocument m_document;
    // Taking a snapshot leaves the document as it was; only the copies kept
    // for the next one change.
    mutable ChangelogSnapshotCache m_snapshots;
    bool m_warmUpStarted = false;
};

// Makes ModelDocuments: TallyquillDocument's new-document defaults and reader.
class ModelDocumentFactory : public DocumentFactory
{
public:
    std::unique_ptr<ShellDocument> createNew() override;
    std::unique_ptr<ShellDocument> read(const QString &path, QString *error) override;
    std::unique_ptr<ShellDocument> createFor(const std::shared_ptr<Changelog> &changelog) override;
};

} // namespace tq
