#include "richtext/RtfdPackage.h"

#include "richtext/AttachmentName.h"
#include "richtext/RtfReader.h"
#include "richtext/RtfWriter.h"
#include "platform/FileAccess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cstring>

namespace tq {

namespace {

const QString kTextFileName = QStringLiteral("TXT.rtf");
// A package's text is checked a piece of this many bytes at a time.
constexpr qint64 kTextPiece = 256 * 1024;

QString tr(const char *text)
{
    return QCoreApplication::translate("tq::RtfdPackage", text);
}

// Package members are read only when they are regular files of their own,
// never through a link; a file the user names directly may be reached
// through one.
std::optional<QByteArray> readSmallFile(const QString &path, QString *errorText,
                                        FileAccess::Links links = FileAccess::Links::Refuse)
{
    return FileAccess::readRegularFile(path, RtfdPackage::maxFileSize, links, errorText);
}

// Whether the backslash at `position` is the second of an escaped pair:
// an odd number of backslashes stands before it.
bool escapedBackslashes(const QByteArray &buffer, qsizetype position)
{
    qsizetype count = 0;
    while (position - count > 0 && buffer[position - count - 1] == '\\')
        ++count;
    return count % 2 == 1;
}

// Where the next attachment's control word starts at or after `from`, or
// -1. Texts are long and attachments few: the search runs from one "X",
// rare in RTF, to the next at the speed of memchr.
qsizetype indexOfAttachmentMarker(const QByteArray &buffer, qsizetype from)
{
    static constexpr char kMarker[] = "\\NeXTGraphic";
    constexpr qsizetype kLength = sizeof kMarker - 1;
    constexpr qsizetype kX = 3; // the marker's "X"
    if (from + kX >= buffer.size())
        return -1;
    const char *data = buffer.constData();
    const char *end = data + buffer.size();
    const char *x = data + from + kX;
    while (x < end) {
        x = static_cast<const char *>(std::memchr(x, 'X', std::size_t(end - x)));
        if (!x)
            return -1;
        const char *start = x - kX;
        if (end - start >= kLength && std::memcmp(start, kMarker, kLength) == 0)
            return start - data;
        ++x;
    }
    return -1;
}

// The attachment names a package's text gives, read from `path` piece by
// piece: only the groups that name an attachment are parsed (with the
// text's own header before them), so a text of any length is checked in
// little memory and without being read as a whole. None when the file is
// not RTF or cannot be read.
std::optional<QSet<QString>> attachmentNamesIn(const QString &path)
{
    constexpr qint64 kChunk = kTextPiece;
    constexpr qsizetype kMaxGroup = 64 * 1024; // far beyond any name a writer gives
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // One buffer for the whole file, small enough to stay in the memory
    // the process has: what is kept of a piece moves to its start and the
    // next piece is read after it, in place.
    QByteArray buffer;
    buffer.reserve(kChunk + 2 * kMaxGroup);
    const auto readPiece = [&file](QByteArray &into) {
        const qsizetype kept = into.size();
        into.resize(kept + kChunk);
        const qint64 read = file.read(into.data() + kept, kChunk);
        into.resize(kept + std::max<qint64>(read, 0));
    };
    const auto dropFront = [](QByteArray &from, qsizetype count) {
        std::memmove(from.data(), from.constData() + count, std::size_t(from.size() - count));
        from.resize(from.size() - count);
    };
    readPiece(buffer);
    if (!RtfReader::looksLikeRtf(buffer))
        return std::nullopt;
    // The document's header (its code page above all) up to its first group.
    const qsizetype headerEnd = buffer.indexOf('{', buffer.indexOf("{\\rtf") + 1);
    const QByteArray header = buffer.left(headerEnd < 0 ? std::min<qsizetype>(buffer.size(), 256) : headerEnd);
    QSet<QString> named;
    const auto collect = [&named](const QString &fileName) -> std::optional<QByteArray> {
        named.insert(fileName);
        return std::nullopt;
    };
    bool atEnd = file.atEnd();
    qsizetype from = 0;
    while (true) {
        const qsizetype marker = indexOfAttachmentMarker(buffer, from);
        if (marker < 0) {
            if (atEnd)
                break;
            // Keep what could be the start of a group cut by the piece's end.
            const qsizetype removed = std::max<qsizetype>(0, buffer.size() - kMaxGroup);
            dropFront(buffer, removed);
            from = std::max<qsizetype>(0, from - removed);
        } else if (escapedBackslashes(buffer, marker)) {
            // Text that reads "\\NeXTGraphic": no control word.
            from = marker + 1;
            continue;
        } else {
            // The group opens at the brace before the marker and closes at
            // the first brace that no backslash escapes.
            const qsizetype open = buffer.lastIndexOf('{', marker);
            qsizetype close = -1;
            for (qsizetype i = marker; i < buffer.size() && i - marker < kMaxGroup; ++i) {
                if (buffer[i] == '\\')
                    ++i;
                else if (buffer[i] == '}') {
                    close = i;
                    break;
                }
            }
            if (open >= 0 && marker - open <= kMaxGroup && close >= 0) {
                QByteArray fragment = header;
                fragment += '{';
                fragment += QByteArrayView(buffer).sliced(open, close + 1 - open);
                fragment += "}}";
                if (!RtfReader::read(fragment, nullptr, collect))
                    return std::nullopt;
                from = close + 1;
                continue;
            }
            if (open < 0 || marker - open > kMaxGroup || buffer.size() - marker >= kMaxGroup || atEnd)
                return std::nullopt; // no group a writer of packages gives
            // The group goes on in the next piece.
            dropFront(buffer, open);
            from = 0;
        }
        readPiece(buffer);
        atEnd = file.atEnd();
        if (file.error() != QFileDevice::NoError)
            return std::nullopt;
    }
    return named;
}

// Writes a file with what `contents` writes into it, which says whether
// the file took it all.
bool writeFile(const QString &path, const std::function<bool(QIODevice *)> &contents, QString *errorText)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || !contents(&file) || !file.flush()) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
        if (errorText)
            *errorText = file.errorString();
        return false;
    }
    return true;
}

bool writeFile(const QString &path, const QByteArray &data, QString *errorText)
{
    return writeFile(path, [&data](QIODevice *file) { return file->write(data) == data.size(); }, errorText);
}

} // namespace

std::optional<AttributedString> RtfdPackage::read(const QString &path, QString *errorText)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        if (errorText)
            *errorText = tr("The rich-text package is not a folder.");
        return std::nullopt;
    }
    const QDir package(info.absoluteFilePath());
    const std::optional<QByteArray> rtf = readSmallFile(package.filePath(kTextFileName), errorText);
    if (!rtf)
        return std::nullopt;
    const QString canonicalPackage = QFileInfo(package.absolutePath()).canonicalFilePath();
    // Each file is read once, however often the text shows it, and all of
    // them together stay within a budget.
    QHash<QString, std::optional<QByteArray>> loaded;
    qint64 budget = maxPackageSize;
    auto resolver = [&](const QString &fileName) -> std::optional<QByteArray> {
        const auto known = loaded.constFind(fileName);
        if (known != loaded.cend())
            return known.value();
        std::optional<QByteArray> data;
        const QFileInfo attachment(package.filePath(fileName));
        if (attachment.isFile() && !attachment.isSymLink() && attachment.size() <= budget
            && QFileInfo(attachment.canonicalPath()).canonicalFilePath() == canonicalPackage) {
            data = readSmallFile(attachment.absoluteFilePath(), nullptr);
            if (data)
                budget -= data->size();
        }
        loaded.insert(fileName, data);
        return data;
    };
    return RtfReader::read(*rtf, errorText, resolver);
}

QStringList RtfdPackage::attachmentFileNames(const AttributedString &text)
{
    QStringList names;
    QStringList taken{kTextFileName};
    QList<TextAttachment> written;
    qsizetype position = 0;
    for (const AttributeRun &run : text.runs()) {
        if (run.attributes->attachment) {
            const TextAttachment &attachment = *run.attributes->attachment;
            for (qsizetype i = 0; i < run.length; ++i) {
                if (text.text().at(position + i).unicode() != 0xFFFC)
                    continue;
                // The same attachment shown twice is stored once.
                const qsizetype same = written.indexOf(attachment);
                if (same >= 0) {
                    names.append(taken.at(same + 1));
                    continue;
                }
                const QString name = uniqueAttachmentName(attachment.fileName, taken);
                taken.append(name);
                written.append(attachment);
                names.append(name);
            }
        }
        position += run.length;
    }
    return names;
}

bool RtfdPackage::isPackage(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isDir() || info.isSymLink())
        return false;
    const QDir package(info.absoluteFilePath());
    const QFileInfo text(package.filePath(kTextFileName));
    if (!text.isFile() || text.isSymLink())
        return false;
    const QFileInfoList contents =
        package.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    bool attachments = false;
    for (const QFileInfo &entry : contents) {
        if (!entry.isFile() || entry.isSymLink())
            return false;
        attachments = attachments || entry.fileName() != kTextFileName;
    }
    // A text alone only has to be RTF: what it names does not matter, so a
    // long one is not read through. Its first bytes mostly tell; more is read
    // only for a start that could still be blank space before RTF.
    if (!attachments) {
        constexpr qint64 kStart = 4096;
        QFile file(text.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            return false;
        QByteArray start = file.read(kStart);
        if (!RtfReader::looksLikeRtf(start) && start.size() == kStart)
            start += file.read(kTextPiece - kStart);
        return RtfReader::looksLikeRtf(start);
    }
    const std::optional<QSet<QString>> named = attachmentNamesIn(text.absoluteFilePath());
    if (!named)
        return false;
    for (const QFileInfo &entry : contents) {
        if (entry.fileName() != kTextFileName && !named->contains(entry.fileName()))
            return false;
    }
    return true;
}

namespace {

// What the writers may replace: nothing, a regular file or a package.
bool mayReplace(const QString &path)
{
    return FileAccess::mayReplaceFile(path) || RtfdPackage::isPackage(path);
}

QString refusedText(const QString &path)
{
    return QCoreApplication::translate("tq::RtfdPackage",
                                       "%1 is neither a file nor a rich-text package written here; it was left untouched.")
        .arg(QDir::toNativeSeparators(path));
}

// What a new package or rich-text file may take the place of, as
// StagedFile::commit() asks it.
bool mayGiveWay(const QString &path, const QString &destination, QString *errorText)
{
    if (mayReplace(path))
        return true;
    if (errorText)
        *errorText = refusedText(destination);
    return false;
}

using AttachmentFiles = QList<std::pair<QString, QByteArray>>;

// The attachment files of `text` under their package names `names`: each
// file once, in the order the text shows them.
AttachmentFiles attachmentFiles(const AttributedString &text, const QStringList &names)
{
    AttachmentFiles files;
    QSet<QString> stored;
    qsizetype index = 0;
    qsizetype position = 0;
    for (const AttributeRun &run : text.runs()) {
        for (qsizetype i = 0; run.attributes->attachment && i < run.length; ++i) {
            if (text.text().at(position + i).unicode() != 0xFFFC)
                continue;
            const QString &name = names.at(index++);
            if (!stored.contains(name)) {
                stored.insert(name);
                files.append({name, run.attributes->attachment->data});
            }
        }
        position += run.length;
    }
    return files;
}

// Stages a package whose "TXT.rtf" `writeText` fills, with the attachment
// files beside it, with every promise RtfdPackage::stage makes.
StagedFile stagePackage(const QString &path, const std::function<bool(QIODevice *)> &writeText,
                        const AttachmentFiles &attachments, QString *errorText)
{
    const QFileInfo destination(path);
    const QString parent = destination.absolutePath();
    if (!QFileInfo(parent).isDir()) {
        if (errorText)
            *errorText = tr("The folder of the rich-text package does not exist.");
        return {};
    }
    if (!mayGiveWay(destination.absoluteFilePath(), destination.absoluteFilePath(), errorText))
        return {};
    // Made like any new folder, so the user's umask gives its permissions.
    const QString stagingPath = FileAccess::stagingPath(path, u"new");
    if (!QDir().mkdir(stagingPath)) {
        if (errorText)
            *errorText = tr("The rich-text package could not be made in %1.").arg(QDir::toNativeSeparators(parent));
        return {};
    }
    StagedFile staged(stagingPath, destination.absoluteFilePath(), mayGiveWay);
    const QDir stagingDir(stagingPath);
    if (!writeFile(stagingDir.filePath(kTextFileName), writeText, errorText))
        return {};
    for (const auto &[name, data] : attachments) {
        if (!writeFile(stagingDir.filePath(name), data, errorText))
            return {};
    }
    return staged;
}

// Stages one rich-text file that `writeText` fills, with every promise
// stageRichTextFile makes.
StagedFile stageSingleFile(const QString &path, const std::function<bool(QIODevice *)> &writeText, QString *errorText)
{
    const QFileInfo destination(path);
    if (!QFileInfo(destination.absolutePath()).isDir()) {
        if (errorText)
            *errorText = tr("The folder of the rich-text file does not exist.");
        return {};
    }
    if (!mayGiveWay(destination.absoluteFilePath(), destination.absoluteFilePath(), errorText))
        return {};
    const QString stagingPath = FileAccess::stagingPath(path, u"new");
    QFile file(stagingPath);
    // A new file, so the user's umask gives its permissions.
    if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
        if (errorText)
            *errorText = file.errorString();
        return {};
    }
    StagedFile staged(stagingPath, destination.absoluteFilePath(), mayGiveWay);
    file.close();
    if (!writeFile(stagingPath, writeText, errorText))
        return {};
    return staged;
}

} // namespace

StagedFile RtfdPackage::stage(const AttributedString &text, const QString &path, QString *errorText)
{
    // Written to its file as its parts are made side by side.
    const QStringList names = attachmentFileNames(text);
    const auto writeText = [&](QIODevice *file) {
        return RtfWriter::encode(file, text, RtfWriter::Attachments::PackageFiles, names);
    };
    return stagePackage(path, writeText, attachmentFiles(text, names), errorText);
}

bool RtfdPackage::write(const AttributedString &text, const QString &path, QString *errorText,
                        const std::function<bool(const QString &)> &beforeCommit)
{
    StagedFile staged = stage(text, path, errorText);
    if (staged.isNull())
        return false;
    if (beforeCommit && !beforeCommit(staged.stagingPath())) {
        if (errorText)
            *errorText = tr("The rich-text package could not be completed.");
        return false;
    }
    return staged.commit(errorText);
}

StagedFile stageRichTextFile(const AttributedString &text, const QString &path, QString *errorText)
{
    const auto writeText = [&text](QIODevice *file) {
        return RtfWriter::encode(file, text, RtfWriter::Attachments::Embedded);
    };
    return stageSingleFile(path, writeText, errorText);
}

bool writeRichTextFile(const AttributedString &text, const QString &path, QString *errorText)
{
    StagedFile staged = stageRichTextFile(text, path, errorText);
    return !staged.isNull() && staged.commit(errorText);
}

std::optional<AttributedString> readRichTextFile(const QString &path, QString *errorText)
{
    const QFileInfo info(path);
    if (info.isDir())
        return RtfdPackage::read(path, errorText);
    const std::optional<QByteArray> data = readSmallFile(path, errorText, FileAccess::Links::Follow);
    if (!data)
        return std::nullopt;
    return readRichTextData(*data, errorText);
}

QByteArray richTextFileData(const AttributedString &text)
{
    return RtfWriter::write(text, RtfWriter::Attachments::Embedded);
}

std::optional<AttributedString> readRichTextData(const QByteArray &data, QString *errorText)
{
    return RtfReader::read(data, errorText);
}

} // namespace tq
