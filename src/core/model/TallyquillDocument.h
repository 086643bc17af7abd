#pragma once

#include "ModelTypes.h"

#include "archive/ArchiveLimits.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

namespace tq {

// Why reading or writing a document failed.
struct DocumentError {
    enum class Kind {
        CorruptFile, // no regular-file contents, or the archive held no object
        Unarchive,   // the archive could not be read (not an archive, a class
                     // not allowed at a key, a root that is not a changelog)
        Archive,     // the changelog could not be archived
        TooLarge,    // the changelog's archive would be more than a document
                     // may hold to be read again: not written
        Write,       // the file could not be written
    };
    DocumentError() = default;
    DocumentError(Kind kind, QString description, QString detail = QString())
        : kind(kind), description(std::move(description)), detail(std::move(detail))
    {
    }

    Kind kind = Kind::CorruptFile;
    QString description; // one sentence for the user
    QString detail;      // what the library or the system said, for the log

    bool operator==(const DocumentError &) const = default;
};

// The document type: one changelog stored as one file holding a keyed
// archive. New documents start from the default changelog; reading and
// writing log to "Global". Reading and writing share their limits
// (archive::ArchiveLimits, the standard ones unless given): what is written
// with them is read again with them.
class TallyquillDocument
{
public:
    // A new document: default changelog, build-number check, start panel
    // from "lastUsedPanel", languages from "defaultLangLocale".
    TallyquillDocument();
    // A document of an existing changelog (tests, settings).
    explicit TallyquillDocument(const ChangelogPtr &changelog) : m_changelog(changelog) {}

    // Reads a document file; none (error set, lines logged) on failure.
    static std::optional<TallyquillDocument> read(const QString &path, DocumentError *error = nullptr,
                                                  const archive::ArchiveLimits &limits = archive::ArchiveLimits());
    // Reads the contents of a document file.
    static std::optional<TallyquillDocument> fromData(const QByteArray &data, DocumentError *error = nullptr,
                                                      const archive::ArchiveLimits &limits = archive::ArchiveLimits());

    // The file contents of the changelog; none (error set) on failure, and
    // when they would be refused on reading (DocumentError::Kind::TooLarge).
    std::optional<QByteArray> fileContents(DocumentError *error = nullptr,
                                           const archive::ArchiveLimits &limits = archive::ArchiveLimits()) const;
    // Writes the file atomically: on any failure the previous file stays,
    // and nothing is written when fileContents() fails.
    bool write(const QString &path, DocumentError *error = nullptr,
               const archive::ArchiveLimits &limits = archive::ArchiveLimits()) const;

    ChangelogPtr changelog() const { return m_changelog; }

    // File-name extension (without the dot), content-type name and the MIME
    // type name the desktop registers.
    static QString fileExtension();
    static QString contentType();
    static QString mimeType();

    // The build-number check for a build number given as text: when it is a
    // decimal integer greater than "lastUsedAppBuild", stores it there and
    // sets showAppChangelog. The new-document constructor passes the build's
    // own number.
    static void checkAppBuild(const Changelog &changelog, const QString &buildNumber);

private:
    ChangelogPtr m_changelog;
};

} // namespace tq
