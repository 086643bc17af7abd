#include "render/ChangelogTemplateData.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/TypeEnum.h"
#include "model/Version.h"
#include "render/TemplateBuilder.h"

#include <algorithm>

namespace tq {
namespace {

// The keys of the data, numbered as keyId() gives them: the ten group keys
// and the ten grouped lists follow in raw-value order of their types.
enum Key : int {
    kAppName,
    kChangelogTitle,
    kChangelogSubtitle,
    kUnreleased,
    kReleases,
    kContent,
    kVersionMajor,
    kVersionMinor,
    kVersionShowPatch,
    kVersionPatch,
    kVersionBetaVersion,
    kVersionBeta,
    kReleaseDate,
    kChanges,
    kChangesGrouped,
    kType,
    kEmoji,
    kCategory,
    kTags,
    kTag,
    kGroupFlag,            // "<type>-group", ten of them
    kGroupedList = kGroupFlag + 10, // "<type>" inside changesgrouped, ten of them
    kKeyCount = kGroupedList + 10,
};

struct KeyNames {
    std::array<QString, kKeyCount> names;
    std::array<QString, 10> emoji;
};

const KeyNames &keyNames()
{
    static const KeyNames table = [] {
        KeyNames t;
        const char *fixed[] = {"appName",       "changelogTitle", "changelogSubtitle",  "unreleased",
                               "releases",      "content",        "version_major",      "version_minor",
                               "version_showPatch", "version_patch", "version_betaVersion", "version_beta",
                               "releasedate",   "changes",        "changesgrouped",     "type",
                               "emoji",         "category",       "tags",               "tag"};
        static_assert(std::size(fixed) == kGroupFlag);
        for (int i = 0; i < kGroupFlag; ++i)
            t.names[size_t(i)] = QString::fromLatin1(fixed[i]);
        for (TypeEnum type : TypeEnum::allCases()) {
            const int raw = type.rawValue();
            t.names[size_t(kGroupFlag + raw)] = type.caseName() + QStringLiteral("-group");
            t.names[size_t(kGroupedList + raw)] = type.caseName();
            t.emoji[size_t(raw)] = type.emoji();
        }
        return t;
    }();
    return table;
}

// What a node is. Maps and lists point at their model object; plain values
// at a text that lives as long as the data, or at the object they come from.
enum Role : int {
    RootMap,
    EmptyMap,       // "unreleased" without an unreleased release
    ReleaseMap,     // index: 1 for a released release
    ReleaseList,
    ChangeList,     // of a release
    GroupedMap,     // changesgrouped of a release
    GroupedItems,   // of a release, index: the type
    ChangeMap,      // an entry of "changes"
    GroupedChangeMap, // an entry of a grouped list: no emoji
    GroupFlagMap,   // {type: name}, index: the type
    TagList,        // of a change
    TagMap,
    // Plain values
    Text,           // a QString of the data or of the key table
    ReleaseText,
    ReleaseDateText,
    ChangeText,
    CategoryText,   // of a change
    TagText,
    VersionNumber,  // index: the key
    Boolean,        // index: 0 or 1
};

MustacheData::Node node(Role role, const void *pointer = nullptr, int index = 0)
{
    return {pointer, int(role), index};
}

const Release &releaseOf(MustacheData::Node n) { return *static_cast<const Release *>(n.pointer); }
const Change &changeOf(MustacheData::Node n) { return *static_cast<const Change *>(n.pointer); }

const Version &versionOf(const Release &release)
{
    static const Version none;
    const VersionPtr &version = release.version();
    return version ? *version : none;
}

} // namespace

ChangelogTemplateData::ChangelogTemplateData(const Changelog &changelog, Texts texts, qint64 maxReleases,
                                             bool editorPreview)
    : m_texts(std::move(texts))
    , m_editorPreview(editorPreview)
    , m_typeNames(TemplateBuilder::typeNames(m_texts.lang, changelog))
    , m_released(TemplateBuilder::shownReleases(changelog, maxReleases))
{
    // Tags and categories are shared by many changes: their titles are
    // looked up once, and handed out without sharing (see value()).
    if (const ConfigPtr config = changelog.config()) {
        for (const TagPtr &tag : config->tagList()) {
            if (tag)
                m_sharedTitles.insert(tag.get(), tag->title());
        }
        for (const CategoryPtr &category : config->categoryList()) {
            if (category)
                m_sharedTitles.insert(category.get(), category->title(m_texts.lang));
        }
    }
    if (const ReleasePtr release = TemplateBuilder::unreleasedRelease(changelog)) {
        m_unreleased = release.get();
        // Nothing to say: no description in the language and every change in
        // the trash.
        if (release->content(m_texts.lang).isEmpty()) {
            m_hasUnreleasedKey = std::any_of(release->changes().begin(), release->changes().end(),
                                             [](const ChangePtr &change) { return change && !change->trash(); });
        }
    }
}

MustacheData::Node ChangelogTemplateData::root() const
{
    return node(RootMap);
}

int ChangelogTemplateData::keyId(QStringView key) const
{
    const auto &names = keyNames().names;
    const auto found = std::find(names.begin(), names.end(), key);
    return found == names.end() ? -1 : int(found - names.begin());
}

quint16 ChangelogTemplateData::shownTypes(const Release &release)
{
    quint16 types = 0;
    for (const ChangePtr &change : release.changes()) {
        if (change && TemplateBuilder::isShown(*change))
            types |= quint16(1u << change->type().rawValue());
    }
    return types;
}

bool ChangelogTemplateData::find(Node map, int keyId, QStringView, Node *found) const
{
    switch (Role(map.role)) {
    case RootMap:
        switch (keyId) {
        case kAppName:
            *found = node(Text, &m_texts.appName);
            return true;
        case kChangelogTitle:
            *found = node(Text, &m_texts.title);
            return true;
        case kChangelogSubtitle:
            *found = node(Text, &m_texts.subtitle);
            return true;
        case kUnreleased:
            if (!m_hasUnreleasedKey)
                return false;
            *found = m_unreleased ? node(ReleaseMap, m_unreleased, 0) : node(EmptyMap);
            return true;
        case kReleases:
            *found = node(ReleaseList);
            return true;
        default:
            return false;
        }
    case ReleaseMap: {
        const bool released = map.index != 0;
        switch (keyId) {
        case kContent:
            *found = node(ReleaseText, map.pointer);
            return true;
        case kVersionMajor:
        case kVersionMinor:
        case kVersionPatch:
        case kVersionBeta:
            if (!released)
                return false;
            *found = node(VersionNumber, map.pointer, keyId);
            return true;
        case kVersionShowPatch:
            if (!released)
                return false;
            *found = node(Boolean, nullptr, versionOf(releaseOf(map)).patch() > 0);
            return true;
        case kVersionBetaVersion:
            if (!released)
                return false;
            *found = node(Boolean, nullptr, versionOf(releaseOf(map)).betaVersion());
            return true;
        case kReleaseDate:
            if (!released || m_editorPreview)
                return false;
            *found = node(ReleaseDateText, map.pointer);
            return true;
        case kChanges:
            *found = node(ChangeList, map.pointer);
            return true;
        case kChangesGrouped:
            *found = node(GroupedMap, map.pointer);
            return true;
        default:
            if (keyId < kGroupFlag || keyId >= kGroupedList)
                return false;
            const int type = keyId - kGroupFlag;
            const bool shown = shownTypes(releaseOf(map)) & (1u << type);
            *found = shown && !m_editorPreview ? node(GroupFlagMap, nullptr, type) : node(Boolean, nullptr, shown);
            return true;
        }
    }
    case GroupedMap:
        if (keyId < kGroupedList || keyId >= kKeyCount)
            return false;
        *found = node(GroupedItems, map.pointer, keyId - kGroupedList);
        return true;
    case ChangeMap:
    case GroupedChangeMap: {
        const Change &change = changeOf(map);
        switch (keyId) {
        case kType:
            *found = node(Text, &m_typeNames[size_t(change.type().rawValue())]);
            return true;
        case kEmoji:
            if (map.role == GroupedChangeMap)
                return false;
            *found = node(Text, &keyNames().emoji[size_t(change.type().rawValue())]);
            return true;
        case kContent:
            *found = node(ChangeText, map.pointer);
            return true;
        case kCategory:
            *found = node(CategoryText, map.pointer);
            return true;
        case kTags:
            *found = node(TagList, map.pointer);
            return true;
        default:
            return false;
        }
    }
    case GroupFlagMap:
        if (keyId != kType)
            return false;
        *found = node(Text, &m_typeNames[size_t(map.index)]);
        return true;
    case TagMap:
        if (keyId != kTag)
            return false;
        *found = node(TagText, map.pointer);
        return true;
    default:
        return false;
    }
}

MustacheData::Shape ChangelogTemplateData::shape(Node n) const
{
    switch (Role(n.role)) {
    case RootMap:
    case EmptyMap:
    case ReleaseMap:
    case GroupedMap:
    case ChangeMap:
    case GroupedChangeMap:
    case GroupFlagMap:
    case TagMap:
        return Shape::Map;
    case ReleaseList:
    case ChangeList:
    case GroupedItems:
    case TagList:
        return Shape::List;
    default:
        return Shape::Value;
    }
}

MustacheValue ChangelogTemplateData::value(Node n) const
{
    switch (Role(n.role)) {
    case Text: {
        // Texts of the data and of the key table are read by every part of
        // a filling at once: a copy that does not share them keeps the
        // threads from taking turns at one reference count. They outlive
        // the rendering.
        const auto *text = static_cast<const QString *>(n.pointer);
        return QString::fromRawData(text->constData(), text->size());
    }
    case ReleaseText:
        return releaseOf(n).content(m_texts.lang);
    case ReleaseDateText:
        // The calendar day the user sees, in the user's own time zone.
        return m_calendar.isoDay(releaseOf(n).releaseDate());
    case ChangeText:
        return changeOf(n).content(m_texts.lang);
    case CategoryText: {
        const CategoryPtr &category = changeOf(n).category();
        if (!category)
            return QString();
        const auto known = m_sharedTitles.constFind(category.get());
        return known != m_sharedTitles.cend() ? QString::fromRawData(known->constData(), known->size())
                                             : category->title(m_texts.lang);
    }
    case TagText: {
        const auto *tag = static_cast<const Tag *>(n.pointer);
        if (!tag)
            return QString();
        const auto known = m_sharedTitles.constFind(tag);
        return known != m_sharedTitles.cend() ? QString::fromRawData(known->constData(), known->size())
                                             : tag->title();
    }
    case VersionNumber: {
        const Version &version = versionOf(releaseOf(n));
        switch (n.index) {
        case kVersionMajor:
            return version.major();
        case kVersionMinor:
            return version.minor();
        case kVersionPatch:
            return version.patch();
        default:
            return version.beta();
        }
    }
    case Boolean:
        return n.index != 0;
    default:
        return MustacheValue();
    }
}

bool ChangelogTemplateData::next(Node list, qsizetype &position, Node *item) const
{
    switch (Role(list.role)) {
    case ReleaseList:
        if (position >= m_released.size())
            return false;
        *item = node(ReleaseMap, m_released[position++].get(), 1);
        return true;
    case ChangeList:
    case GroupedItems: {
        const QList<ChangePtr> &changes = releaseOf(list).changes();
        while (position < changes.size()) {
            const Change *change = changes[position++].get();
            if (!change || !TemplateBuilder::isShown(*change))
                continue;
            if (list.role == ChangeList) {
                *item = node(ChangeMap, change);
                return true;
            }
            if (change->type().rawValue() == list.index) {
                *item = node(GroupedChangeMap, change);
                return true;
            }
        }
        return false;
    }
    case TagList: {
        const QList<TagPtr> &tags = changeOf(list).tags();
        if (position >= tags.size())
            return false;
        *item = node(TagMap, tags[position++].get());
        return true;
    }
    default:
        return false;
    }
}

} // namespace tq
