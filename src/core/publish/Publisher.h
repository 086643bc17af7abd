#pragma once

#include "PublishingBackend.h"

#include "model/ModelTypes.h"
#include "platform/TQError.h"

#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

namespace tq {

class BookmarkStore;
class FileChooser;

// Fills and writes the files of publishing targets and lets the user choose
// where they go. Every publishing path of the application goes through here:
// the publisher panel's runs and new destinations, a target row's publish
// button, destination chooser and template menu, and the menu command.
//
// Results are message lines appended to a text the caller passes in, and log
// lines; nothing here shows anything. All of it runs on the calling thread,
// but for fillings and writings, which share their work out to other threads
// and are done when the call returns.
class Publisher
{
public:
    // The outcome of publishing one target: the message text with the
    // target's lines appended, and whether its file was written.
    struct Outcome
    {
        QString messages;
        bool written = false;
    };

    // The application's publisher: the standard bookmark store and backend.
    static Publisher &standard();
    Publisher(BookmarkStore &store, PublishingBackend backend);

    BookmarkStore &store() const { return m_store; }

    // Fills the target's template in the target's language and writes the
    // file at its destination; appends the target's lines to `messages`.
    // Writes at most one file, atomically, and only to a destination the
    // user chose on this machine. Never throws: a filling or writing that
    // throws is the target's failure.
    Outcome publishTarget(Changelog &changelog, PublishTarget &target, const QString &messages) const;

    // Publishes the targets, each as publishTarget() does with `messages`
    // before its lines: the same files, message lines and log lines, in the
    // same order. The targets are filled and their files written side by
    // side, beside their places, and then put in place in target order, so
    // targets that reach one file by any way leave the later one's file;
    // when one writes inside another's package, all are published in turn.
    // A target whose filling or writing fails in any way (it throws, say)
    // fails alone. No target may be null.
    QList<Outcome> publishTargets(Changelog &changelog, const QList<PublishTargetPtr> &targets,
                                  const QString &messages) const;

    // Publishes one target: "\nThere are no targets for publication." when
    // the document has none, then a line break and the target's lines. When
    // the file was written, the head releases count as published.
    Outcome publish(Changelog &changelog, PublishTarget &target, const QString &messages) const;

    // Asks for a destination folder for a template and keeps a bookmark of
    // it. None when the user cancelled; TQError::BookmarkingFailed when the
    // folder cannot be bookmarked.
    std::optional<std::variant<QUrl, TQError>> chooseDestination(Changelog &changelog, const Template &templ,
                                                                 FileChooser &chooser,
                                                                 const QString &startFolder = QString()) const;

    // Re-points a target at another template: asks for a folder, names the
    // file after the changelog title with the template's extension, publishes
    // the target there and returns its lines (or why no folder could be
    // used). None when the user cancelled: nothing changed then.
    std::optional<QString> repoint(Changelog &changelog, PublishTarget &target, const Template &templ,
                                   FileChooser &chooser) const;

    // A target row's destination chooser: asks for a file, keeps a bookmark
    // of the choice, points the target at it and publishes it. Returns the new
    // message text, or none when the user cancelled (nothing changed then).
    std::optional<QString> chooseTargetDestination(Changelog &changelog, PublishTarget &target,
                                                   FileChooser &chooser, const QString &messages) const;

    // The publisher panel's new destination: asks for a file, adds a target
    // for the template that writes it and publishes it at once. The choice is
    // bookmarked when it is made, so it holds even when nothing was written.
    // Returns the new message text, or none when the user cancelled (nothing
    // changed then).
    std::optional<QString> addDestination(Changelog &changelog, const TemplatePtr &templ, FileChooser &chooser,
                                          const QString &messages) const;

    // Clears the unpublished flag of every head release; true when a flag
    // changed.
    static bool markHeadReleasesPublished(Changelog &changelog);

    // A file name made from a title: blanks become "_", the text is lower
    // case, and nothing in it can leave the folder it is put in (no path
    // separators, no "..", no control characters). Never empty.
    static QString fileBaseName(const QString &title);
    // The kind as it stands in a target's first line: padded with blanks or
    // cut to 16 characters.
    static QString paddedKind(const QString &kind);

private:
    // Publishing one target, in four steps. prepare() makes the checks
    // before filling: the target's outcome when it ends there, else none and
    // the job filled in. fillAndStage() fills the job's template and writes
    // its file beside its place; it touches nothing else, and may run beside
    // other jobs on any thread. commit() puts the file in place. finish()
    // makes the outcome and notes the file as rewritten. What the filling or
    // writing throws is the job's failure.
    struct Job;
    std::optional<Outcome> prepare(Changelog &changelog, PublishTarget &target, const QString &messages,
                                   Job &job) const;
    void fillAndStage(const Changelog &changelog, Job &job) const;
    void commit(Job &job) const;
    Outcome finish(Job &job) const;

    // Keeps a file chosen in a save dialog as a destination, in this run and
    // in the store; false when the store could not keep it.
    bool rememberSavePanelChoice(const QString &path) const;
    // Appends "\n🛑  Creating  bookmark  failed" when the choice was not kept.
    static void reportUnremembered(bool remembered, QString &messages);

    BookmarkStore &m_store;
    PublishingBackend m_backend;
};

} // namespace tq
