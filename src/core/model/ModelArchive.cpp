/*
 * Connects each model type to a keyed-archive class: every register function gives the archived
 * class name and its superclass, an encoder that writes fields under string keys, and a decoder
 * that rebuilds the object and supplies defaults for some missing keys.
 * registerModelArchiveClasses installs all of them once in the global registry. archiveChangelog
 * and unarchiveChangelog call it first, so neither needs any earlier setup. Each nested array,
 * object or dictionary decode names the class list it passes for that key, and decoding a
 * Changelog ends by loading its commits.
 */
#include "ModelArchive.h"

#include "Category.h"
#include "Change.h"
#include "Changelog.h"
#include "Config.h"
#include "LanguageInfo.h"
#include "Localization.h"
#include "PublishTarget.h"
#include "Release.h"
#include "Tag.h"
#include "Template.h"
#include "Version.h"

#include "archive/KeyedArchive.h"

#include <mutex>

namespace tq {

using archive::KeyedDecoder;
using archive::KeyedEncoder;
namespace cls = archive::cls;

namespace {

// Archived class names: the module name, a point and the class name.
const char kChangelog[] = "Tallyquill.Changelog";
const char kConfig[] = "Tallyquill.Config";
const char kTemplate[] = "Tallyquill.Template";
const char kVersion[] = "Tallyquill.Version";
const char kRelease[] = "Tallyquill.Release";
const char kChange[] = "Tallyquill.Change";
const char kLocalization[] = "Tallyquill.Localization";
const char kLanguageInfo[] = "Tallyquill.LanguageInfo";
const char kTag[] = "Tallyquill.Tag";
const char kCategory[] = "Tallyquill.Category";
const char kPublishTarget[] = "Tallyquill.PublishTarget";

// Moves the decoded objects into a QList and drops null entries, so owners built from an archive
// never hold null elements.
template<class T>
QList<std::shared_ptr<T>> toList(std::vector<std::shared_ptr<T>> &&objects)
{
    QList<std::shared_ptr<T>> list;
    // The std::vector size is size_t, so it is cast to Qt's signed qsizetype for reserve.
    list.reserve(qsizetype(objects.size()));
    for (auto &object : objects) {
        if (object)
            list.append(std::move(object));
    }
    return list;
}

LocalizationList decodeTranslations(KeyedDecoder &d, const char *key)
{
    // Passes the array class, Localization, and the plain and attributed string classes as the
    // classes for this key.
    return toList(d.decodeArray<Localization>(
        key, {cls::NSArray, kLocalization, cls::NSString, cls::NSAttributedString}));
}

void registerLocalization(archive::ArchiveClassRegistry &registry)
{
    // The pair gives the archived class name followed by its superclass, NSObject.
    registry.registerClass<Localization>(
        {kLocalization, cls::NSObject},
        [](const Localization &l, KeyedEncoder &e) {
            e.encodeUuid("id", l.id());
            e.encodeBool("trash", l.trash());
            e.encodeString("locale", l.locale());
            e.encodeString("translation", l.translation());
            e.encodeAttributedString("translationRTFD", l.translationRTFD());
        },
        [](KeyedDecoder &d) {
            // A missing id gets a fresh UUID and a missing locale becomes "en". trash and the
            // texts take whatever the decoder returns when it has no explicit default.
            return std::make_shared<Localization>(d.decodeUuid("id", QUuid::createUuid()), d.decodeBool("trash"),
                                                  d.decodeString("locale", QStringLiteral("en")),
                                                  d.decodeString("translation"),
                                                  d.decodeAttributedString("translationRTFD"));
        });
}

void registerLanguageInfo(archive::ArchiveClassRegistry &registry)
{
    // Encodes the same four fields that LanguageInfo::toJson writes, under the same keys.
    registry.registerClass<LanguageInfo>(
        {kLanguageInfo, cls::NSObject},
        [](const LanguageInfo &l, KeyedEncoder &e) {
            e.encodeUuid("id", l.id());
            e.encodeString("locale", l.locale());
            e.encodeString("language", l.language());
            e.encodeBool("translate", l.translate());
        },
        [](KeyedDecoder &d) {
            // As with Localization, a missing id is regenerated and a missing locale becomes "en".
            return std::make_shared<LanguageInfo>(d.decodeUuid("id", QUuid::createUuid()),
                                                  d.decodeString("locale", QStringLiteral("en")),
                                                  d.decodeString("language"), d.decodeBool("translate"));
        });
}

void registerTag(archive::ArchiveClassRegistry &registry)
{
    registry.registerClass<Tag>(
        {kTag, cls::NSObject},
        [](const Tag &t, KeyedEncoder &e) {
            e.encodeUuid("id", t.id());
            // Kept, so that a trashed tag stays in the trash.
            e.encodeBool("trash", t.trash());
            e.encodeString("title", t.title());
            e.encodeArray("translations", t.translations());
        },
        [](KeyedDecoder &d) {
            const QUuid id = d.decodeUuid("id", QUuid::createUuid());
            const bool trash = d.decodeBool("trash");
            const QString title = d.decodeString("title");
            // The translations are decoded through decodeTranslations, so they get the same class
            // list as every other translation array.
            return std::make_shared<Tag>(id, trash, title, decodeTranslations(d, "translations"));
        });
}

void registerCategory(archive::ArchiveClassRegistry &registry)
{
    // Category is archived with exactly the same keys and defaults as Tag.
    registry.registerClass<Category>(
        {kCategory, cls::NSObject},
        [](const Category &c, KeyedEncoder &e) {
            e.encodeUuid("id", c.id());
            e.encodeBool("trash", c.trash());
            e.encodeString("title", c.title());
            e.encodeArray("translations", c.translations());
        },
        [](KeyedDecoder &d) {
            const QUuid id = d.decodeUuid("id", QUuid::createUuid());
            const bool trash = d.decodeBool("trash");
            const QString title = d.decodeString("title");
            return std::make_shared<Category>(id, trash, title, decodeTranslations(d, "translations"));
        });
}

void registerVersion(archive::ArchiveClassRegistry &registry)
{
    // Version archives no id. It is written as its five numeric and flag fields plus its alias.
    registry.registerClass<Version>(
        {kVersion, cls::NSObject},
        [](const Version &v, KeyedEncoder &e) {
            e.encodeInteger("major", v.major());
            e.encodeInteger("minor", v.minor());
            e.encodeInteger("patch", v.patch());
            e.encodeBool("betaVersion", v.betaVersion());
            e.encodeInteger("beta", v.beta());
            e.encodeString("alias", v.alias());
        },
        [](KeyedDecoder &d) {
            // No explicit defaults are given here, so missing numbers fall to the decoder's own
            // defaults and are not range-checked.
            return std::make_shared<Version>(d.decodeInteger("major"), d.decodeInteger("minor"),
                                             d.decodeInteger("patch"), d.decodeBool("betaVersion"),
                                             d.decodeInteger("beta"), d.decodeString("alias"));
        });
}

void registerChange(archive::ArchiveClassRegistry &registry)
{
    registry.registerClass<Change>(
        {kChange, cls::NSObject},
        [](const Change &c, KeyedEncoder &e) {
            e.encodeUuid("id", c.id());
            e.encodeBool("trash", c.trash());
            // The change type is stored as its raw integer, which the decoder maps back through
            // TypeEnum::fromRawValue.
            e.encodeInteger("type", c.type().rawValue());
            e.encodeString("content", c.content());
            e.encodeString("commit", c.commit());
            e.encodeBool("visible", c.visible());
            e.encodeArray("translations", c.translations());
            e.encodeArray("tags", c.tags());
            // The category is a single nested object, written under one key rather than as an
            // array.
            e.encodeObject("category", c.category());
        },
        [](KeyedDecoder &d) {
            const QUuid id = d.decodeUuid("id", QUuid::createUuid());
            const bool trash = d.decodeBool("trash");
            // Missing: breaking; outside 0 to 9: feature.
            const TypeEnum type = TypeEnum::fromRawValue(d.decodeInteger("type", 0)).value_or(TypeEnum::Feature);
            const QString content = d.decodeString("content");
            const QString commit = d.decodeString("commit");
            const bool visible = d.decodeBool("visible");
            const LocalizationList translations = decodeTranslations(d, "translations");
            // The tags array passes only the array class and Tag as its class list.
            const QList<TagPtr> tags = toList(d.decodeArray<Tag>("tags", {cls::NSArray, kTag}));
            const CategoryPtr category =
                d.decodeObject<Category>("category", {kCategory, kLocalization, cls::NSString});
            return std::make_shared<Change>(id, trash, type, content, commit, visible, translations, tags, category);
        });
}

void registerRelease(archive::ArchiveClassRegistry &registry)
{
    registry.registerClass<Release>(
        {kRelease, cls::NSObject},
        [](const Release &r, KeyedEncoder &e) {
            e.encodeUuid("id", r.id());
            e.encodeBool("trash", r.trash());
            e.encodeString("content", r.content());
            e.encodeArray("translations", r.translations());
            e.encodeArray("changes", r.changes());
            e.encodeObject("version", r.version());
            e.encodeDate("releaseDate", r.releaseDate());
            e.encodeBool("visible", r.visible());
            e.encodeBool("unpublished", r.unpublished());
            e.encodeBool("unreleased", r.unreleased());
        },
        [](KeyedDecoder &d) {
            const QUuid id = d.decodeUuid("id", QUuid::createUuid());
            const bool trash = d.decodeBool("trash");
            const QString content = d.decodeString("content");
            const LocalizationList translations = decodeTranslations(d, "translations");
            // The changes class list also names the classes nested inside a change: strings,
            // localizations, tags and categories.
            const QList<ChangePtr> changes = toList(d.decodeArray<Change>(
                "changes", {cls::NSArray, kChange, cls::NSString, kLocalization, kTag, kCategory}));
            VersionPtr version = d.decodeObject<Version>("version", {kVersion});
            // A missing or undecodable version becomes 0.1.0, not a beta.
            if (!version)
                version = Version::create(0, 1, 0, false, 0);
            QDateTime releaseDate = d.decodeDate("releaseDate");
            // A missing or invalid date becomes the current UTC time, so each load of such an
            // archive produces a different date.
            if (!releaseDate.isValid())
                releaseDate = QDateTime::currentDateTimeUtc();
            const bool visible = d.decodeBool("visible");
            const bool unpublished = d.decodeBool("unpublished");
            const bool unreleased = d.decodeBool("unreleased");
            return std::make_shared<Release>(id, trash, content, translations, changes, version, releaseDate, visible,
                                             unpublished, unreleased);
        });
}

void registerTemplate(archive::ArchiveClassRegistry &registry)
{
    registry.registerClass<Template>(
        {kTemplate, cls::NSObject},
        [](const Template &t, KeyedEncoder &e) {
            e.encodeUuid("id", t.id());
            e.encodeBool("trash", t.trash());
            e.encodeString("type", t.type());
            e.encodeString("fileType", t.fileType());
            e.encodeString("title", t.title());
            e.encodeString("content", t.content());
            e.encodeAttributedString("contentRTFD", t.contentRTFD());
            e.encodeArray("translations", t.translations());
        },
        [](KeyedDecoder &d) {
            const QUuid id = d.decodeUuid("id", QUuid::createUuid());
            const bool trash = d.decodeBool("trash");
            const QString type = d.decodeString("type");
            const QString fileType = d.decodeString("fileType");
            // A missing title falls back to the template's type string, which was decoded just
            // above.
            const QString title = d.decodeString("title", type);
            const QString content = d.decodeString("content");
            const AttributedString contentRTFD = d.decodeAttributedString("contentRTFD");
            const LocalizationList translations = decodeTranslations(d, "translations");
            return std::make_shared<Template>(id, trash, type, fileType, title, content, contentRTFD, translations);
        });
}

void registerPublishTarget(archive::ArchiveClassRegistry &registry)
{
    registry.registerClass<PublishTarget>(
        {kPublishTarget, cls::NSObject},
        [](const PublishTarget &t, KeyedEncoder &e) {
            e.encodeUuid("id", t.id());
            e.encodeBool("trash", t.trash());
            e.encodeUuid("templateID", t.templateID());
            e.encodeString("type", t.type());
            e.encodeString("language", t.language());
            e.encodeBool("publish", t.publish());
            // The URL is written only when it is present and non-empty. Otherwise the decoder
            // substitutes its placeholder URL on load.
            if (t.destinationURL() && !t.destinationURL()->isEmpty())
                e.encodeUrl("destinationURL", *t.destinationURL());
            e.encodeString("fileName", t.fileName());
        },
        [](KeyedDecoder &d) {
            const QUuid id = d.decodeUuid("id", QUuid::createUuid());
            const bool trash = d.decodeBool("trash");
            // A missing template id becomes a fresh random UUID.
            const QUuid templateID = d.decodeUuid("templateID", QUuid::createUuid());
            const QString type = d.decodeString("type");
            // A missing language becomes "en" and a missing file name becomes "changelog".
            const QString language = d.decodeString("language", QStringLiteral("en"));
            const bool publish = d.decodeBool("publish");
            const QUrl destination = d.decodeUrl("destinationURL", QUrl(QStringLiteral("UNDEFINED")));
            const QString fileName = d.decodeString("fileName", QStringLiteral("changelog"));
            // The constructor takes publish before type and language, which is a different order
            // from the keys written above.
            return std::make_shared<PublishTarget>(id, trash, templateID, publish, type, language, destination,
                                                   fileName);
        });
}

void registerConfig(archive::ArchiveClassRegistry &registry)
{
    registry.registerClass<Config>(
        {kConfig, cls::NSObject},
        [](const Config &c, KeyedEncoder &e) {
            e.encodeString("appName", c.appName());
            e.encodeString("changelogTitle", c.changelogTitle());
            e.encodeArray("titleTranslations", c.titleTranslations());
            e.encodeString("changelogSubtitle", c.changelogSubtitle());
            e.encodeArray("subtitleTranslations", c.subtitleTranslations());
            // The languages are archived as a dictionary, keyed as in the LanguageMap that
            // Config::languages() returns.
            e.encodeDictionary("languages", c.languages());
            e.encodeString("defaultLangLocale", c.defaultLangLocale());
            e.encodeArray("targets", c.targets());
            e.encodeArray("tagList", c.tagList());
            e.encodeArray("categoryList", c.categoryList());
            // The bookmark bytes are stored as opaque data and returned unchanged by decodeData.
            e.encodeData("bookmarkData", c.bookmarkData());
            e.encodeInteger("publishMaxNumberReleases", c.publishMaxNumberReleases());
        },
        [](KeyedDecoder &d) {
            // Missing names get fixed defaults: the app name "MyApp", and "Changelog" for both the
            // title and the subtitle.
            const QString appName = d.decodeString("appName", QStringLiteral("MyApp"));
            const QString title = d.decodeString("changelogTitle", QStringLiteral("Changelog"));
            const LocalizationList titleTranslations = decodeTranslations(d, "titleTranslations");
            const QString subtitle = d.decodeString("changelogSubtitle", QStringLiteral("Changelog"));
            const LocalizationList subtitleTranslations = decodeTranslations(d, "subtitleTranslations");
            const LanguageMap languages =
                d.decodeDictionary<LanguageInfo>("languages", {cls::NSDictionary, kLanguageInfo, cls::NSString});
            const QString defaultLang = d.decodeString("defaultLangLocale", QStringLiteral("en"));
            const QList<PublishTargetPtr> targets =
                toList(d.decodeArray<PublishTarget>("targets", {cls::NSArray, kPublishTarget}));
            const QList<TagPtr> tags = toList(d.decodeArray<Tag>("tagList", {cls::NSArray, kTag}));
            const QList<CategoryPtr> categories =
                toList(d.decodeArray<Category>("categoryList", {cls::NSArray, kCategory}));
            const QByteArray bookmarkData = d.decodeData("bookmarkData");
            // A missing release limit decodes as 0.
            const qint64 limit = d.decodeInteger("publishMaxNumberReleases", 0);
            return std::make_shared<Config>(appName, title, titleTranslations, subtitle, subtitleTranslations,
                                            languages, defaultLang, targets, tags, categories, bookmarkData, limit);
        });
}

void registerChangelog(archive::ArchiveClassRegistry &registry)
{
    registry.registerClass<Changelog>(
        {kChangelog, cls::NSObject},
        [](const Changelog &c, KeyedEncoder &e) {
            e.encodeUuid("id", c.id());
            // The config is one nested object. Releases and templates are written as an array and
            // a dictionary.
            e.encodeObject("config", c.config());
            e.encodeArray("releases", c.releases());
            e.encodeDictionary("templates", c.templates());
        },
        [](KeyedDecoder &d) {
            const QUuid id = d.decodeUuid("id", QUuid::createUuid());
            ConfigPtr config = d.decodeObject<Config>("config", {kConfig});
            // A missing or undecodable config is replaced by a fresh Config::create(), so every
            // decoded Changelog has a config.
            if (!config)
                config = Config::create();
            const QList<ReleasePtr> releases = toList(d.decodeArray<Release>(
                "releases",
                {cls::NSArray, kRelease, cls::NSUUID, kVersion, kChange, cls::NSDate, cls::NSString, kLocalization}));
            TemplateMap templates =
                d.decodeDictionary<Template>("templates", {cls::NSDictionary, kTemplate, cls::NSString});
            // Null template values are removed so that templates() never hands back null. erase
            // returns the next iterator, so the loop advances only in the else branch.
            for (auto it = templates.begin(); it != templates.end();) {
                if (!it.value())
                    it = templates.erase(it);
                else
                    ++it;
            }
            auto changelog = std::make_shared<Changelog>(id, config, releases, templates);
            // Commits are loaded on every decoded changelog before it is returned to the
            // unarchiver.
            changelog->loadCommits();
            return changelog;
        });
}

} // namespace

void registerModelArchiveClasses()
{
    static std::once_flag once;
    // call_once makes registration happen a single time even under concurrent first calls, so
    // later calls cost only the flag check.
    std::call_once(once, [] {
        auto &registry = archive::ArchiveClassRegistry::global();
        // Each class registered here is also named in one of the class lists its containers pass
        // when decoding.
        registerLocalization(registry);
        registerLanguageInfo(registry);
        registerTag(registry);
        registerCategory(registry);
        registerVersion(registry);
        registerChange(registry);
        registerRelease(registry);
        registerTemplate(registry);
        registerPublishTarget(registry);
        registerConfig(registry);
        registerChangelog(registry);
        // Registers the bare module name as an alias of the Changelog class name.
        registry.setAlias(QStringLiteral("Tallyquill"), QString::fromLatin1(kChangelog));
    });
}

archive::ArchiveResult<QByteArray> archiveChangelog(const ChangelogPtr &changelog, const archive::ArchiveLimits &limits)
{
    registerModelArchiveClasses();
    // Uses the fully registered global registry, and the caller's limits bound the archiving.
    return archive::KeyedArchiver(archive::ArchiveClassRegistry::global(), limits).archive(changelog);
}

archive::ArchiveResult<ChangelogPtr> unarchiveChangelog(const QByteArray &data, const archive::ArchiveLimits &limits)
{
    registerModelArchiveClasses();
    // Only the Changelog class is passed as the root class list.
    return archive::KeyedUnarchiver(archive::ArchiveClassRegistry::global(), limits)
        .unarchive<Changelog>(data, archive::ClassList{kChangelog});
}

} // namespace tq
