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
#include "platform/LocalCalendar.h"
#include "platform/Logger.h"
#include "platform/SideBySide.h"
#include "platform/Utf8.h"
#include "render/ChangelogTemplateData.h"
#include "render/OutputBudget.h"

#include <QHash>

#include <algorithm>
#include <cstring>
#include <exception>
#include <variant>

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
    // The texts live as long as the program; the table hands out copies
    // that refer to them without reference counting, which keeps copying
    // them into thousands of maps cheap.
    static const std::array<TypeKeys, 10> owned = [] {
        std::array<TypeKeys, 10> result;
        for (TypeEnum type : TypeEnum::allCases()) {
            const QString name = type.caseName();
            result[size_t(type.rawValue())] = {name + QStringLiteral("-group"), name, type.emoji()};
        }
        return result;
    }();
    static const std::array<TypeKeys, 10> keys = [] {
        const auto unowned = [](const QString &text) { return QString::fromRawData(text.constData(), text.size()); };
        std::array<TypeKeys, 10> result;
        for (size_t i = 0; i < owned.size(); ++i)
            result[i] = {unowned(owned[i].groupKey), unowned(owned[i].groupedKey), unowned(owned[i].emoji)};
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

// Builds the maps of releases for one filling. Tags and categories recur
// across changes, so their values are made once per filling and shared.
class DataBuilder
{
public:
    DataBuilder(const QString &lang, const TemplateBuilder::TypeNames &names, bool booleanGroups)
        : m_lang(lang)
        , m_names(names)
        , m_booleanGroups(booleanGroups)
    {
    }

    MustacheValue release(const Release &release, bool released, bool withDate);

private:
    MustacheValue tagMap(const Tag *tag)
    {
        auto it = m_tagMaps.constFind(tag);
        if (it == m_tagMaps.cend()) {
            MustacheMap entry;
            entry.append(kTag, tag ? tag->title() : QString());
            it = m_tagMaps.insert(tag, std::move(entry));
        }
        return *it;
    }

    MustacheValue tagList(const Change &change)
    {
        const QList<TagPtr> &tags = change.tags();
        if (tags.isEmpty())
            return m_emptyList;
        if (tags.size() == 1) {
            const Tag *tag = tags.first().get();
            auto it = m_singleTagLists.constFind(tag);
            if (it == m_singleTagLists.cend())
                it = m_singleTagLists.insert(tag, MustacheValue::List{tagMap(tag)});
            return *it;
        }
        MustacheValue::List list;
        list.reserve(size_t(tags.size()));
        for (const TagPtr &tag : tags)
            list.push_back(tagMap(tag.get()));
        return list;
    }

    QString categoryTitle(const Change &change)
    {
        const Category *category = change.category().get();
        if (!category)
            return QString();
        auto it = m_categoryTitles.constFind(category);
        if (it == m_categoryTitles.cend())
            it = m_categoryTitles.insert(category, category->title(m_lang));
        return *it;
    }

    const QString &m_lang;
    const TemplateBuilder::TypeNames &m_names;
    const bool m_booleanGroups;
    const MustacheValue m_emptyList = MustacheValue::List();
    const LocalCalendar m_calendar;
    QHash<const Tag *, MustacheValue> m_tagMaps;
    QHash<const Tag *, MustacheValue> m_singleTagLists;
    QHash<const Category *, QString> m_categoryTitles;
    // A document may list one change or one release many times over: each
    // is made once per filling, and every mention shares it.
    struct ChangeEntries {
        MustacheValue entry;
        MustacheValue grouped;
    };
    ChangeEntries changeEntries(const Change &change, size_t type);

    QHash<const Change *, ChangeEntries> m_changeEntries;
    QHash<const Release *, MustacheValue> m_releaseMaps[2][2];
};

// The entries of one change in the plain and the grouped change lists.
DataBuilder::ChangeEntries DataBuilder::changeEntries(const Change &change, size_t type)
{
    const auto &keys = typeKeys();
    MustacheValue tags = tagList(change);
    QString content = change.content(m_lang);
    QString category = categoryTitle(change);

    ChangeEntries entries;
    MustacheMap entry;
    entry.reserve(5);
    entry.append(kType, m_names[type]);
    entry.append(kEmoji, keys[type].emoji);
    entry.append(kContent, content);
    entry.append(kCategory, category);
    entry.append(kTags, tags);
    entries.entry = std::move(entry);

    MustacheMap groupedEntry;
    groupedEntry.reserve(4);
    groupedEntry.append(kType, m_names[type]);
    groupedEntry.append(kContent, std::move(content));
    groupedEntry.append(kCategory, std::move(category));
    groupedEntry.append(kTags, std::move(tags));
    entries.grouped = std::move(groupedEntry);
    return entries;
}

// With `released`, the version keys and, with `withDate`, the release date
// join the map. With booleanGroups, the group keys hold true or false
// instead of {type: name} or false.
MustacheValue DataBuilder::release(const Release &release, bool released, bool withDate)
{
    QHash<const Release *, MustacheValue> &made = m_releaseMaps[released][withDate];
    if (const auto found = made.constFind(&release); found != made.cend())
        return *found;
    const auto &keys = typeKeys();
    MustacheValue::List changes;
    changes.reserve(size_t(release.changes().size()));
    std::array<MustacheValue::List, 10> grouped;
    std::array<bool, 10> hasType{};
    for (const ChangePtr &changePtr : release.changes()) {
        if (!changePtr || !TemplateBuilder::isShown(*changePtr))
            continue;
        const Change &change = *changePtr;
        const size_t type = size_t(change.type().rawValue());
        hasType[type] = true;
        // Only a change held more than once can be listed again; the others
        // skip the bookkeeping.
        ChangeEntries own;
        const ChangeEntries *entries = &own;
        if (changePtr.use_count() > 1) {
            auto known = m_changeEntries.constFind(&change);
            if (known == m_changeEntries.cend())
                known = m_changeEntries.insert(&change, changeEntries(change, type));
            entries = &*known;
        } else {
            own = changeEntries(change, type);
        }
        changes.push_back(entries->entry);
        grouped[type].push_back(entries->grouped);
    }

    MustacheMap map;
    map.reserve(released ? 20 : 13);
    map.append(kContent, release.content(m_lang));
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
            map.append(kReleaseDate, m_calendar.isoDay(release.releaseDate()));
        }
    }
    map.append(kChanges, std::move(changes));
    for (size_t i = 0; i < keys.size(); ++i) {
        if (m_booleanGroups)
            map.append(keys[i].groupKey, hasType[i]);
        else if (hasType[i])
            map.append(keys[i].groupKey, MustacheMap{{kType, m_names[i]}});
        else
            map.append(keys[i].groupKey, false);
    }
    MustacheMap groupedMap;
    groupedMap.reserve(10);
    for (size_t i = 0; i < keys.size(); ++i)
        groupedMap.append(keys[i].groupedKey, grouped[i].empty() ? m_emptyList : MustacheValue(std::move(grouped[i])));
    map.append(kChangesGrouped, std::move(groupedMap));
    return *made.insert(&release, std::move(map));
}

using DataTexts = ChangelogTemplateData::Texts;

DataTexts fillTexts(const QString &lang, const Changelog &changelog)
{
    const Config &config = *changelog.config();
    return {lang, config.appName(), config.title(lang), config.subtitle(lang)};
}

// The preview language, with placeholders for an empty product name, title
// or subtitle.
DataTexts editorPreviewTexts(const Changelog &changelog)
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
    return texts;
}

MustacheValue buildData(const DataTexts &texts, const Changelog &changelog, qint64 maxReleases, bool editorPreview)
{
    const TemplateBuilder::TypeNames names = TemplateBuilder::typeNames(texts.lang, changelog);
    DataBuilder builder(texts.lang, names, editorPreview);

    MustacheValue unreleased = MustacheMap();
    bool dropUnreleased = false;
    if (const ReleasePtr release = TemplateBuilder::unreleasedRelease(changelog)) {
        unreleased = builder.release(*release, false, false);
        // Nothing to say: no description in the language and every change in
        // the trash.
        if (unreleased.value(kContent)->string()->isEmpty()) {
            dropUnreleased = std::none_of(release->changes().begin(), release->changes().end(),
                                          [](const ChangePtr &change) { return change && !change->trash(); });
        }
    }

    MustacheValue::List releases;
    const QList<ReleasePtr> shown = TemplateBuilder::shownReleases(changelog, maxReleases);
    releases.reserve(size_t(shown.size()));
    for (const ReleasePtr &release : shown)
        releases.push_back(builder.release(*release, true, !editorPreview));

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

// The output budget is worked out only when a filling passes its floor,
// which most never do. The limits live no longer than the filling they serve.
MustacheTemplate::Limits outputLimits(MustacheTemplate::Limits limits, const Changelog &changelog, qint64 maxReleases,
                                      const QString &templateText)
{
    limits.maxOutputLength = OutputBudget::kFloor;
    limits.widerOutputLength = [&changelog, maxReleases, length = templateText.size()] {
        return OutputBudget::forFilling(changelog, maxReleases, length);
    };
    return limits;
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
    // The shown releases are sorted in place in the document's list, through
    // pointers: sorting copies would take and drop a share of every release
    // over and over, and fillings side by side wait on each other for those.
    // Sorting only the shown releases keeps their order: the sort is stable.
    std::vector<const ReleasePtr *> shown;
    shown.reserve(size_t(changelog.releases().size()));
    for (const ReleasePtr &release : changelog.releases()) {
        if (release && release->visible() && !release->unreleased() && !release->trash())
            shown.push_back(&release);
    }
    std::stable_sort(shown.begin(), shown.end(), [](const ReleasePtr *a, const ReleasePtr *b) {
        return *(*a)->version() > *(*b)->version();
    });
    const size_t count = std::min(shown.size(), size_t(maxReleases));
    result.reserve(qsizetype(count));
    for (size_t i = 0; i < count; ++i)
        result.append(*shown[i]);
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
    return DataBuilder(lang, names, false).release(release, released, withDate);
}

MustacheValue TemplateBuilder::changelogData(const QString &lang, const Changelog &changelog, qint64 maxReleases)
{
    return buildData(fillTexts(lang, changelog), changelog, maxReleases, false);
}

MustacheValue TemplateBuilder::editorPreviewData(const Changelog &changelog, qint64 maxReleases)
{
    return buildData(editorPreviewTexts(changelog), changelog, maxReleases, true);
}

QString TemplateBuilder::tidyBlankSpace(QString text)
{
    QStringList pieces{std::move(text)};
    tidyBlankSpace(pieces);
    return std::move(pieces.first());
}

namespace {

// Where tidying stands between two pieces of one text.
struct TidyState {
    int lineFeeds = 0; // the line feeds the result ends in, at most two
    bool inRun = false; // within a run of spaces whose fate is not known yet
    int lineFeedsBeforeRun = 0;
};

// Tidies one piece in place from `state`: spaces are dropped when a line
// feed follows them, and a line feed is dropped when the result already ends
// in two. `runEndsInLineFeed` says whether a run of spaces still open at the
// end of the piece is followed by a line feed in the pieces after it.
// Returns the state after the piece.
TidyState tidyPiece(QString &piece, TidyState state, bool runEndsInLineFeed)
{
    // Line by line: a line's text up to its trailing spaces is kept as it
    // is, so only the line ends need a look, and the text in between is
    // found and moved in bulk.
    const qsizetype length = piece.size();
    QChar *data = piece.data();
    qsizetype written = 0;
    qsizetype runStart = 0; // a run open from an earlier piece begins here
    const auto keep = [&](qsizetype from, qsizetype count) {
        if (written != from)
            std::memmove(data + written, data + from, size_t(count) * sizeof(QChar));
        written += count;
    };
    const auto keepSpaces = [&](qsizetype from, qsizetype count) {
        if (!state.inRun) {
            state.inRun = true;
            runStart = written;
            state.lineFeedsBeforeRun = state.lineFeeds;
        }
        keep(from, count);
        state.lineFeeds = 0;
    };
    for (qsizetype i = 0; i < length;) {
        qsizetype lineEnd = QStringView(data + i, length - i).indexOf(u'\n');
        lineEnd = lineEnd < 0 ? length : i + lineEnd;
        qsizetype textEnd = lineEnd;
        while (textEnd > i && data[textEnd - 1] == u' ')
            --textEnd;
        if (textEnd > i) {
            // Spaces before the line's last other character stay.
            keep(i, textEnd - i);
            state.inRun = false;
            state.lineFeeds = 0;
        }
        if (lineEnd > textEnd)
            keepSpaces(textEnd, lineEnd - textEnd);
        if (lineEnd == length)
            break;
        if (state.inRun) {
            written = runStart;
            state.lineFeeds = state.lineFeedsBeforeRun;
            state.inRun = false;
        }
        if (state.lineFeeds < 2) {
            data[written++] = QChar(u'\n');
            ++state.lineFeeds;
        }
        i = lineEnd + 1;
    }
    if (state.inRun && runEndsInLineFeed)
        written = runStart;
    piece.truncate(written);
    return state;
}

// The state after a piece, from the state before it: only the blank space
// after its last other character counts, which is mostly a short tail, and
// that tail is tidied apart.
TidyState stateAfter(QStringView piece, TidyState state)
{
    qsizetype tail = piece.size();
    while (tail > 0 && (piece[tail - 1] == u' ' || piece[tail - 1] == u'\n'))
        --tail;
    QString blank = piece.mid(tail).toString();
    return tidyPiece(blank, tail > 0 ? TidyState() : state, false);
}

// How each piece of a text is tidied on its own, so that the pieces can be
// tidied side by side and still give what tidying them as one text gives:
// the state each begins in, and whether a run of spaces open at its end is
// followed by a line feed.
struct TidyPlan {
    std::vector<TidyState> starts;
    std::vector<char> runEndsInLineFeed;
};

TidyPlan planTidying(const QStringList &pieces)
{
    TidyPlan plan;
    const size_t count = size_t(pieces.size());
    plan.starts.resize(count);
    plan.runEndsInLineFeed.resize(count);
    for (size_t i = 1; i < count; ++i)
        plan.starts[i] = stateAfter(pieces[qsizetype(i - 1)], plan.starts[i - 1]);
    // The first character after each piece that is not a space, from the
    // last piece back.
    char16_t next = 0;
    for (size_t i = count; i-- > 0;) {
        plan.runEndsInLineFeed[i] = next == u'\n';
        const QString &piece = pieces[qsizetype(i)];
        for (qsizetype j = 0; j < piece.size(); ++j) {
            if (piece[j] != u' ') {
                next = piece[j].unicode();
                break;
            }
        }
    }
    return plan;
}

// Moves a high surrogate that ends a piece to the piece with its low
// surrogate, so that pieces turned into UTF-8 one by one give the bytes of
// the whole text. Tidying does not see where pieces end.
void keepSurrogatePairsWhole(QStringList &pieces)
{
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i) {
        if (pieces[i].isEmpty() || !pieces[i].back().isHighSurrogate())
            continue;
        qsizetype next = i + 1;
        while (next < pieces.size() && pieces[next].isEmpty())
            ++next;
        if (next < pieces.size() && pieces[next].front().isLowSurrogate()) {
            pieces[next].prepend(pieces[i].back());
            pieces[i].chop(1);
        }
    }
}

} // namespace

void TemplateBuilder::tidyBlankSpace(QStringList &pieces)
{
    const TidyPlan plan = planTidying(pieces);
    for (qsizetype i = 0; i < pieces.size(); ++i)
        tidyPiece(pieces[i], plan.starts[size_t(i)], plan.runEndsInLineFeed[size_t(i)]);
}

namespace {

// The filled text in pieces, not tidied yet, or the text of the failure.
std::variant<QStringList, QString> fillPieces(const QString &templateText, const QString &lang,
                                              const Changelog &changelog, qint64 maxReleases,
                                              const QString &templateKind)
{
    const Logger &log = Logger::global();
    log.debug(QStringLiteral("PreviewView fillTemplate Start lang: ") + lang);
    try {
        MustacheError error;
        std::optional<QStringList> rendered;
        if (auto compiled = MustacheTemplate::compile(templateText, &error, contentTypeFor(templateKind))) {
            compiled->registerValue(kFormat, dateFormatter());
            compiled->setLimits(outputLimits(compiled->limits(), changelog, maxReleases, templateText));
            compiled->setRendersListsInParts(true);
            rendered = compiled->renderPieces(
                ChangelogTemplateData(changelog, fillTexts(lang, changelog), maxReleases, false), &error);
        }
        if (!rendered) {
            log.debug(QStringLiteral("PreviewView fillTemplate Ready"));
            return kBug + error.description() + QStringLiteral(",\nline: ") + QString::number(error.line)
                + QStringLiteral(",\nkind: ") + error.kindName();
        }
        return std::move(*rendered);
    } catch (const std::exception &) {
        log.error(kErrorText);
        return kErrorText;
    }
}

} // namespace

QString TemplateBuilder::fillTemplate(const QString &templateText, const QString &lang, const Changelog &changelog,
                                      qint64 maxReleases, const QString &templateKind)
{
    std::variant<QStringList, QString> filled = fillPieces(templateText, lang, changelog, maxReleases, templateKind);
    if (QString *failure = std::get_if<QString>(&filled))
        return std::move(*failure);
    QStringList &pieces = std::get<QStringList>(filled);
    tidyBlankSpace(pieces);
    return pieces.join(QString());
}

QByteArrayList TemplateBuilder::fillTemplateUtf8(const QString &templateText, const QString &lang,
                                                 const Changelog &changelog, qint64 maxReleases,
                                                 const QString &templateKind)
{
    std::variant<QStringList, QString> filled = fillPieces(templateText, lang, changelog, maxReleases, templateKind);
    if (const QString *failure = std::get_if<QString>(&filled))
        return {failure->toUtf8()};
    QStringList &pieces = std::get<QStringList>(filled);
    keepSurrogatePairsWhole(pieces);
    const TidyPlan plan = planTidying(pieces);
    QByteArrayList utf8(pieces.size());
    QByteArray *encoded = utf8.data();
    QString *tidied = pieces.data();
    runSideBySide(pieces.size(), [&](qsizetype piece) {
        const qsizetype rendered = tidied[piece].size();
        tidyPiece(tidied[piece], plan.starts[size_t(piece)], plan.runEndsInLineFeed[size_t(piece)]);
        // Into a buffer kept from an earlier run, which the publisher gives
        // back once written. The length is counted first, so that the
        // buffer taken has the room it needs and little more.
        const QString &text = tidied[piece];
        const qsizetype length = utf8Length(text);
        QByteArray bytes = Utf8Pool::standard().take(length);
        bytes.resize(length);
        appendUtf8(bytes.data(), text);
        encoded[piece] = std::move(bytes);
        MustacheTemplate::OutputPool::standard().give(std::move(tidied[piece]), rendered);
    });
    return utf8;
}

QString TemplateBuilder::fillEditorPreview(const QString &templateText, const Changelog &changelog,
                                           qint64 maxReleases, const QString &templateKind)
{
    return fillEditorPreviewChecked(templateText, changelog, maxReleases, templateKind).text;
}

TemplateBuilder::EditorFill TemplateBuilder::fillEditorPreviewChecked(const QString &templateText,
                                                                      const Changelog &changelog, qint64 maxReleases,
                                                                      const QString &templateKind)
{
    try {
        MustacheError error;
        std::optional<QString> rendered;
        if (auto compiled = MustacheTemplate::compile(templateText, &error, contentTypeFor(templateKind))) {
            // A medium-style date formatter; like the ISO one it finds no
            // dates in the data.
            compiled->registerValue(kFormat, dateFormatter());
            compiled->setLimits(outputLimits(compiled->limits(), changelog, maxReleases, templateText));
            compiled->setRendersListsInParts(true);
            rendered = compiled->render(
                ChangelogTemplateData(changelog, editorPreviewTexts(changelog), maxReleases, true), &error);
        }
        if (!rendered)
            return {kBug + error.description(), error};
        return {*rendered, std::nullopt};
    } catch (const std::exception &) {
        return {kErrorText, std::nullopt};
    }
}

} // namespace tq
