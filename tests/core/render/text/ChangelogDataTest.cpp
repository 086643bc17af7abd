// The Mustache data of a changelog: keys, values, which releases and changes
// it holds, and the decided departures from the first design (grouped
// entries carry the type's name, group keys look at shown changes only, the
// unreleased entry skips trashed and hidden releases, dates are local).

#include "TextFixtures.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/TypeTranslation.h"
#include "model/Version.h"
#include "render/TemplateBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace tq {
namespace {

using test::change;
using test::describe;
using test::emptyChangelog;
using test::releasedRelease;
using test::unreleasedRelease;

// Returns a copy of the named entry, or a default MustacheValue when the key is missing or the
// value is not a map. This lets chains such as key(key(top, "releases"), ...) go on through
// missing levels and end in a comparable value instead of crashing.
MustacheValue key(const MustacheValue &value, const char *name)
{
    const MustacheValue *found = value.value(QString::fromUtf8(name));
    return found ? *found : MustacheValue();
}

// An index past the end, or a value that is not a list, gives a default MustacheValue, so a
// missing release or change shows up as an inequality rather than out-of-range access.
MustacheValue item(const MustacheValue &value, size_t index)
{
    const MustacheValue::List *list = value.list();
    return list && index < list->size() ? (*list)[index] : MustacheValue();
}

// Gives 0 both for an empty list and for anything that is not a list, so a zero count alone cannot
// tell an empty group from a missing one; ShownChangesAndGroups checks list() separately for that.
size_t count(const MustacheValue &value)
{
    return value.list() ? value.list()->size() : 0;
}

// Keeps the map's own entry order, because the tests compare against ordered QStringLists: a key
// set that is right but reordered fails too.
QStringList keys(const MustacheValue &value)
{
    QStringList result;
    if (const MustacheMap *map = value.map()) {
        for (const auto &entry : map->entries())
            result.append(entry.first);
    }
    return result;
}

// Defaults to English and a limit of 25 releases, the values most tests need; the limit tests pass
// their own.
MustacheValue data(const ChangelogPtr &changelog, const char *lang = "en", qint64 limit = 25)
{
    return TemplateBuilder::changelogData(QString::fromUtf8(lang), *changelog, limit);
}

// One unreleased and one released release, so that both entry shapes and the per-change and
// grouped shapes are checked in a single document.
TEST(ChangelogData, KeysOfEveryLevel)
{
    auto changelog = emptyChangelog();
    auto tagged = change(TypeEnum::Feature, QStringLiteral("New"));
    tagged->setTags({Tag::create(QStringLiteral("User"))});
    auto unreleased = unreleasedRelease(QStringLiteral("Soon"));
    unreleased->setChanges({change(TypeEnum::Fixed, QStringLiteral("Fix"))});
    auto released = releasedRelease(1, 2, 3, QStringLiteral("Notes"));
    released->setChanges({tagged});
    changelog->setReleases({unreleased, released});

    const MustacheValue top = data(changelog);
    EXPECT_EQ(keys(top), (QStringList{"appName", "changelogTitle", "changelogSubtitle", "unreleased", "releases"}));

    const QStringList groups{"breaking-group", "feature-group", "security-group", "improvement-group",
                             "perf-group", "fixed-group", "docs-group", "chore-group", "deprecated-group",
                             "removed-group"};
    // The unreleased entry has no version or releasedate keys, only its text, its changes and the
    // group keys.
    EXPECT_EQ(keys(key(top, "unreleased")), (QStringList{"content", "changes"} + groups + QStringList{"changesgrouped"}));
    const MustacheValue release = item(key(top, "releases"), 0);
    EXPECT_EQ(keys(release), QStringList({"content", "version_major", "version_minor", "version_showPatch",
                                          "version_patch", "version_betaVersion", "version_beta", "releasedate",
                                          "changes"})
                                 + groups + QStringList{"changesgrouped"});
    EXPECT_EQ(keys(key(release, "changesgrouped")),
              (QStringList{"breaking", "feature", "security", "improvement", "perf", "fixed", "docs", "chore",
                           "deprecated", "removed"}));

    // An entry in "changes" carries an emoji, while the same change under "changesgrouped" below
    // has no emoji key at all.
    EXPECT_EQ(describe(item(key(release, "changes"), 0)),
              R"({type: "Feature", emoji: "✨", content: "New", category: "", tags: [{tag: "User"}]})");
    EXPECT_EQ(describe(item(key(key(release, "changesgrouped"), "feature"), 0)),
              R"({type: "Feature", content: "New", category: "", tags: [{tag: "User"}]})");
    // A group key with shown changes is a map holding only the type's name, which a template can
    // open as a section to print a heading.
    EXPECT_EQ(describe(key(release, "feature-group")), R"({type: "Feature"})");
    // False here because the only fix belongs to the unreleased release: group keys are computed
    // per release.
    EXPECT_EQ(describe(key(release, "fixed-group")), "false");
    EXPECT_EQ(key(release, "version_major"), MustacheValue(1));
    EXPECT_EQ(key(release, "version_minor"), MustacheValue(2));
    EXPECT_EQ(key(release, "version_patch"), MustacheValue(3));
    // True because the patch is 3; VersionKeys shows that patch 0 gives false.
    EXPECT_EQ(key(release, "version_showPatch"), MustacheValue(true));
}

// Of the three changes, only the last is neither hidden nor trashed, so it is the only one that
// should reach either list.
TEST(ChangelogData, ShownChangesAndGroups)
{
    auto changelog = emptyChangelog();
    auto release = releasedRelease(1, 0, 0);
    release->setChanges({change(TypeEnum::Fixed, QStringLiteral("hidden fix"), false),
                         change(TypeEnum::Docs, QStringLiteral("trashed docs"), true, true),
                         change(TypeEnum::Feature, QStringLiteral("shown"))});
    changelog->setReleases({release});

    const MustacheValue r = item(key(data(changelog), "releases"), 0);
    // The hidden fix and the trashed docs change are both dropped from "changes".
    ASSERT_EQ(count(key(r, "changes")), 1u);
    EXPECT_EQ(key(item(key(r, "changes"), 0), "content"), MustacheValue("shown"));
    const MustacheValue grouped = key(r, "changesgrouped");
    EXPECT_EQ(count(key(grouped, "fixed")), 0u);
    EXPECT_EQ(count(key(grouped, "docs")), 0u);
    EXPECT_EQ(count(key(grouped, "feature")), 1u);
    // Every group stays in "changesgrouped", empty or not.
    ASSERT_NE(key(grouped, "chore").list(), nullptr);
    EXPECT_EQ(count(key(grouped, "chore")), 0u);
    // A heading must not stand over an empty list: only shown changes make a
    // group key true.
    EXPECT_EQ(key(r, "fixed-group"), MustacheValue(false));
    EXPECT_EQ(key(r, "docs-group"), MustacheValue(false));
    EXPECT_EQ(key(r, "chore-group"), MustacheValue(false));
    EXPECT_EQ(describe(key(r, "feature-group")), R"({type: "Feature"})");
}

// A French name for Perf is stored; the same release is then read in French and in Italian to see
// the localized name and the fall-back.
TEST(ChangelogData, GroupedEntriesCarryTheTypeName)
{
    auto changelog = emptyChangelog();
    auto release = releasedRelease(1, 0, 0);
    release->setChanges({change(TypeEnum::Perf, QStringLiteral("quick"))});
    changelog->setReleases({release});
    changelog->typesLocalizations()->setEntries(
        TypeEnum::Perf, {TypeTranslation::create(TypeEnum::Perf, QStringLiteral("fr"), QStringLiteral("Vitesse"))});

    const MustacheValue releases = key(data(changelog, "fr"), "releases");
    const MustacheValue entry = item(key(key(item(releases, 0), "changesgrouped"), "perf"), 0);
    // The grouped entry uses the localized name rather than a fixed English label.
    EXPECT_EQ(key(entry, "type"), MustacheValue("Vitesse"));
    // Grouped entries never carry an emoji, whatever the language.
    EXPECT_EQ(key(entry, "emoji"), MustacheValue());
    EXPECT_EQ(describe(key(item(releases, 0), "perf-group")), R"({type: "Vitesse"})");
    EXPECT_EQ(key(item(key(item(releases, 0), "changes"), 0), "type"), MustacheValue("Vitesse"));

    // Without a name in the language: the English title.
    const MustacheValue english = item(key(data(changelog, "it"), "releases"), 0);
    // With no Italian record, the English title of the type is used.
    EXPECT_EQ(key(item(key(english, "changes"), 0), "type"), MustacheValue("Performance"));
}

// Covers the three ways a text can resolve: a filled record in the language, an empty record, and
// no record at all.
TEST(ChangelogData, TextsInTheLanguage)
{
    auto changelog = emptyChangelog(QStringLiteral("App"), QStringLiteral("Title"), QStringLiteral("Sub"));
    Config &config = *changelog->config();
    config.setTitleTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Titel")),
                                 Localization::create(QStringLiteral("fr"), QString())});
    config.setSubtitleTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Untertitel"))});

    auto category = Category::create(QStringLiteral("UI"), {Localization::create(QStringLiteral("de"),
                                                                                 QStringLiteral("Oberfläche"))});
    // A trashed category is still printed for a change that points at it.
    category->setTrash(true); // used like any other
    auto tag = Tag::create(QStringLiteral("User"), {Localization::create(QStringLiteral("de"), QStringLiteral("Nutzer"))});
    auto translated = change(TypeEnum::Feature, QStringLiteral("New"));
    translated->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Neu"))});
    translated->setCategory(category);
    translated->setTags({tag});
    auto release = releasedRelease(1, 0, 0, QStringLiteral("Notes"));
    // An empty German record for the release, so German output must give an empty description
    // rather than the base "Notes".
    release->setTranslations({Localization::create(QStringLiteral("de"), QString())});
    release->setChanges({translated});
    changelog->setReleases({release});

    const MustacheValue de = data(changelog, "de");
    EXPECT_EQ(key(de, "appName"), MustacheValue("App"));
    EXPECT_EQ(key(de, "changelogTitle"), MustacheValue("Titel"));
    EXPECT_EQ(key(de, "changelogSubtitle"), MustacheValue("Untertitel"));
    const MustacheValue deRelease = item(key(de, "releases"), 0);
    EXPECT_EQ(key(deRelease, "content"), MustacheValue(QString())); // empty record: no fall-back
    const MustacheValue deChange = item(key(deRelease, "changes"), 0);
    EXPECT_EQ(key(deChange, "content"), MustacheValue("Neu"));
    EXPECT_EQ(key(deChange, "category"), MustacheValue("Oberfläche"));
    // The tag keeps its base name in German although it has a German record.
    EXPECT_EQ(describe(key(deChange, "tags")), R"([{tag: "User"}])");

    const MustacheValue fr = data(changelog, "fr");
    // The empty French title record wins over the base "Title".
    EXPECT_EQ(key(fr, "changelogTitle"), MustacheValue(QString()));
    // No French subtitle record, so the base subtitle is used.
    EXPECT_EQ(key(fr, "changelogSubtitle"), MustacheValue("Sub"));
    EXPECT_EQ(key(item(key(fr, "releases"), 0), "content"), MustacheValue("Notes"));
}

// Thirty released releases 1.1.0 to 1.30.0, plus a hidden 9.0.0 and a trashed 8.0.0 that would
// sort highest and must be skipped, and an unreleased one that never belongs in "releases".
TEST(ChangelogData, ReleasedReleasesUpToTheLimit)
{
    auto changelog = emptyChangelog();
    QList<ReleasePtr> releases;
    for (int minor = 1; minor <= 30; ++minor)
        releases.append(releasedRelease(1, minor, 0, QString::number(minor)));
    auto hidden = releasedRelease(9, 0, 0, QStringLiteral("hidden"));
    hidden->setVisible(false);
    auto trashed = releasedRelease(8, 0, 0, QStringLiteral("trashed"));
    trashed->setTrash(true);
    releases.append({hidden, trashed, unreleasedRelease(QStringLiteral("unreleased"))});
    std::swap(releases[0], releases[29]); // stored order is not version order
    changelog->setReleases(releases);

    // With limit 25 the list is sorted by version, highest first: item 0 is 1.30.0 with content
    // "30", item 24 is 1.6.0 with content "6".
    const MustacheValue list = key(data(changelog, "en", 25), "releases");
    ASSERT_EQ(count(list), 25u);
    for (size_t i = 0; i < 25; ++i)
        EXPECT_EQ(key(item(list, i), "content"), MustacheValue(QString::number(30 - int(i))));

    // A limit above the count gives every visible, untrashed released release: 30, not 32.
    EXPECT_EQ(count(key(data(changelog, "en", 99999), "releases")), 30u);
    EXPECT_EQ(count(key(data(changelog, "en", 0), "releases")), 0u);
    // A negative limit is treated like zero and yields an empty list.
    EXPECT_EQ(count(key(data(changelog, "en", -3), "releases")), 0u);
    EXPECT_EQ(changelog->releases(), releases); // the model's order is untouched
}

// Two releases stored lowest version first, so the output order also shows sorting: 2.0.0 comes
// out first.
TEST(ChangelogData, VersionKeys)
{
    auto changelog = emptyChangelog();
    auto final = releasedRelease(2, 0, 0);
    final->version()->setBeta(4); // kept while the beta flag is off
    auto beta = releasedRelease(1, 5, 2);
    beta->version()->setBetaVersion(true);
    beta->version()->setBeta(3);
    changelog->setReleases({beta, final});

    const MustacheValue list = key(data(changelog), "releases");
    const MustacheValue first = item(list, 0);
    EXPECT_EQ(key(first, "version_showPatch"), MustacheValue(false));
    // Patch 0 hides the patch but version_patch still reports 0.
    EXPECT_EQ(key(first, "version_patch"), MustacheValue(0));
    EXPECT_EQ(key(first, "version_betaVersion"), MustacheValue(false));
    // The stored beta number is reported even though version_betaVersion is false, so templates
    // must test the flag rather than the number.
    EXPECT_EQ(key(first, "version_beta"), MustacheValue(4));
    const MustacheValue second = item(list, 1);
    EXPECT_EQ(key(second, "version_showPatch"), MustacheValue(true));
    EXPECT_EQ(key(second, "version_patch"), MustacheValue(2));
    EXPECT_EQ(key(second, "version_betaVersion"), MustacheValue(true));
    EXPECT_EQ(key(second, "version_beta"), MustacheValue(3));
}

// Runs the test body in another time zone.
class TimeZoneGuard
{
public:
    // Saves TZ and whether it was set at all, because qgetenv returns an empty array both for an
    // unset variable and for an empty one. tzset makes the C library reread TZ so local-time
    // conversions follow the new zone at once.
    explicit TimeZoneGuard(const char *zone)
        : m_old(qgetenv("TZ"))
        , m_had(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    // Restores the previous state exactly, unsetting TZ if it was absent, then calls tzset again
    // so later tests see the original zone.
    ~TimeZoneGuard()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray m_old;
    bool m_had;
};

TEST(ChangelogData, ReleaseDateIsTheLocalCalendarDay)
{
    // Held as a local so the zone stays in force for the whole test body and is restored even when
    // an assertion returns early.
    const TimeZoneGuard zone("EET-2"); // two hours ahead of UTC, no daylight saving
    auto changelog = emptyChangelog();
    // 00:30 on the 2nd here is 22:30 on the 1st in UTC.
    auto release = releasedRelease(1, 0, 0, QString(), QDateTime(QDate(2024, 5, 2), QTime(0, 30), Qt::LocalTime));
    // Checks the premise: in UTC this release falls on the 1st, so a releasedate built from UTC
    // would read 2024-05-01 and fail below.
    ASSERT_EQ(release->releaseDate().toUTC().date(), QDate(2024, 5, 1));
    auto late = releasedRelease(0, 1, 0, QString(), QDateTime(QDate(2024, 12, 31), QTime(23, 59), Qt::LocalTime));
    changelog->setReleases({release, late});

    const MustacheValue list = key(data(changelog), "releases");
    EXPECT_EQ(key(item(list, 0), "releasedate"), MustacheValue("2024-05-02"));
    EXPECT_EQ(key(item(list, 1), "releasedate"), MustacheValue("2024-12-31"));
}

// Reports "absent" only when the key is missing; an entry that is present but has no content
// describes the default value instead.
TEST(ChangelogData, ChoiceOfTheUnreleasedRelease)
{
    const auto unreleasedContent = [](const ChangelogPtr &changelog) {
        const MustacheValue top = data(changelog);
        const MustacheValue *entry = top.value(u"unreleased");
        return entry ? describe(key(*entry, "content")) : std::string("absent");
    };

    auto changelog = emptyChangelog();
    changelog->setReleases({releasedRelease(1, 0, 0)});
    // With no unreleased release at all, the key is still present as an empty map, unlike an
    // unreleased release with nothing to say.
    EXPECT_EQ(describe(key(data(changelog), "unreleased")), "{}"); // none: an empty map

    auto first = unreleasedRelease(QStringLiteral("first"));
    auto second = unreleasedRelease(QStringLiteral("second"));
    changelog->setReleases({releasedRelease(1, 0, 0), first, second});
    // Of two candidates, the first in stored order wins.
    EXPECT_EQ(unreleasedContent(changelog), "\"first\"");
    // The second unreleased release shows up neither as "unreleased" nor in "releases".
    EXPECT_EQ(count(key(data(changelog), "releases")), 1u); // the second is nowhere

    first->setVisible(false); // hidden and trashed unreleased releases are passed over
    EXPECT_EQ(unreleasedContent(changelog), "\"second\"");
    first->setVisible(true);
    first->setTrash(true);
    EXPECT_EQ(unreleasedContent(changelog), "\"second\"");
    second->setTrash(true);
    // Both candidates are trashed, so the entry is an empty map and its missing content describes
    // as null.
    EXPECT_EQ(unreleasedContent(changelog), "null"); // an empty map
}

// Shows when the unreleased entry is dropped: no description in the language and no changes
// outside the trash.
TEST(ChangelogData, UnreleasedWithNothingToSayIsLeftOut)
{
    auto changelog = emptyChangelog();
    auto unreleased = unreleasedRelease();
    unreleased->setChanges({change(TypeEnum::Feature, QStringLiteral("gone"), true, true)});
    changelog->setReleases({unreleased});
    // The only change is trashed and there is no description, so the key is missing rather than an
    // empty map.
    EXPECT_FALSE(data(changelog).map()->contains(u"unreleased"));

    // A hidden change that is not in the trash keeps the entry, with empty
    // lists.
    unreleased->setChanges({change(TypeEnum::Feature, QStringLiteral("gone"), true, true),
                            change(TypeEnum::Fixed, QStringLiteral("hidden"), false)});
    const MustacheValue kept = key(data(changelog), "unreleased");
    EXPECT_EQ(count(key(kept, "changes")), 0u);
    // The hidden fix keeps the entry, but it is not shown, so the group stays false.
    EXPECT_EQ(key(kept, "fixed-group"), MustacheValue(false));

    // A description in the language keeps it too.
    unreleased->setChanges({});
    unreleased->setContent(QStringLiteral("Notes"));
    EXPECT_TRUE(data(changelog).map()->contains(u"unreleased"));
    // No German record exists, so the base "Notes" is used and the entry stays; contrast the empty
    // German record in TextsInTheLanguage.
    EXPECT_TRUE(data(changelog, "de").map()->contains(u"unreleased")); // falls back to the base text
}

// Building the data must not reorder or replace the model's releases, and two builds from the same
// model must give equal trees.
TEST(ChangelogData, BuildingChangesNothing)
{
    auto changelog = test::sampleChangelog();
    const QList<ReleasePtr> before = changelog->releases();
    const MustacheValue once = data(changelog);
    EXPECT_EQ(changelog->releases(), before);
    EXPECT_EQ(data(changelog), once);
}

} // namespace
} // namespace tq
