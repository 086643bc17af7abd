/*
 * Implements the product configuration: a default language table, setters that announce title
 * edits, forwarding of title-translation change signals, per-locale title and subtitle lookup, the
 * git folder kept as bookmark data, tag and category usage checks and a JSON form. Title edits
 * send objectWillChange while the old value is still in place. Replacing the title translations
 * resubscribes to each record, so a record's own change signal also reaches this configuration's
 * observers. The git folder comes from the stored bookmark unless one was set in this session, and
 * setGitPath replaces both together.
 */
#include "Config.h"

#include "Bookmark.h"
#include "Category.h"
#include "Change.h"
#include "Changelog.h"
#include "LanguageInfo.h"
#include "Languages.h"
#include "Localization.h"
#include "PublishTarget.h"
#include "Release.h"
#include "Tag.h"
#include "TranslationRule.h"
#include "platform/Logger.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>

namespace tq {

// Each language of the shared table becomes its own LanguageInfo object keyed by its code with
// translate off, so each default configuration gets a separate table.
LanguageMap defaultLanguageMap()
{
    LanguageMap languages;
    for (const auto &[code, name] : languageTable())
        languages.insert(code, std::make_shared<LanguageInfo>(code, name, false));
    return languages;
}

Config::Config() : m_languages(defaultLanguageMap()) {}

// Takes the lists as given without subscribing to the title records; only setTitleTranslations
// sets up that forwarding.
Config::Config(const QString &appName, const QString &changelogTitle, const LocalizationList &titleTranslations,
               const QString &changelogSubtitle, const LocalizationList &subtitleTranslations,
               const LanguageMap &languages, const QString &defaultLangLocale, const QList<PublishTargetPtr> &targets,
               const QList<TagPtr> &tagList, const QList<CategoryPtr> &categoryList, const QByteArray &bookmarkData,
               qint64 publishMaxNumberReleases)
    : m_appName(appName), m_changelogTitle(changelogTitle), m_titleTranslations(titleTranslations),
      m_changelogSubtitle(changelogSubtitle), m_bookmarkData(bookmarkData),
      m_subtitleTranslations(subtitleTranslations), m_languages(languages), m_defaultLangLocale(defaultLangLocale),
      m_targets(targets), m_tagList(tagList), m_publishMaxNumberReleases(publishMaxNumberReleases),
      m_categoryList(categoryList)
{
}

void Config::setChangelogTitle(const QString &value)
{
    objectWillChange.send();
    m_changelogTitle = value;
}

void Config::setTitleTranslations(const LocalizationList &value)
{
    objectWillChange.send();
    m_titleTranslations = value;
    // Must follow the assignment, because the subscriptions are made to the records of the new
    // list.
    setCancellables();
}

void Config::setCancellables()
{
    // Dropping the old handles ends the subscriptions to records that have left the list; the
    // reserve also counts null records, which are skipped.
    m_cancellables.clear();
    m_cancellables.reserve(std::size_t(m_titleTranslations.size()));
    for (const auto &record : std::as_const(m_titleTranslations)) {
        if (!record)
            continue;
        // The handle belongs to this configuration and ends with it, so the
        // callback never sees a destroyed configuration.
        m_cancellables.push_back(record->objectWillChange.connect([this] {
            Logger::global().debug(QStringLiteral("↪️ localization setCancellables()"));
            objectWillChange.send();
        }));
    }
}

void Config::addTitleTranslation(const QString &locale)
{
    // An empty result from listWithTranslation leaves the list as it is. A new record starts from
    // the current untranslated title and goes through setTitleTranslations, so observers hear of
    // it and the record is subscribed.
    if (auto list = listWithTranslation(m_titleTranslations, Localization::create(locale, m_changelogTitle),
                                        m_languages))
        setTitleTranslations(*list);
}

void Config::addSubtitleTranslation(const QString &locale)
{
    // Unlike the title, the subtitle list is assigned directly: no signal is sent and no record is
    // subscribed.
    if (auto list = listWithTranslation(m_subtitleTranslations, Localization::create(locale, m_changelogSubtitle),
                                        m_languages))
        m_subtitleTranslations = *list;
}

QString Config::title(const QString &locale) const
{
    return lookupTranslation(m_titleTranslations, locale, m_changelogTitle);
}

QString Config::subtitle(const QString &locale) const
{
    return lookupTranslation(m_subtitleTranslations, locale, m_changelogSubtitle);
}

std::optional<QString> Config::gitPath() const
{
    // A folder set in this session wins over the bookmark, which is then never resolved.
    if (m_gitPath)
        return m_gitPath;
    QString error;
    const auto resolved = Bookmark::resolve(m_bookmarkData, &error);
    if (!resolved) {
        Logger::global().error(QStringLiteral("🛑 Could not resolvingBookmarkData for GitCommits ")
                               + Bookmark::describeData(m_bookmarkData));
        return std::nullopt;
    }
    const QFileInfo folder(resolved->path);
    // A resolved path that is not a readable folder also gives none. The resolved path is not
    // cached, so every later call resolves the bookmark again.
    if (!folder.isDir() || !folder.isReadable()) {
        Logger::global().error(QStringLiteral("🛑 Could not start accessing GitCommits security scoped resource: ")
                               + resolved->path);
        return std::nullopt;
    }
    return resolved->path;
}

void Config::setGitPath(const QString &folder)
{
    // Made absolute and cleaned first, so a relative "a/../b" and the absolute path of b give the
    // same bookmark.
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const auto data = Bookmark::create(path);
    if (!data) {
        Logger::global().error(QStringLiteral("🛑 Failed to save bookmark data for ") + path);
        return;
    }
    // Both fields change only after the bookmark was made, so a failure leaves the old data and
    // folder matching.
    m_bookmarkData = *data;
    m_gitPath = path;
    Logger::global().debug(QStringLiteral("Saved access security scoped resource for: ") + path + QLatin1Char(' '));
}

// Compares pointers, so another tag object with the same title and id still counts as unused.
bool Config::isTagUnused(const Changelog &changelog, const TagPtr &tag)
{
    for (const auto &release : changelog.releases()) {
        for (const auto &change : release->changes()) {
            for (const auto &used : change->tags()) {
                if (used == tag)
                    return false;
            }
        }
    }
    return true;
}

bool Config::isCategoryUnused(const Changelog &changelog, const CategoryPtr &category)
{
    for (const auto &release : changelog.releases()) {
        for (const auto &change : release->changes()) {
            // A null category never matches, so a null argument always reports unused.
            if (change->category() && change->category() == category)
                return false;
        }
    }
    return true;
}

QJsonObject Config::toJson() const
{
    QJsonObject o;
    o.insert(QStringLiteral("appName"), m_appName);
    o.insert(QStringLiteral("changelogTitle"), m_changelogTitle);
    o.insert(QStringLiteral("changelogSubtitle"), m_changelogSubtitle);
    QJsonObject languages;
    for (auto it = m_languages.constBegin(); it != m_languages.constEnd(); ++it)
        languages.insert(it.key(), it.value()->toJson());
    o.insert(QStringLiteral("languages"), languages);
    o.insert(QStringLiteral("defaultLangLocale"), m_defaultLangLocale);
    QJsonArray targets;
    for (const auto &target : m_targets) {
        QJsonObject t;
        // Targets are written by id only, as upper-case UUID text without braces.
        t.insert(QStringLiteral("id"), target->id().toString(QUuid::WithoutBraces).toUpper());
        targets.append(t);
    }
    o.insert(QStringLiteral("targets"), targets);
    QJsonArray tags;
    for (const auto &tag : m_tagList)
        tags.append(tag->toJson());
    o.insert(QStringLiteral("tagList"), tags);
    QJsonArray categories;
    for (const auto &category : m_categoryList)
        categories.append(category->toJson());
    o.insert(QStringLiteral("categoryList"), categories);
    // The bookmark bytes go in as Base64 text, since JSON holds no raw bytes.
    o.insert(QStringLiteral("bookmarkData"), QString::fromLatin1(m_bookmarkData.toBase64()));
    o.insert(QStringLiteral("publishMaxNumberReleases"), m_publishMaxNumberReleases);
    return o;
}

} // namespace tq
