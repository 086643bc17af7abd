#pragma once

#include "platform/StagedFile.h"
#include "richtext/AttributedString.h"

#include <QString>

#include <functional>
#include <optional>

namespace tq {

// RTFD packages: a folder holding "TXT.rtf" and one file per attachment.
class RtfdPackage
{
public:
    static constexpr qint64 maxFileSize = 64 * 1024 * 1024;       // per file
    static constexpr qint64 maxPackageSize = 512 * 1024 * 1024;   // all attachments together

    // Reads the package at `path`. "TXT.rtf" and the attachments are only
    // taken from regular files directly inside the package: a link, a FIFO
    // or a device there is never read, nor waited on.
    static std::optional<AttributedString> read(const QString &path, QString *errorText = nullptr);

    // Writes `text` as a package for `path`, its RTF handed to "TXT.rtf" as
    // it is made, a long text on several threads (RtfWriter::encode). The
    // package is built in full in a hidden folder beside `path`, which
    // StagedFile::commit() moves into place. Only nothing, a regular file or
    // a package (see isPackage) is ever replaced, as `path` holds when the
    // package is made and again when it is committed: any other folder, a
    // link or a device at `path` fails and is left untouched. The package
    // gets the permissions the user's umask gives new folders and files.
    // Null with the reason in `errorText` on failure, leaving nothing beside
    // `path`. Only reads `text`, which nothing may change meanwhile.
    static StagedFile stage(const AttributedString &text, const QString &path, QString *errorText = nullptr);

    // Stages and commits a package at once: either the whole new package is
    // in place afterwards, or what was there before is as it was.
    // `beforeCommit` (for checks and tests) sees the finished staging folder
    // and can refuse it by returning false.
    static bool write(const AttributedString &text, const QString &path, QString *errorText = nullptr,
                      const std::function<bool(const QString &stagingPath)> &beforeCommit = {});

    // Whether `path` is provably a package: a folder (not a link) holding the
    // regular file "TXT.rtf" and, besides it, only regular files that
    // "TXT.rtf" names as its attachments.
    static bool isPackage(const QString &path);

    // The package file names `write` gives the attachments of `text`, in text order.
    static QStringList attachmentFileNames(const AttributedString &text);
};

// Reads a rich-text file as the editors import it: an RTFD package (folder),
// an RTF file or the single-file form of richTextFileData(). A file that is
// not a regular one (a FIFO, a device) is refused without waiting.
std::optional<AttributedString> readRichTextFile(const QString &path, QString *errorText = nullptr);

// The single-file form of rich text: RTF that carries every attachment
// inside it, so that readRichTextData() gives back equal rich text. Other
// RTF readers show its text, its styling and its PNG and JPEG images.
QByteArray richTextFileData(const AttributedString &text);
std::optional<AttributedString> readRichTextData(const QByteArray &data, QString *errorText = nullptr);

// Writes `text` for `path` as one RTF file with its PNG and JPEG pictures
// inlined, the form word processors open, made as RtfdPackage::stage makes
// its text, in full beside `path` for StagedFile::commit(); it replaces only
// what RtfdPackage::stage would (nothing, a regular file or a package). The
// file gets the permissions of the user's umask.
StagedFile stageRichTextFile(const AttributedString &text, const QString &path, QString *errorText = nullptr);
// Stages and commits it at once: replaced whole or not at all.
bool writeRichTextFile(const AttributedString &text, const QString &path, QString *errorText = nullptr);

} // namespace tq
