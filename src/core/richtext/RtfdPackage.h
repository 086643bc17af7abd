#pragma once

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

    // Writes `text` as a package at `path`, its RTF handed to "TXT.rtf" as
    // it is made, a long text on several threads (RtfWriter::encode). The
    // package is built in a hidden folder beside `path` and moved into place
    // only when complete; an existing package at `path` stays as it was when
    // anything fails. Only nothing, a regular file or a package (see
    // isPackage) is ever replaced: any other folder, a link or a device at
    // `path` fails the write and is left untouched. The package gets the
    // permissions the user's umask gives new folders and files.
    // `beforeCommit` (for checks and tests) sees the finished staging folder
    // and can refuse it by returning false. Only reads `text`, which nothing
    // may change meanwhile.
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

// Writes `text` at `path` as one RTF file with its PNG and JPEG pictures
// inlined, the form word processors open, made as RtfdPackage::write makes
// its text. Replaced whole or not at all, and only where RtfdPackage::write
// would replace too (nothing, a regular file or a package). The file gets
// the permissions of the user's umask.
bool writeRichTextFile(const AttributedString &text, const QString &path, QString *errorText = nullptr);

} // namespace tq
