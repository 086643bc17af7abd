#pragma once

#include "model/Panel.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>

#include <functional>
#include <memory>

namespace tq {

class Changelog;
class Release;

// One open document as the window and the menus see it: the model root for
// the panels, the few view fields the shell switches, and the two kinds of
// change it announces. The document model supplies the implementation
// (ModelDocument); tests supply their own.
//
// edited() means archived content changed: the window marks the document as
// edited and autosaves it. viewChanged() means only view state changed (the
// current panel, the release-notes flag, a selection): the window refreshes.
class ShellDocument : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~ShellDocument() override = default;

    // The model root; panels work on it. May be null for documents without a
    // model (tests).
    virtual std::shared_ptr<Changelog> changelog() const = 0;

    virtual Panel currentPanel() const = 0;
    // Sets the panel without announcing it; call sendViewChange() afterwards.
    virtual void setCurrentPanel(Panel panel) = 0;

    virtual bool showAppChangelog() const = 0;
    virtual void setShowAppChangelog(bool show) = 0;

    // The file the document is kept in (empty for a document never saved);
    // the model copies it to its publish targets.
    virtual void setDocumentUrl(const QUrl &url) = 0;

    // The "Add Release" request the releases panel answers.
    virtual void requestAddRelease() = 0;
    // Whether `release` belongs to this document.
    virtual bool ownsRelease(const std::shared_ptr<Release> &release) const = 0;
    // Appends an empty change of the type with this raw value to `release`.
    virtual void appendChange(const std::shared_ptr<Release> &release, int typeRawValue) = 0;

    // The document file's contents; empty with `error` set when it cannot be
    // written.
    virtual QByteArray write(QString *error) const = 0;
    // The document as it is now, to be written later on any thread: taking
    // it is quick, the returned call does the work of write(). By default
    // the contents are written at once.
    virtual std::function<QByteArray(QString *error)> snapshot() const
    {
        QString problem;
        QByteArray data = write(&problem);
        return [data = std::move(data), problem](QString *error) {
            if (error)
                *error = problem;
            return data;
        };
    }

    // Hands every edit still waiting (typing within its pause, whatever view
    // it was typed in) to the document at once; an edit announced so emits
    // edited(). The window calls it before it closes and before a save.
    virtual void flushPendingEdits() {}

    // Announce a change made from outside (menu commands, the shell's views).
    virtual void sendEdit() = 0;
    virtual void sendViewChange() = 0;

signals:
    void edited();
    void viewChanged();
};

// Makes documents: fresh ones for New and read ones for Open and Revert.
class DocumentFactory
{
public:
    virtual ~DocumentFactory() = default;
    // A fresh default document; runs the build-number check, which may set
    // the release-notes flag.
    virtual std::unique_ptr<ShellDocument> createNew() = 0;
    // A document read from the file at `path` (the document reader checks
    // the file's kind and size before loading it); none, with one sentence
    // for the user in `error`, when it is not a readable document. The
    // reader logs the details.
    virtual std::unique_ptr<ShellDocument> read(const QString &path, QString *error) = 0;
    // A document on an existing changelog that no document window shows
    // (the settings window's own, when the window opens again). Without a
    // model there is nothing to share: a fresh document.
    virtual std::unique_ptr<ShellDocument> createFor(const std::shared_ptr<Changelog> &changelog)
    {
        Q_UNUSED(changelog);
        return createNew();
    }
};

} // namespace tq
