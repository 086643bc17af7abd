#pragma once

#include "ChangeSignal.h"
#include "ModelTypes.h"
#include "Panel.h"

#include <QByteArray>
#include <QJsonObject>

#include <optional>
#include <vector>

namespace tq {

// The product configuration of one document. Observable: changelogTitle and
// titleTranslations (they send objectWillChange); every other field is plain.
class Config
{
public:
    // "MyApp", "Changelog", "New updates and improvements to MyApp.", the full
    // language table (152 entries, none in use), "en", limit 99999, welcome.
    Config();
    // The twelve archived fields; the unarchived ones keep their new values.
    Config(const QString &appName, const QString &changelogTitle, const LocalizationList &titleTranslations,
           const QString &changelogSubtitle, const LocalizationList &subtitleTranslations,
           const LanguageMap &languages, const QString &defaultLangLocale, const QList<PublishTargetPtr> &targets,
           const QList<TagPtr> &tagList, const QList<CategoryPtr> &categoryList, const QByteArray &bookmarkData,
           qint64 publishMaxNumberReleases);
    Config(const Config &) = delete;
    Config &operator=(const Config &) = delete;

    static ConfigPtr create() { return std::make_shared<Config>(); }

    QString appName() const { return m_appName; }
    void setAppName(const QString &value) { m_appName = value; }
    QString changelogTitle() const { return m_changelogTitle; }
    void setChangelogTitle(const QString &value);
    const LocalizationList &titleTranslations() const { return m_titleTranslations; }
    // Sends the signal and renews the subscriptions to the records.
    void setTitleTranslations(const LocalizationList &value);
    QString changelogSubtitle() const { return m_changelogSubtitle; }
    void setChangelogSubtitle(const QString &value) { m_changelogSubtitle = value; }
    const LocalizationList &subtitleTranslations() const { return m_subtitleTranslations; }
    void setSubtitleTranslations(const LocalizationList &value) { m_subtitleTranslations = value; }
    // Stored reference to the git repository folder (see Bookmark.h).
    QByteArray bookmarkData() const { return m_bookmarkData; }
    void setBookmarkData(const QByteArray &value) { m_bookmarkData = value; }
    // Known languages by code; their translate flags mark the languages in use.
    const LanguageMap &languages() const { return m_languages; }
    void setLanguages(const LanguageMap &value) { m_languages = value; }
    QString defaultLangLocale() const { return m_defaultLangLocale; }
    void setDefaultLangLocale(const QString &value) { m_defaultLangLocale = value; }
    const QList<PublishTargetPtr> &targets() const { return m_targets; }
    void setTargets(const QList<PublishTargetPtr> &value) { m_targets = value; }
    const QList<TagPtr> &tagList() const { return m_tagList; }
    void setTagList(const QList<TagPtr> &value) { m_tagList = value; }
    // Release limit for rich-text publishing; 99999 stands for all.
    qint64 publishMaxNumberReleases() const { return m_publishMaxNumberReleases; }
    void setPublishMaxNumberReleases(qint64 value) { m_publishMaxNumberReleases = value; }
    const QList<CategoryPtr> &categoryList() const { return m_categoryList; }
    void setCategoryList(const QList<CategoryPtr> &value) { m_categoryList = value; }

    // Not archived.
    QString currentLanguageLocale() const { return m_currentLanguageLocale; }
    void setCurrentLanguageLocale(const QString &value) { m_currentLanguageLocale = value; }
    bool showAppChangelog() const { return m_showAppChangelog; }
    void setShowAppChangelog(bool value) { m_showAppChangelog = value; }
    Panel currentPanel() const { return m_currentPanel; }
    void setCurrentPanel(Panel value) { m_currentPanel = value; }

    // Translations of the title and subtitle (the shared rule, marking the
    // language in this configuration's own table).
    void addTitleTranslation(const QString &locale);
    void addSubtitleTranslation(const QString &locale);
    // The title in `locale`, else changelogTitle().
    QString title(const QString &locale) const;
    // The subtitle in `locale`, else changelogSubtitle().
    QString subtitle(const QString &locale) const;

    // The git repository folder: the one set while the document is open, else
    // the one the stored bookmark resolves to. None (with an error log line)
    // when nothing usable is stored.
    std::optional<QString> gitPath() const;
    // Bookmarks the folder; logs and keeps the previous one on failure.
    void setGitPath(const QString &folder);

    // Whether no change of any release (trashed ones included) uses this
    // very tag / category object. Read only the arguments.
    static bool isTagUnused(const Changelog &changelog, const TagPtr &tag);
    static bool isCategoryUnused(const Changelog &changelog, const CategoryPtr &category);

    // JSON form (not used by the document file).
    QJsonObject toJson() const;

    ChangeSignal objectWillChange;

private:
    void setCancellables();

    QString m_appName = QStringLiteral("MyApp");
    QString m_changelogTitle = QStringLiteral("Changelog");
    LocalizationList m_titleTranslations;
    QString m_changelogSubtitle = QStringLiteral("New updates and improvements to MyApp.");
    QByteArray m_bookmarkData;
    std::optional<QString> m_gitPath;
    LocalizationList m_subtitleTranslations;
    LanguageMap m_languages;
    QString m_defaultLangLocale = QStringLiteral("en");
    QList<PublishTargetPtr> m_targets;
    QList<TagPtr> m_tagList;
    qint64 m_publishMaxNumberReleases = 99999;
    QList<CategoryPtr> m_categoryList;
    QString m_currentLanguageLocale = QStringLiteral("en");
    bool m_showAppChangelog = false;
    Panel m_currentPanel = Panel::Welcome;
    std::vector<Subscription> m_cancellables;
};

// A fresh default language table: one entry per language of the table, new
// ids, none in use.
LanguageMap defaultLanguageMap();

} // namespace tq
