/*
 * Loads and saves a document. read checks that the path is a regular file, refuses files over the
 * byte limit and passes the bytes to decode, which unarchives the changelog and applies the last
 * used panel; fromData enters at decode directly. fileContents archives the changelog under the
 * same limits, and write stores those bytes atomically. The default constructor builds a new
 * document from newDefaultChangelog, records the build number, and sets the panel and languages
 * from user defaults. Each failure is logged and copied into the optional DocumentError out
 * parameter.
 */
#include "TallyquillDocument.h"

#include "Changelog.h"
#include "Config.h"
#include "ModelArchive.h"
#include "NewDocument.h"
#include "platform/AppIdentity.h"
#include "platform/FileProblem.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

#include "archive/KeyedUnarchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>

namespace tq {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("tq::TallyquillDocument", text); }

DocumentError corruptFileError()
{
    return {DocumentError::Kind::CorruptFile,
            tr("The file couldn’t be opened because it isn’t in the correct format.")};
}

// A null target is allowed; the failure is then only logged.
void setError(DocumentError *target, const DocumentError &error)
{
    if (target)
        *target = error;
}

// The description followed by the detail, as the log shows it.
QString logText(const DocumentError &error)
{
    // Example: description "X" with detail "Y" gives "X Y"; an empty detail adds no trailing
    // space.
    return error.detail.isEmpty() ? error.description : error.description + u' ' + error.detail;
}

DocumentError unarchiveError(const archive::ArchiveError &error)
{
    return {DocumentError::Kind::Unarchive, error.sentence(), error.detail()};
}

void logReadFailure(const DocumentError &failure)
{
    Logger::global().error(QStringLiteral("🛑 Couldn't read file"));
    Logger::global().error(QStringLiteral("🛑 Couldn't read file, error: ") + logText(failure));
}

void applyStartPanel(Changelog &changelog)
{
    // A stored number that names no panel opens the welcome panel.
    changelog.config()->setCurrentPanel(panelOrWelcome(UserDefaults::standard().lastUsedPanel()));
}

std::optional<TallyquillDocument> decode(const QByteArray &data, DocumentError *error,
                                         const archive::ArchiveLimits &limits)
{
    const Logger &log = Logger::global();
    const auto result = unarchiveChangelog(data, limits);
    DocumentError failure;
    // A successful result holding a null changelog and a NoRootObject error both mean the archive
    // held nothing; both are reported as a corrupt file rather than as an unarchive error.
    const bool noObject = result ? !result.value() : result.error().code() == archive::ArchiveError::Code::NoRootObject;
    if (!result && !noObject) {
        failure = unarchiveError(result.error());
    } else if (noObject) {
        // Only this branch also logs the bare description before logReadFailure writes its two
        // lines.
        failure = corruptFileError();
        log.error(QStringLiteral("🛑 Couldn't read file: ") + failure.description);
    } else {
        const ChangelogPtr changelog = result.value();
        applyStartPanel(*changelog);
        return TallyquillDocument(changelog);
    }
    logReadFailure(failure);
    setError(error, failure);
    return std::nullopt;
}

// A decimal integer: optional sign, digits only, within 64 bits.
std::optional<qint64> parseBuildNumber(const QString &text)
{
    // \A and \z anchor the whole text, so "12 " or "1.0" fail; toLongLong then refuses values
    // beyond 64 bits, such as "99999999999999999999".
    static const QRegularExpression pattern(QStringLiteral("\\A[+-]?[0-9]+\\z"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

} // namespace

TallyquillDocument::TallyquillDocument()
{
    Logger::global().debug(QStringLiteral("TallyquillDocument init()"));
    m_changelog = newDefaultChangelog();
    // Runs before the panel and languages are applied, on the default changelog just built.
    checkAppBuild(*m_changelog, QString::number(AppIdentity::buildNumber()));
    applyStartPanel(*m_changelog);
    // The default and the current language both take the same locale from user defaults.
    const QString language = UserDefaults::standard().defaultLangLocale();
    m_changelog->config()->setDefaultLangLocale(language);
    m_changelog->config()->setCurrentLanguageLocale(language);
    Logger::global().debug(QStringLiteral("TallyquillDocument init() Ready"));
}

void TallyquillDocument::checkAppBuild(const Changelog &changelog, const QString &buildNumber)
{
    const auto build = parseBuildNumber(buildNumber);
    // A build number that is not a plain integer skips the check, leaving the stored build and the
    // flag unchanged.
    if (!build)
        return;
    auto &defaults = UserDefaults::standard();
    const qint64 lastUsed = defaults.lastUsedAppBuild();
    Logger::global().debug(QStringLiteral("🔢 Build Number %1   🔢 Last Used AppBuild %2").arg(*build).arg(lastUsed));
    // Only a newer build is remembered and shows the app changelog. Example: last used 41, build
    // 42 stores 42 and sets the flag; a later run with 42 does nothing, so the changelog shows
    // once per new build.
    if (lastUsed < *build) {
        defaults.setLastUsedAppBuild(*build);
        changelog.config()->setShowAppChangelog(true);
    }
}

std::optional<TallyquillDocument> TallyquillDocument::read(const QString &path, DocumentError *error,
                                                           const archive::ArchiveLimits &limits)
{
    Logger::global().debug(QStringLiteral("TallyquillDocument init(configuration: ReadConfiguration)"));
    const auto notReadable = [&](int problem) {
        Logger::global().error(QStringLiteral("🛑 Couldn't process configuration.file.regularFileContents"));
        DocumentError failure = corruptFileError();
        // A folder or a device is no document; a file that is missing or
        // may not be read says so.
        if (problem != 0 && problem != EISDIR)
            failure.description = FileProblem::sentence(problem, FileProblem::Operation::Read);
        // strerror gives the system's text for the errno value; problem 0 leaves the detail empty.
        if (problem != 0)
            failure.detail = QString::fromLocal8Bit(std::strerror(problem));
        setError(error, failure);
        return std::nullopt;
    };
    QFile file(path);
    const QFileInfo info(path);
    // A folder, a device or a missing path fails here; readProblem supplies the errno value used
    // to word the error.
    if (!info.isFile())
        return notReadable(FileProblem::readProblem(path));
    if (!file.open(QIODevice::ReadOnly))
        return notReadable(FileProblem::readProblem(path));
    // Kind and size come first: a file above the reader's limit is refused
    // without being loaded, and no more than the limit is ever read, even
    // from a file that grows meanwhile.
    const qsizetype limit = limits.maxBytes;
    const auto tooLarge = [&](qint64 size) {
        const DocumentError failure = unarchiveError(
            archive::ArchiveError(archive::ArchiveError::Code::LimitExceeded, QStringLiteral("file of %1 bytes").arg(size)));
        logReadFailure(failure);
        setError(error, failure);
        return std::nullopt;
    };
    if (file.size() > limit)
        return tooLarge(file.size());
    // Example: with a limit of 100 bytes, up to 101 are read, and 101 bytes means the file grew
    // past the limit after the size check.
    const QByteArray data = file.read(limit + 1);
    // Any read error is reported as EIO, worded by FileProblem.
    if (file.error() != QFileDevice::NoError)
        return notReadable(EIO);
    if (data.size() > limit)
        return tooLarge(data.size());
    return decode(data, error, limits);
}

std::optional<TallyquillDocument> TallyquillDocument::fromData(const QByteArray &data, DocumentError *error,
                                                               const archive::ArchiveLimits &limits)
{
    Logger::global().debug(QStringLiteral("TallyquillDocument init(configuration: ReadConfiguration)"));
    return decode(data, error, limits);
}

std::optional<QByteArray> TallyquillDocument::fileContents(DocumentError *error,
                                                           const archive::ArchiveLimits &limits) const
{
    const auto result = archiveChangelog(m_changelog, limits);
    if (!result) {
        // TooLargeToRead means unarchiveChangelog would refuse the archive under these limits, so
        // it gets its own message; any other error uses the archive's sentence.
        const bool tooLarge = result.error().code() == archive::ArchiveError::Code::TooLargeToRead;
        const DocumentError failure{
            tooLarge ? DocumentError::Kind::TooLarge : DocumentError::Kind::Archive,
            tooLarge ? tr("The document is too large to be opened again, so it was not written. Removing releases "
                          "or pictures makes it smaller.")
                     : result.error().sentence(),
            result.error().detail()};
        Logger::global().error(QStringLiteral("🛑 Couldn't write file, error: ") + logText(failure));
        setError(error, failure);
        return std::nullopt;
    }
    Logger::global().info(QStringLiteral("💾 Saving data in fileWrapper"));
    return result.value();
}

bool TallyquillDocument::write(const QString &path, DocumentError *error, const archive::ArchiveLimits &limits) const
{
    // On failure, fileContents has already logged and set the error.
    const auto data = fileContents(error, limits);
    if (!data)
        return false;
    // Written beside the target and renamed over it at the end, so a crash or
    // a full disk leaves the previous file as it was.
    DocumentError failure(DocumentError::Kind::Write, QString());
    if (!FileProblem::writeAtomically(path, *data, &failure.description, &failure.detail)) {
        Logger::global().error(QStringLiteral("🛑 Couldn't write file, error: ") + logText(failure));
        setError(error, failure);
        return false;
    }
    return true;
}

QString TallyquillDocument::fileExtension() { return AppIdentity::documentExtension(); }

QString TallyquillDocument::contentType() { return AppIdentity::documentContentType(); }

// A fixed text, while extension and content type come from AppIdentity.
QString TallyquillDocument::mimeType() { return QStringLiteral("application/x-tallyquill"); }

} // namespace tq
