#include "render/TemplateBuilder.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"
#include "model/TypeTranslation.h"
#include "model/Version.h"
#include "mustache/MustacheTemplate.h"
#include "platform/Logger.h"
#include "render/ReleaseOrder.h"

#include <algorithm>
#include <exception>

namespace tq {
namespace {

// Keys of the data.
const QString kAppName = QStringLiteral("appName");
const QString kChangelogTitle = QStringLiteral("changelogTitle");
const QString kChangelogSubtitle = QStringLiteral("changelogSubtitle");
const QString kUnreleased = QStringLiteral("unreleased");
const QString kReleases = QStringLiteral("releases");
const QString kContent = QStringLiteral("content");
const QString kVersionMajor = QStringLiteral("version_major");
const QString kVersionMinor = QStringLiteral("version_minor");
const QString kVersionShowPatch = QStringLiteral("version_showPatch");
const QString kVersionPatch = QStringLiteral("version_patch");
const QString kVersionBetaVersion = QStringLiteral("version_betaVersion");
const QString kVersionBeta = QStringLiteral("version_beta");
const QString kReleaseDate = QStringLiteral("releasedate");
const QString kChanges = QStringLiteral("changes");
const QString kChangesGrouped = QStringLiteral("changesgrouped");
const QString kType = QStringLiteral("type");
const QString kEmoji = QStringLiteral("emoji");
const QString kCategory = QStringLiteral("category");
const QString kTags = QStringLiteral("tags");
const QString kTag = QStringLiteral("tag");
const QString kFormat = QStringLiteral("format");

const QString kErrorText = QStringLiteral("Error can't render template");
const QString kBug = QStringLiteral("🐞 ");

struct TypeKeys {
    QString groupKey;   // "feature-group"
    QString groupedKey; // "feature"
    QString emoji;
};

const std::array<TypeKeys, 10> &typeKeys()
{
    static const std::array<TypeKeys, 10> keys = [] {
        std::array<TypeKeys, 10> result;
        for (TypeEnum type : TypeEnum::allCases()) {
            const QString name = type.caseName();
            result[size_t(type.rawValue())] = {name + QStringLiteral("-group"), name, type.emoji()};
        }
        return result;
    }();
    return keys;
}

// The date formatter registered under "format". It formats dates, and the
// data holds none (release dates are already text), so a filter use renders
// nothing and a section over it changes nothing.
MustacheValue dateFormatter()
{
    return MustacheValue::filter([](const MustacheValue &) { return MustacheValue(); });
}

MustacheValue tagList(const Change &change)
{
    MustacheValue::List tags;
    tags.reserve(size_t(change.tags().size()));
    for (const TagPtr &tag : change.tags()) {
        MustacheMap entry;
        entry.append(kTag, tag ? tag->title() : QString());
        tags.emplace_back(std::move(entry));
    }
    return tags;
}

QString categoryTitle(const Change &change, const QString &lang)
{
    const CategoryPtr &category = change.category();
    return category ? category->title(lang) : QString();
}

// The groups of one release: whether a shown change has each type.
std::array<bool, 10> shownTypes(const QList<ChangePtr> &changes)
{
    std::array<bool, 10> result{};
    for (const ChangePtr &change : changes) {
        if (change && TemplateBuilder::isShown(*change))
            result[size_t(change->type().rawValue())] = true;
    }
    return result;
}

// Builds the data of one release. With `booleanGroups`, the group keys hold
// true or false instead of {type: name} or false.
MustacheValue buildRelease(const Release &release, const QString &lang, const TemplateBuilder::TypeNames &names,
                           bool released, bool withDate, bool booleanGroups)
{
    const auto &keys = typeKeys();
    MustacheValue::List changes;
    std::array<MustacheValue::List, 10> grouped;
    std::array<bool, 10> hasType{};
    for (const ChangePtr &changePtr : release.changes()) {
        if (!changePtr || !TemplateBuilder::isShown(*changePtr))
            continue;
        const Change &change = *changePtr;
        const size_t type = size_t(change.type().rawValue());
        hasType[type] = true;
        const MustacheValue tags = tagList(change);
        const QString content = change.content(lang);
        const QString category = categoryTitle(change, lang);

        MustacheMap entry;
        entry.reserve(5);
        entry.append(kType, names[type]);
        entry.append(kEmoji, keys[type].emoji);
        entry.append(kContent, content);
        entry.append(kCategory, category);
        entry.append(kTags, tags);
        changes.emplace_back(std::move(entry));

        MustacheMap groupedEntry;
        groupedEntry.reserve(4);
        groupedEntry.append(kType, names[type]);
        groupedEntry.append(kContent, content);
        groupedEntry.append(kCategory, category);
        groupedEntry.append(kTags, tags);
        grouped[type].emplace_back(std::move(groupedEntry));
    }

    MustacheMap map;
    map.reserve(released ? 20 : 13);
    map.append(kContent, release.content(lang));
    if (released) {
        const Version &version = *release.version();
        map.append(kVersionMajor, version.major());
        map.append(kVersionMinor, version.minor());
        map.append(kVersionShowPatch, version.patch() > 0);
        map.append(kVersionPatch, version.patch());
        map.append(kVersionBetaVersion, version.betaVersion());
        map.append(kVersionBeta, version.beta());
        if (withDate) {
            // The calendar day the user sees, in the user's own time zone.
            map.append(kReleaseDate, release.releaseDate().toLocalTime().date().toString(Qt::ISODate));
        }
    }
    map.append(kChanges, std::move(changes));
    for (size_t i = 0; i < keys.size(); ++i) {
        if (booleanGroups)
            map.append(keys[i].groupKey, hasType[i]);
        else if (hasType[i])
            map.append(keys[i].groupKey, MustacheMap{{kType, names[i]}});
        else
            map.append(keys[i].groupKey, false);
    }
    MustacheMap groupedMap;
    groupedMap.reserve(10);
    for (size_t i = 0; i < keys.size(); ++i)
        groupedMap.append(keys[i].groupedKey, std::move(grouped[i]));
    map.append(kChangesGrouped, std::move(groupedMap));
    return map;
}

struct DataTexts {
    QString lang;
    QString appName;
    QString title;
    QString subtitle;
};

MustacheValue buildData(const DataTexts &texts, const Changelog &changelog, qint64 maxReleases, bool editorPreview)
{
    const TemplateBuilder::TypeNames names = TemplateBuilder::typeNames(texts.lang, changelog);

    MustacheValue unreleased = MustacheMap();
    bool dropUnreleased = false;
    if (const ReleasePtr release = TemplateBuilder::unreleasedRelease(changelog)) {
        unreleased = buildRelease(*release, texts.lang, names, false, false, editorPreview);
        // Nothing to say: no description in the language and every change in
        // the trash.
        if (unreleased.value(kContent)->string()->isEmpty()) {
            dropUnreleased = std::none_of(release->changes().begin(), release->changes().end(),
                                          [](const ChangePtr &change) { return change && !change->trash(); });
        }
    }

    MustacheValue::List releases;
    for (const ReleasePtr &release : TemplateBuilder::shownReleases(changelog, maxReleases))
        releases.push_back(buildRelease(*release, texts.lang, names, true, !editorPreview, editorPreview));

    MustacheMap data;
    data.reserve(5);
    data.append(kAppName, texts.appName);
    data.append(kChangelogTitle, texts.title);
    data.append(kChangelogSubtitle, texts.subtitle);
    if (!dropUnreleased)
        data.append(kUnreleased, std::move(unreleased));
    data.append(kReleases, std::move(releases));
    return data;
}

MustacheTemplate::ContentType contentTypeFor(const QString &templateKind)
{
    return TemplateBuilder::fillsAsPlainText(templateKind) ? MustacheTemplate::ContentType::Text
                                                           : MustacheTemplate::ContentType::Html;
}

} // namespace

bool TemplateBuilder::isShown(const Change &change)
{
    return change.visible() && !change.trash();
}

bool TemplateBuilder::fillsAsPlainText(const QString &templateKind)
{
    return templateKind == Template::kText || templateKind == Template::kPlain;
}

TemplateBuilder::TypeNames TemplateBuilder::typeNames(const QString &lang, const Changelog &changelog)
{
    TypeNames names;
    const TypeLocalizationsPtr table = changelog.typesLocalizations();
    for (TypeEnum type : TypeEnum::allCases()) {
        names[size_t(type.rawValue())] = table ? localizedTypeName(lang, *table, type) : type.title();
    }
    return names;
}

ReleasePtr TemplateBuilder::unreleasedRelease(const Changelog &changelog)
{
    for (const ReleasePtr &release : changelog.releases()) {
        if (release && release->unreleased() && !release->trash() && release->visible())
            return release;
    }
    return nullptr;
}

QList<ReleasePtr> TemplateBuilder::shownReleases(const Changelog &changelog, qint64 maxReleases)
{
    QList<ReleasePtr> result;
    if (maxReleases <= 0)
        return result;
    for (const ReleasePtr &release : releasesSortedNewestFirst(changelog.releases())) {
        if (!release || !release->visible() || release->unreleased() || release->trash())
            continue;
        result.append(release);
        if (result.size() >= maxReleases)
            break;
    }
    return result;
}

MustacheValue TemplateBuilder::groupFlag(const QList<ChangePtr> &changes, TypeEnum type, const QString &typeName)
{
    if (!shownTypes(changes)[size_t(type.rawValue())])
        return false;
    return MustacheMap{{kType, typeName}};
}

void TemplateBuilder::appendGroupedEntry(const MustacheValue &tags, const Change &change, const QString &lang,
                                         const QString &typeName, MustacheValue::List &grouped)
{
    MustacheMap entry;
    entry.reserve(4);
    entry.append(kType, typeName);
    entry.append(kContent, change.content(lang));
    entry.append(kCategory, categoryTitle(change, lang));
    entry.append(kTags, tags);
    grouped.emplace_back(std::move(entry));
}

MustacheValue TemplateBuilder::releaseData(const Release &release, const QString &lang, const TypeNames &names,
                                           bool released, bool withDate)
{
    return buildRelease(release, lang, names, released, withDate, false);
}

MustacheValue TemplateBuilder::changelogData(const QString &lang, const Changelog &changelog, qint64 maxReleases)
{
    const Config &config = *changelog.config();
    return buildData({lang, config.appName(), config.title(lang), config.subtitle(lang)}, changelog, maxReleases,
                     false);
}

MustacheValue TemplateBuilder::editorPreviewData(const Changelog &changelog, qint64 maxReleases)
{
    const Config &config = *changelog.config();
    const QString lang = config.currentLanguageLocale();
    DataTexts texts{lang, config.appName(), config.title(lang), config.subtitle(lang)};
    if (texts.appName.isEmpty())
        texts.appName = QStringLiteral("MyApp");
    if (config.changelogTitle().isEmpty())
        texts.title = QStringLiteral("Changelog");
    if (config.changelogSubtitle().isEmpty())
        texts.subtitle = QStringLiteral("New updates and improvements to MyApp");
    return buildData(texts, changelog, maxReleases, true);
}

QString TemplateBuilder::tidyBlankSpace(const QString &text)
{
    // One pass does both steps: spaces are dropped when a line feed follows
    // them, and a line feed is dropped when the result already ends in two.
    QString result(text.size(), Qt::Uninitialized);
    QChar *out = result.data();
    qsizetype written = 0;
    const QChar *in = text.constData();
    const qsizetype length = text.size();
    qsizetype i = 0;
    while (i < length) {
        const char16_t c = in[i].unicode();
        if (c == u' ') {
            qsizetype end = i + 1;
            while (end < length && in[end].unicode() == u' ')
                ++end;
            if (end < length && in[end].unicode() == u'\n') {
                i = end;
                continue;
            }
            for (; i < end; ++i)
                out[written++] = QChar(u' ');
            continue;
        }
        if (c == u'\n' && written >= 2 && out[written - 1].unicode() == u'\n'
            && out[written - 2].unicode() == u'\n') {
            ++i;
            continue;
        }
        out[written++] = in[i++];
    }
    result.truncate(written);
    return result;
}

QString TemplateBuilder::fillTemplate(const QString &templateText, const QString &lang, const Changelog &changelog,
                                      qint64 maxReleases, const QString &templateKind)
{
    const Logger &log = Logger::global();
    log.debug(QStringLiteral("PreviewView fillTemplate Start lang: ") + lang);
    try {
        MustacheError error;
        std::optional<QString> rendered;
        if (auto compiled = MustacheTemplate::compile(templateText, &error, contentTypeFor(templateKind))) {
            compiled->registerValue(kFormat, dateFormatter());
            rendered = compiled->render(changelogData(lang, changelog, maxReleases), &error);
        }
        if (!rendered) {
            log.debug(QStringLiteral("PreviewView fillTemplate Ready"));
            return kBug + error.description() + QStringLiteral(",\nline: ") + QString::number(error.line)
                + QStringLiteral(",\nkind: ") + error.kindName();
        }
        return tidyBlankSpace(*rendered);
    } catch (const std::exception &) {
        log.error(kErrorText);
        return kErrorText;
    }
}

QString TemplateBuilder::fillEditorPreview(const QString &templateText, const Changelog &changelog,
                                           qint64 maxReleases, const QString &templateKind)
{
    try {
        MustacheError error;
        std::optional<QString> rendered;
        if (auto compiled = MustacheTemplate::compile(templateText, &error, contentTypeFor(templateKind))) {
            // A medium-style date formatter; like the ISO one it finds no
            // dates in the data.
            compiled->registerValue(kFormat, dateFormatter());
            rendered = compiled->render(editorPreviewData(changelog, maxReleases), &error);
        }
        if (!rendered)
            return kBug + error.description();
        return *rendered;
    } catch (const std::exception &) {
        return kErrorText;
    }
}

} // namespace tq
