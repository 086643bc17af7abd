#include "TallyquillDocument.h"

#include "Changelog.h"
#include "Config.h"
#include "ModelArchive.h"
#include "NewDocument.h"
#include "platform/AppIdentity.h"
#include "platform/Logger.h"
#include "platform/UserDefaults.h"

#include "archive/KeyedUnarchiver.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <climits>

namespace tq {

namespace {

QString tr(const char *text) { return QCoreApplication::translate("tq::TallyquillDocument", text); }

DocumentError corruptFileError()
{
    return {DocumentError::Kind::CorruptFile,
            tr("The file couldn’t be opened because it isn’t in the correct format.")};
}

void setError(DocumentError *target, const DocumentError &error)
{
    if (target)
        *target = error;
}

void applyStartPanel(Changelog &changelog)
{
    changelog.config()->setCurrentPanel(panelOrWelcome(UserDefaults::standard().lastUsedPanel()));
}

std::optional<TallyquillDocument> decode(const QByteArray &data, DocumentError *error)
{
    const Logger &log = Logger::global();
    const auto result = unarchiveChangelog(data);
    DocumentError failure;
    const bool noObject = result ? !result.value() : result.error().code() == archive::ArchiveError::Code::NoRootObject;
    if (!result && !noObject) {
        failure = {DocumentError::Kind::Unarchive, result.error().localizedDescription()};
    } else if (noObject) {
        failure = corruptFileError();
        log.error(QStringLiteral("🛑 Couldn't read file: ") + failure.description);
    } else {
        const ChangelogPtr changelog = result.value();
        applyStartPanel(*changelog);
        return TallyquillDocument(changelog);
    }
    log.error(QStringLiteral("🛑 Couldn't read file"));
    log.error(QStringLiteral("🛑 Couldn't read file, error: ") + failure.description);
    setError(error, failure);
    return std::nullopt;
}

// A decimal integer: optional sign, digits only, within 64 bits.
std::optional<qint64> parseBuildNumber(const QString &text)
{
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
    checkAppBuild(*m_changelog, QString::number(AppIdentity::buildNumber()));
    applyStartPanel(*m_changelog);
    const QString language = UserDefaults::standard().defaultLangLocale();
    m_changelog->config()->setDefaultLangLocale(language);
    m_changelog->config()->setCurrentLanguageLocale(language);
    Logger::global().debug(QStringLiteral("TallyquillDocument init() Ready"));
}

void TallyquillDocument::checkAppBuild(const Changelog &changelog, const QString &buildNumber)
{
    const auto build = parseBuildNumber(buildNumber);
    if (!build)
        return;
    auto &defaults = UserDefaults::standard();
    const qint64 lastUsed = defaults.lastUsedAppBuild();
    Logger::global().debug(QStringLiteral("🔢 Build Number %1   🔢 Last Used AppBuild %2").arg(*build).arg(lastUsed));
    if (lastUsed < *build) {
        defaults.setLastUsedAppBuild(int(std::clamp<qint64>(*build, INT_MIN, INT_MAX)));
        changelog.config()->setShowAppChangelog(true);
    }
}

std::optional<TallyquillDocument> TallyquillDocument::read(const QString &path, DocumentError *error)
{
    Logger::global().debug(QStringLiteral("TallyquillDocument init(configuration: ReadConfiguration)"));
    QFile file(path);
    const QFileInfo info(path);
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        Logger::global().error(QStringLiteral("🛑 Couldn't process configuration.file.regularFileContents"));
        setError(error, corruptFileError());
        return std::nullopt;
    }
    // The reader refuses archives above its limit anyway; a larger file is
    // not even loaded into memory.
    if (info.size() > archive::KeyedUnarchiver::Limits().maxBytes) {
        const archive::ArchiveError tooLarge(archive::ArchiveError::Code::LimitExceeded,
                                             QStringLiteral("file of %1 bytes").arg(info.size()));
        const DocumentError failure{DocumentError::Kind::Unarchive, tooLarge.localizedDescription()};
        Logger::global().error(QStringLiteral("🛑 Couldn't read file"));
        Logger::global().error(QStringLiteral("🛑 Couldn't read file, error: ") + failure.description);
        setError(error, failure);
        return std::nullopt;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        Logger::global().error(QStringLiteral("🛑 Couldn't process configuration.file.regularFileContents"));
        setError(error, corruptFileError());
        return std::nullopt;
    }
    return decode(data, error);
}

std::optional<TallyquillDocument> TallyquillDocument::fromData(const QByteArray &data, DocumentError *error)
{
    Logger::global().debug(QStringLiteral("TallyquillDocument init(configuration: ReadConfiguration)"));
    return decode(data, error);
}

std::optional<QByteArray> TallyquillDocument::fileContents(DocumentError *error) const
{
    const auto result = archiveChangelog(m_changelog);
    if (!result) {
        const DocumentError failure{DocumentError::Kind::Archive, result.error().localizedDescription()};
        Logger::global().error(QStringLiteral("🛑 Couldn't write file, error: ") + failure.description);
        setError(error, failure);
        return std::nullopt;
    }
    Logger::global().info(QStringLiteral("💾 Saving data in fileWrapper"));
    return result.value();
}

bool TallyquillDocument::write(const QString &path, DocumentError *error) const
{
    const auto data = fileContents(error);
    if (!data)
        return false;
    // Written beside the target and renamed over it at the end, so a crash or
    // a full disk leaves the previous file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(*data) != data->size() || !file.commit()) {
        const DocumentError failure{DocumentError::Kind::Write, file.errorString()};
        file.cancelWriting();
        Logger::global().error(QStringLiteral("🛑 Couldn't write file, error: ") + failure.description);
        setError(error, failure);
        return false;
    }
    return true;
}

QString TallyquillDocument::fileExtension() { return AppIdentity::documentExtension(); }

QString TallyquillDocument::contentType() { return AppIdentity::documentContentType(); }

QString TallyquillDocument::mimeType() { return QStringLiteral("application/x-tallyquill"); }

} // namespace tq
