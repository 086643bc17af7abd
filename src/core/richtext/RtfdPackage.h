#pragma once

#include "richtext/AttributedString.h"
#include "richtext/RtfBytes.h"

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

    // The bytes of a package, made ahead of writing it: the text of
    // "TXT.rtf" and each attachment file once, under the names `write`
    // gives them. Made only by prepare(), so its file names are always
    // ones the package may hold.
    class Contents
    {
    public:
        // The bytes of all files together.
        qint64 size() const;

    private:
        friend class RtfdPackage;
        RtfBytes m_text;
        QList<std::pair<QString, QByteArray>> m_attachments;
    };

    // Makes the bytes of `text` as a package, a long text on several
    // threads. Only reads `text`, which nothing may change meanwhile, and
    // touches no file: may run on any thread, ahead of the write.
    static Contents prepare(const AttributedString &text);

    // Writes `text` as a package at `path`, as the write below writes the
    // contents prepare() makes (the same files, the same bytes), but with
    // the text made on this thread as it is written, never held whole.
    static bool write(const AttributedString &text, const QString &path, QString *errorText = nullptr,
                      const std::function<bool(const QString &stagingPath)> &beforeCommit = {});

    // Writes prepared contents as a package at `path`, as often as asked.
    // The package is built in a hidden folder beside `path` and moved into
    // place only when complete; an existing package at `path` stays as it
    // was when anything fails. Only nothing, a regular file or a package
    // (see isPackage) is ever replaced: any other folder, a link or a device
    // at `path` fails the write and is left untouched. The package gets the
    // permissions the user's umask gives new folders and files.
    // `beforeCommit` (for checks and tests) sees the finished staging folder
    // and can refuse it by returning false.
    static bool write(const Contents &contents, const QString &path, QString *errorText = nullptr,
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
// inlined, the form word processors open: as the write below writes the
// bytes prepareRichTextFile() makes, but made on this thread as they are
// written, never held whole.
bool writeRichTextFile(const AttributedString &text, const QString &path, QString *errorText = nullptr);
// The bytes of that file, made ahead of writing it, a long text on several
// threads. Only reads `text`, which nothing may change meanwhile, and
// touches no file: may run on any thread.
RtfBytes prepareRichTextFile(const AttributedString &text);
// Writes prepared bytes at `path`. Replaced whole or not at all, and only
// where RtfdPackage::write would replace too (nothing, a regular file or a
// package). The file gets the permissions of the user's umask.
bool writeRichTextFile(const RtfBytes &rtf, const QString &path, QString *errorText = nullptr);

} // namespace tq
