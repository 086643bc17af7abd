/*
 * Tests of rich-text template filling: top-level tags and sections, release sections, change
 * entries and grouped type sections, checked both for the text they produce and for the attributes
 * each inserted value takes from its tag. Templates are built from styled pieces. A fixture holds
 * a changelog whose only release at first is an unreleased one, and more releases can be appended
 * to it. Most tests are tables of cases filled one by one and compared by text, with
 * `attributesAt` at worked offsets where style matters. The last tests fill the built-in templates
 * and write and read back a package. They also check that a long release list is filled in parts
 * with the same result as filling its releases in turn, and that a list past the output budget is
 * refused without building the whole text.
 */
#include "render/RichTextFilling.h"
#include "render/TemplateBuilder.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"
#include "richtext/BuiltInRichText.h"
#include "richtext/RtfdPackage.h"

#include "PeakMemory.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tq;

namespace {

// A template built from pieces; a piece may carry attributes.
struct Piece
{
    QString text;
    // Default attributes, so a piece given only text comes out unstyled.
    TextAttributes attributes = {};
};

// Appends the pieces in order, so each piece's attributes cover exactly its own characters and
// offsets in the result add up piece by piece.
AttributedString make(std::initializer_list<Piece> pieces)
{
    AttributedString s;
    for (const Piece &p : pieces)
        s.append(p.text, p.attributes);
    return s;
}

// The whole text with default attributes, for tests that only compare text.
AttributedString plain(const QString &text) { return AttributedString(text); }

// Three attributes set at once; tests compare whole `TextAttributes` values, so a carried style
// must keep all three to match.
TextAttributes boldRed18()
{
    TextAttributes a;
    a.bold = true;
    a.fontSize = 18;
    a.foregroundColor = QColor(Qt::red);
    return a;
}

TextAttributes italic()
{
    TextAttributes a;
    a.italic = true;
    return a;
}

// Content reads "Description" plus major.minor, so makeRelease(1, 0, 0) gives "Description 1.0".
// Every release gets the same date and time, so date checks can name one fixed value.
ReleasePtr makeRelease(qint64 major, qint64 minor, qint64 patch, bool beta = false, qint64 betaNumber = 0)
{
    ReleasePtr release = Release::create();
    release->setVersion(Version::create(major, minor, patch, beta, betaNumber, QString()));
    release->setReleaseDate(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    release->setContent(QStringLiteral("Description %1.%2").arg(major).arg(minor));
    return release;
}

ChangePtr makeChange(TypeEnum::Value type, const QString &text)
{
    return Change::create(TypeEnum(type), text);
}

// Starts each test from a changelog with app name, title and subtitle set, and one unreleased
// release with content and a single Feature change.
struct Fixture
{
    ChangelogPtr changelog = Changelog::create();
    ReleasePtr unreleased = Release::create();

    Fixture()
    {
        changelog->config()->setAppName(QStringLiteral("Quill"));
        changelog->config()->setChangelogTitle(QStringLiteral("History"));
        changelog->config()->setChangelogSubtitle(QStringLiteral("All changes"));
        unreleased->setUnreleased(true);
        unreleased->setContent(QStringLiteral("Coming soon"));
        unreleased->appendChange(makeChange(TypeEnum::Feature, QStringLiteral("Next thing")));
        changelog->setReleases({unreleased});
    }

    // Appends releases 1.1.0 through 1.count.0 after those already held, each with one Fixed
    // change "Fix i". The list is oldest first, yet the filling shows them newest first (see
    // "releases newest first").
    void addReleases(int count)
    {
        QList<ReleasePtr> releases = changelog->releases();
        for (int i = 1; i <= count; ++i) {
            ReleasePtr release = makeRelease(1, i, 0);
            release->appendChange(makeChange(TypeEnum::Fixed, QStringLiteral("Fix %1").arg(i)));
            releases.append(release);
        }
        changelog->setReleases(releases);
    }

    // Returns only the text; the tests that check styles call `fillTemplateRTFD` directly to keep
    // the attributes. The limit of 25 bounds how many releases the releases section takes.
    QString fill(const AttributedString &templ, qint64 limit = 25, const QString &lang = QStringLiteral("en")) const
    {
        return TemplateBuilder::fillTemplateRTFD(templ, lang, *changelog, limit).text();
    }
};

} // namespace

// Two added releases, so the releases section shows 1.2 and 1.1. Tags with inner spaces are not
// recognised and stay. Lone or misordered section markers are removed while the text between them
// stays. A top-level {{content}} outside any section fills as empty, which is why the lone-marker
// case ends in "rest ".
TEST(RichTextFillingTest, TopLevelTagsAndSections)
{
    Fixture f;
    f.addReleases(2);
    struct Case { const char *name; QString templ; QString expected; };
    const Case cases[] = {
        {"header", QStringLiteral("{{appName}}|{{changelogTitle}}|{{changelogSubtitle}}"),
         QStringLiteral("Quill|History|All changes")},
        {"known tag twice is filled twice", QStringLiteral("{{appName}} {{appName}}"), QStringLiteral("Quill Quill")},
        {"unknown tags stay", QStringLiteral("{{unknown}} {{ appName }}"), QStringLiteral("{{unknown}} {{ appName }}")},
        {"unreleased section", QStringLiteral("A{{#unreleased}}[{{content}}]{{/unreleased}}B"),
         QStringLiteral("A[Coming soon]B")},
        {"releases newest first", QStringLiteral("{{#releases}}<{{version_major}}.{{version_minor}}>{{/releases}}"),
         QStringLiteral("<1.2><1.1>")},
        {"lone opening marker", QStringLiteral("x{{#releases}}rest {{content}}"), QStringLiteral("xrest ")},
        {"markers in the wrong order", QStringLiteral("a{{/releases}}b{{#releases}}c"), QStringLiteral("abc")},
        {"grouped markers left over go", QStringLiteral("{{#changesgrouped}}x{{/changesgrouped}}"),
         QStringLiteral("x")},
        {"empty template", QString(), QString()},
    };
    // The case name goes into the failure message, so a failing row can be told apart from the
    // others.
    for (const Case &c : cases)
        EXPECT_EQ(f.fill(plain(c.templ)), c.expected) << c.name;
}

// A language with a translation takes it, a language with none falls back to the configured title,
// and a language whose translation is empty gives an empty title instead of falling back.
TEST(RichTextFillingTest, TitleInTheLanguageAndEmptyValues)
{
    Fixture f;
    f.changelog->config()->setTitleTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Verlauf")),
                                                 Localization::create(QStringLiteral("fr"), QString())});
    const AttributedString templ = plain(QStringLiteral("[{{changelogTitle}}]"));
    struct Case { QString lang; QString expected; };
    const Case cases[] = {
        {QStringLiteral("de"), QStringLiteral("[Verlauf]")},
        {QStringLiteral("it"), QStringLiteral("[History]")},
        {QStringLiteral("fr"), QStringLiteral("[]")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.fill(templ, 25, c.lang), c.expected) << c.lang.toStdString();

    // With an empty app name the bold red tag leaves no characters, so no styled run is left
    // behind and the two unstyled neighbours "a" and "b" come out as one run.
    f.changelog->config()->setAppName(QString());
    const AttributedString named = make({{QStringLiteral("a")}, {QStringLiteral("{{appName}}"), boldRed18()},
                                         {QStringLiteral("b")}});
    const AttributedString out = TemplateBuilder::fillTemplateRTFD(named, QStringLiteral("en"), *f.changelog, 25);
    EXPECT_EQ(out.text(), QStringLiteral("ab"));
    EXPECT_EQ(out.runs().size(), 1);
}

// The title's tag begins with an italic "{" and the rest of it is unstyled, so the whole inserted
// title is italic. Offsets: "Name: " fills 0 to 5, Quill 6 to 10, " and " 11 to 15, History 16 to
// 22.
TEST(RichTextFillingTest, InsertedValuesTakeTheStyleOfTheirTagsFirstCharacter)
{
    Fixture f;
    const AttributedString templ = make({{QStringLiteral("Name: ")},
                                         {QStringLiteral("{{appName}}"), boldRed18()},
                                         {QStringLiteral(" and ")},
                                         {QStringLiteral("{"), italic()},
                                         {QStringLiteral("{changelogTitle}}")},
                                         {QStringLiteral(".")}});
    const AttributedString out = TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *f.changelog, 25);
    EXPECT_EQ(out.text(), QStringLiteral("Name: Quill and History."));
    EXPECT_EQ(out.attributesAt(6), boldRed18());
    EXPECT_EQ(out.attributesAt(10), boldRed18());
    EXPECT_EQ(out.attributesAt(16), italic());
    EXPECT_EQ(out.attributesAt(22), italic());  // the whole title, not only its first letter
    EXPECT_EQ(out.attributesAt(0), TextAttributes{});
}

// The app name is the literal text of its own tag, so each output unit is "{{appName}} " of 12
// characters, and the lone " {{/tags}}" markers on two of every three units are removed. Offset
// i*12+10 is the last brace of unit i's value, which must keep that unit's font size and bold;
// offset i*12+11 is its unstyled space.
TEST(RichTextFillingTest, EveryLeftOverTagTakesTheStyleOfItsOwnFirstCharacter)
{
    Fixture f;
    // A value that reads as a tag is never filled again.
    f.changelog->config()->setAppName(QStringLiteral("{{appName}}"));
    AttributedString templ;
    QString expected;
    for (int i = 0; i < 300; ++i) {
        TextAttributes style;
        style.fontSize = 10 + i % 7;
        style.bold = i % 2 == 0;
        templ.append(QStringLiteral("{{appName}}"), style);
        templ.append(i % 3 ? QStringLiteral(" {{/tags}}") : QStringLiteral(" "));
        expected += QStringLiteral("{{appName}} ");
    }
    const AttributedString out = TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *f.changelog, 25);
    ASSERT_EQ(out.text(), expected);
    for (int i = 0; i < 300; ++i) {
        const TextAttributes at = out.attributesAt(i * 12 + 10);
        EXPECT_EQ(at.fontSize, 10 + i % 7) << i;
        EXPECT_EQ(at.bold, i % 2 == 0) << i;
        EXPECT_EQ(out.attributesAt(i * 12 + 11), TextAttributes{}) << i;
    }
}

// Thirty releases with minors 1 to 30, then a hidden, a trashed and a second unreleased release,
// each with minor 0. The exact match at limit 25 (minors 30 down to 6) shows none of those three
// appear among the first 25. Limits of zero or below give nothing.
TEST(RichTextFillingTest, ReleaseLimitAndShownReleases)
{
    Fixture f;
    f.addReleases(30);
    QList<ReleasePtr> releases = f.changelog->releases();
    ReleasePtr hidden = makeRelease(9, 0, 0);
    hidden->setVisible(false);
    ReleasePtr trashed = makeRelease(8, 0, 0);
    trashed->setTrash(true);
    ReleasePtr secondUnreleased = makeRelease(7, 0, 0);
    secondUnreleased->setUnreleased(true);
    releases.append({hidden, trashed, secondUnreleased});
    f.changelog->setReleases(releases);
    const AttributedString templ = plain(QStringLiteral("{{#releases}}{{version_minor}},{{/releases}}"));
    struct Case { qint64 limit; QString expected; };
    QString first25;
    for (int minor = 30; minor >= 6; --minor)
        first25 += QString::number(minor) + u',';
    const Case cases[] = {
        {25, first25},
        {2, QStringLiteral("30,29,")},
        {0, QString()},
        {-3, QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(f.fill(templ, c.limit), c.expected) << c.limit;
    EXPECT_EQ(f.fill(templ, 25).count(u','), 25);
    // With a limit above the count, the list ends at minor 1, so nothing with minor 0 comes after
    // it.
    EXPECT_TRUE(f.fill(templ, 99999).endsWith(QStringLiteral(",2,1,")));
}

// In all three cases the section's markers go, its {{content}} fills empty and the changes section
// leaves nothing, giving "U:|" whether the release exists, has only trashed changes, or is hidden.
TEST(RichTextFillingTest, UnreleasedSectionCases)
{
    const AttributedString templ =
        plain(QStringLiteral("{{#unreleased}}U:{{content}}|{{#changes}}-{{content}}{{/changes}}{{/unreleased}}"));
    {
        Fixture f;  // only trashed changes and no description: still filled
        f.unreleased->setContent(QString());
        f.unreleased->changes().first()->setTrash(true);
        EXPECT_EQ(f.fill(templ), QStringLiteral("U:|"));
    }
    {
        Fixture f;  // no unreleased release: known tags filled as the text templates do (empty)
        f.changelog->setReleases({});
        EXPECT_EQ(f.fill(templ), QStringLiteral("U:|"));
    }
    {
        Fixture f;  // a hidden unreleased release is not used
        f.unreleased->setVisible(false);
        EXPECT_EQ(f.fill(templ), QStringLiteral("U:|"));
    }
}

// The patch part shows only for a nonzero patch and the beta part only for a beta.
// {{version_patch}} outside its section still fills, giving "p0". A lone marker goes and keeps the
// text after it, a changes section with no changes goes whole, and a type's group section outside
// a grouped block goes with its contents.
TEST(RichTextFillingTest, VersionSectionsAndDates)
{
    const QString v = QStringLiteral(
        "{{version_major}}.{{version_minor}}{{#version_showPatch}}.{{version_patch}}{{/version_showPatch}}"
        "{{#version_betaVersion}} beta {{version_beta}}{{/version_betaVersion}}");
    struct Case { const char *name; ReleasePtr release; QString templ; QString expected; };
    Fixture f;
    const Case cases[] = {
        {"patch 0", makeRelease(2, 3, 0), v, QStringLiteral("2.3")},
        {"patch 1", makeRelease(2, 3, 1), v, QStringLiteral("2.3.1")},
        {"beta 2", makeRelease(2, 3, 0, true, 2), v, QStringLiteral("2.3 beta 2")},
        {"patch outside its section", makeRelease(2, 3, 0), QStringLiteral("p{{version_patch}}"),
         QStringLiteral("p0")},
        {"major twice", makeRelease(4, 0, 0), QStringLiteral("{{version_major}}/{{version_major}}"),
         QStringLiteral("4/4")},
        {"lone marker", makeRelease(4, 0, 0), QStringLiteral("{{#version_showPatch}}x"), QStringLiteral("x")},
        {"date", makeRelease(1, 0, 0), QStringLiteral("{{releasedate}}"), QStringLiteral("2024-05-01")},
        {"no shown changes", makeRelease(1, 0, 0), QStringLiteral("a{{#changes}}-{{content}}{{/changes}}b"),
         QStringLiteral("ab")},
        {"changes without closing marker", makeRelease(1, 0, 0), QStringLiteral("a{{#changes}}b"), QStringLiteral("ab")},
        {"group outside a grouped block", makeRelease(1, 0, 0), QStringLiteral("{{#feature-group}}F{{/feature-group}}x"),
         QStringLiteral("x")},
    };
    for (const Case &c : cases) {
        const AttributedString out =
            RichTextFilling::fillReleaseRTFD(*c.release, {}, plain(c.templ), QStringLiteral("en"), *f.changelog);
        EXPECT_EQ(out.text(), c.expected) << c.name;
    }

    // The date is the calendar day in the user's time zone.
    ReleasePtr late = makeRelease(1, 0, 0);
    // Stored as UTC, a local time just after midnight can fall on the previous UTC day; the
    // expected value shows the filling turns it back into the local day.
    const QDateTime local(QDate(2024, 3, 2), QTime(0, 30));
    late->setReleaseDate(local.toUTC());
    EXPECT_EQ(RichTextFilling::fillReleaseRTFD(*late, {}, plain(QStringLiteral("{{releasedate}}")),
                                               QStringLiteral("en"), *f.changelog)
                  .text(),
              QStringLiteral("2024-03-02"));
}

// "12" covers offsets 0 and 1 and takes the big style; offset 2 is the unstyled space; the
// ten-character date spans 3 to 12 and is blue, from the blue first brace of its tag.
TEST(RichTextFillingTest, ReleaseValuesTakeTheStyleOfTheirTags)
{
    Fixture f;
    TextAttributes big;
    big.bold = true;
    big.fontSize = 20;
    TextAttributes blue;
    blue.foregroundColor = QColor(Qt::blue);
    const AttributedString section = make({{QStringLiteral("{{version_major}}"), big},
                                           {QStringLiteral(" ")},
                                           {QStringLiteral("{"), blue},
                                           {QStringLiteral("{releasedate}}")}});
    const AttributedString out = RichTextFilling::fillReleaseRTFD(*makeRelease(12, 0, 0), {}, section,
                                                                  QStringLiteral("en"), *f.changelog);
    EXPECT_EQ(out.text(), QStringLiteral("12 2024-05-01"));
    EXPECT_EQ(out.attributesAt(1), big);
    EXPECT_EQ(out.attributesAt(2), TextAttributes{});
    EXPECT_EQ(out.attributesAt(3), blue);
    EXPECT_EQ(out.attributesAt(12), blue);
}

// Only the visible, untrashed change "one" is listed. The {{content}} outside the changes section
// takes the release description: the default text for en, the translation for de, and empty for
// fr, whose translation is empty.
TEST(RichTextFillingTest, ReleaseDescriptionGoesToTheReleaseLevelContent)
{
    Fixture f;
    ReleasePtr release = makeRelease(1, 0, 0);
    release->appendChange(makeChange(TypeEnum::Fixed, QStringLiteral("one")));
    ChangePtr hidden = makeChange(TypeEnum::Fixed, QStringLiteral("hidden"));
    hidden->setVisible(false);
    ChangePtr trashed = makeChange(TypeEnum::Fixed, QStringLiteral("trashed"));
    trashed->setTrash(true);
    release->appendChange(hidden);
    release->appendChange(trashed);
    release->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Beschreibung")),
                              Localization::create(QStringLiteral("fr"), QString())});
    const AttributedString section = plain(QStringLiteral("[{{#changes}}<{{content}}>{{/changes}}] {{content}}"));
    const AttributedString item = plain(QStringLiteral("<{{content}}>"));
    struct Case { QString lang; QString expected; };
    const Case cases[] = {
        {QStringLiteral("en"), QStringLiteral("[<one>] Description 1.0")},
        {QStringLiteral("de"), QStringLiteral("[<one>] Beschreibung")},
        {QStringLiteral("fr"), QStringLiteral("[<one>] ")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RichTextFilling::fillReleaseRTFD(*release, item, section, c.lang, *f.changelog).text(), c.expected)
            << c.lang.toStdString();

    // Inserted text is never taken for a tag, wherever the template text
    // around it is.
    release->setContent(QStringLiteral("uses {{version_major}} literally"));
    // A release description that holds tag text is inserted as it stands, whether the template
    // text before it is empty, a lone bracket, or brackets on both sides.
    const std::pair<QString, QString> inserted[] = {
        {QStringLiteral("{{content}}|{{version_major}}"), QStringLiteral("uses {{version_major}} literally|1")},
        {QStringLiteral("[{{content}}|{{version_major}}"), QStringLiteral("[uses {{version_major}} literally|1")},
        {QStringLiteral("[{{content}}]"), QStringLiteral("[uses {{version_major}} literally]")},
    };
    for (const auto &[templ, expected] : inserted)
        EXPECT_EQ(RichTextFilling::fillReleaseRTFD(*release, {}, plain(templ), QStringLiteral("en"), *f.changelog).text(),
                  expected)
            << templ.toStdString();
}

// The category's translation exists for de, yet {{category}} gives the stored name "UI" while
// {{content}} takes the change's de translation.
TEST(RichTextFillingTest, ChangeEntries)
{
    Fixture f;
    CategoryPtr category = Category::create(QStringLiteral("UI"),
                                            {Localization::create(QStringLiteral("de"), QStringLiteral("Oberfläche"))});
    ChangePtr change = makeChange(TypeEnum::Fixed, QStringLiteral("Crash fixed"));
    change->setCategory(category);
    change->setTags({Tag::create(QStringLiteral("Mac")), Tag::create(QStringLiteral("Linux"))});
    change->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Absturz behoben"))});

    const auto list = RichTextFilling::EntryKind::List;
    const auto grouped = RichTextFilling::EntryKind::Grouped;
    struct Case { const char *name; QString templ; RichTextFilling::EntryKind kind; QString lang; QString expected; };
    // A grouped entry fills {{type}} but gives {{emoji}} nothing. A tags section with no {{tag}}
    // inside yields nothing even though the change has two tags. A lone tags marker and a {{tag}}
    // outside any section both leave nothing.
    const Case cases[] = {
        {"all tags", QStringLiteral("{{emoji}} {{type}}: {{content}} ({{category}}) {{#tags}}[{{tag}}] {{/tags}}"), list,
         QStringLiteral("en"), QStringLiteral("🐞 Fixed: Crash fixed (UI) [Mac] [Linux] ")},
        {"translated text, stored category", QStringLiteral("{{content}} {{category}}"), list, QStringLiteral("de"),
         QStringLiteral("Absturz behoben UI")},
        {"grouped entry uses the language being filled", QStringLiteral("{{content}}"), grouped,
         QStringLiteral("de"), QStringLiteral("Absturz behoben")},
        {"grouped entry type", QStringLiteral("{{type}}{{emoji}}"), grouped, QStringLiteral("en"),
         QStringLiteral("Fixed")},
        {"tags without tag tag", QStringLiteral("a{{#tags}}x{{/tags}}b"), list, QStringLiteral("en"),
         QStringLiteral("ab")},
        {"content twice", QStringLiteral("{{content}}/{{content}}"), list, QStringLiteral("en"),
         QStringLiteral("Crash fixed/Crash fixed")},
        {"lone tags marker", QStringLiteral("{{#tags}}{{tag}}"), list, QStringLiteral("en"), QStringLiteral("")},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(RichTextFilling::fillChangeEntryRTFD(plain(c.templ), *change, c.kind, c.lang, *f.changelog).text(),
                  c.expected)
            << c.name;
    }

    // A change with no category fills {{category}} as empty.
    ChangePtr bare = makeChange(TypeEnum::Feature, QStringLiteral("x"));
    EXPECT_EQ(RichTextFilling::fillChangeEntryRTFD(plain(QStringLiteral("{{content}}({{category}})")), *bare, list,
                                                   QStringLiteral("en"), *f.changelog)
                  .text(),
              QStringLiteral("x()"));
}

// The bullet keeps its own style. Emoji and content come from unstyled tags and stay unstyled. The
// category takes the bold red style of its tag, and each tag value takes the italic of {{tag}}, so
// both "A" and "B" are italic.
TEST(RichTextFillingTest, EntryStylesCarryOverOnlyToCategoryAndTags)
{
    Fixture f;
    ChangePtr change = makeChange(TypeEnum::Feature, QStringLiteral("New"));
    change->setCategory(Category::create(QStringLiteral("Core")));
    change->setTags({Tag::create(QStringLiteral("A")), Tag::create(QStringLiteral("B"))});
    TextAttributes bullet;
    bullet.bold = true;
    bullet.fontSize = 14;
    const AttributedString templ = make({{QStringLiteral("•"), bullet},
                                         {QStringLiteral("{{emoji}} {{content}} (")},
                                         {QStringLiteral("{{category}}"), boldRed18()},
                                         {QStringLiteral(") {{#tags}}")},
                                         {QStringLiteral("{{tag}}"), italic()},
                                         {QStringLiteral(" {{/tags}}")}});
    const AttributedString out = RichTextFilling::fillChangeEntryRTFD(templ, *change, RichTextFilling::EntryKind::List,
                                                                      QStringLiteral("en"), *f.changelog);
    EXPECT_EQ(out.text(), QStringLiteral("•✨ New (Core) A B "));
    EXPECT_EQ(out.attributesAt(0), bullet);
    EXPECT_EQ(out.attributesAt(out.text().indexOf(QStringLiteral("New"))), TextAttributes{});
    EXPECT_EQ(out.attributesAt(out.text().indexOf(QStringLiteral("Core"))), boldRed18());
    EXPECT_EQ(out.attributesAt(out.text().indexOf(QStringLiteral("A "))), italic());
    EXPECT_EQ(out.attributesAt(out.text().indexOf(QStringLiteral("B "))), italic());
}

TEST(RichTextFillingTest, GroupedChanges)
{
    Fixture f;
    // One group per type: {{type}} inside a group fills with the type's name, and each type's list
    // section repeats per change of that type.
    const QString block = QStringLiteral(
        "{{#changesgrouped}}{{#fixed-group}}Fixes {{type}}\n{{#fixed}}- {{content}}\n{{/fixed}}{{/fixed-group}}\n"
        "{{#perf-group}}Perf\n{{#perf}}* {{content}}\n{{/perf}}{{/perf-group}}\nend{{/changesgrouped}}");
    struct Case { const char *name; QList<ChangePtr> changes; QString expected; };
    ChangePtr hiddenFix = makeChange(TypeEnum::Fixed, QStringLiteral("hidden"));
    hiddenFix->setVisible(false);
    // When a group goes, the character right after its closing marker goes with it. In "two fixes"
    // the perf group and its following newline leave "\n\nend" after the list, not three newlines;
    // with no visible changes both groups and their newlines go, leaving "end".
    const Case cases[] = {
        {"two fixes", {makeChange(TypeEnum::Fixed, QStringLiteral("a")), makeChange(TypeEnum::Fixed, QStringLiteral("b"))},
         QStringLiteral("Fixes Fixed\n- a\n- b\n\nend")},
        {"no changes", {}, QStringLiteral("end")},
        {"only a hidden fix", {hiddenFix}, QStringLiteral("end")},
        {"perf by key", {makeChange(TypeEnum::Perf, QStringLiteral("fast"))}, QStringLiteral("Perf\n* fast\n\nend")},
    };
    for (const Case &c : cases) {
        ReleasePtr release = makeRelease(1, 0, 0);
        for (const ChangePtr &change : c.changes)
            release->appendChange(change);
        EXPECT_EQ(RichTextFilling::fillReleaseRTFD(*release, {}, plain(block), QStringLiteral("en"), *f.changelog).text(),
                  c.expected)
            << c.name;
    }

    // Without a grouped block the type sections are not lists: they go.
    ReleasePtr release = makeRelease(1, 0, 0);
    release->appendChange(makeChange(TypeEnum::Fixed, QStringLiteral("a")));
    // Called on its own for a single type, with no grouped block around the text, the type's
    // section comes back exactly as it was given.
    EXPECT_EQ(RichTextFilling::fillGroupedChangesRTFD(plain(QStringLiteral("{{#fixed}}x{{/fixed}}")), TypeEnum::Fixed,
                                                      *release, QStringLiteral("en"), *f.changelog)
                  .text(),
              QStringLiteral("{{#fixed}}x{{/fixed}}"));
    // A group closing at the very end of the text does not fail.
    EXPECT_EQ(RichTextFilling::fillReleaseRTFD(
                  *release, {}, plain(QStringLiteral("{{#changesgrouped}}{{/changesgrouped}}{{#perf-group}}P{{/perf-group}}")),
                  QStringLiteral("en"), *f.changelog)
                  .text(),
              QString());
}

TEST(RichTextFillingTest, BuiltInTemplatesFillFromASmallDocument)
{
    Fixture f;
    ReleasePtr release = makeRelease(1, 2, 1);
    ChangePtr change = makeChange(TypeEnum::Feature, QStringLiteral("Dark mode"));
    change->setCategory(Category::create(QStringLiteral("UI")));
    change->setTags({Tag::create(QStringLiteral("User"))});
    release->appendChange(change);
    release->appendChange(makeChange(TypeEnum::Fixed, QStringLiteral("Crash on start")));
    QList<ReleasePtr> releases = f.changelog->releases();
    releases.append(release);
    f.changelog->setReleases(releases);

    // Both built-in templates must leave no tag text, must contain every value of this small
    // document (the patch shows, since it is 1), and must open with the title style.
    for (const QString &name : {QStringLiteral("rftdTemplate_2"), QStringLiteral("rftdTemplate")}) {
        const std::optional<AttributedString> templ = loadBuiltInRichText(name);
        ASSERT_TRUE(templ.has_value()) << name.toStdString();
        const AttributedString out = TemplateBuilder::fillTemplateRTFD(*templ, QStringLiteral("en"), *f.changelog, 25);
        const QString text = out.text();
        EXPECT_FALSE(text.contains(QStringLiteral("{{"))) << name.toStdString() << "\n" << text.toStdString();
        for (const QString &expected : {QStringLiteral("Quill"), QStringLiteral("History"), QStringLiteral("All changes"),
                                        QStringLiteral("Coming soon"), QStringLiteral("Next thing"),
                                        QStringLiteral("Version 1.2.1"), QStringLiteral("2024-05-01"),
                                        QStringLiteral("Dark mode"), QStringLiteral("Crash on start"),
                                        QStringLiteral("UI"), QStringLiteral("User")})
            EXPECT_TRUE(text.contains(expected)) << name.toStdString() << ": " << expected.toStdString();
        // The product name keeps the template's title style.
        const TextAttributes title = out.attributesAt(0);
        EXPECT_EQ(title.bold, true);
        EXPECT_EQ(title.fontSize, 26);
    }
    // The template without a suffix is the grouped one, as its type headings checked below show.
    const AttributedString grouped = TemplateBuilder::fillTemplateRTFD(*loadBuiltInRichText(QStringLiteral("rftdTemplate")),
                                                                       QStringLiteral("en"), *f.changelog, 25);
    // Published as a package, the filled text reads back the same.
    QTemporaryDir folder;
    const QString package = folder.filePath(QStringLiteral("Changelog.rtfd"));
    ASSERT_TRUE(RtfdPackage::write(grouped, package));
    const std::optional<AttributedString> read = RtfdPackage::read(package);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->text(), grouped.text());
    // Character styling is kept run by run; a paragraph takes the paragraph
    // style of its first character (inserted values have none of their own).
    TextAttributes paragraph;
    // The paragraph style is taken afresh at the start and after each newline, and every character
    // of that paragraph is expected to read back with it.
    for (qsizetype i = 0; i < grouped.length(); ++i) {
        if (i == 0 || grouped.text().at(i - 1) == u'\n')
            paragraph = grouped.attributesAt(i).paragraphAttributes();
        EXPECT_EQ(read->attributesAt(i).characterAttributes(), grouped.attributesAt(i).characterAttributes()) << i;
        EXPECT_EQ(read->attributesAt(i).paragraphAttributes(), paragraph) << i;
    }

    // Only types with changes get a heading, so the document's Feature and Fixed changes show and
    // a type with no change does not.
    EXPECT_TRUE(grouped.text().contains(QStringLiteral("✨ Feature")));
    EXPECT_TRUE(grouped.text().contains(QStringLiteral("🐞 Fixed")));
    EXPECT_FALSE(grouped.text().contains(QStringLiteral("Breaking")));
}

// A long list of releases is filled in parts side by side; the text and its
// styles are those of filling the releases one after the other.
TEST(RichTextFillingTest, ALongListOfReleasesFillsAsOneReleaseAfterTheOther)
{
    Fixture f;
    // Together with the fixture's unreleased release this makes 1002 releases. Only the 1001
    // numbered ones fill the releases section, which gives the 1001 list lines checked below.
    f.addReleases(1001);
    const AttributedString section = make({{QStringLiteral("{{version_minor}} "), italic()},
                                           {QStringLiteral("{{content}}\n{{#changes}}- ")},
                                           {QStringLiteral("{{content}}"), boldRed18()},
                                           {QStringLiteral("\n{{/changes}}")}});
    const AttributedString templ = make({{QStringLiteral("{{appName}}\n"), boldRed18()},
                                         {QStringLiteral("{{#releases}}")},
                                         {QStringLiteral("{{version_minor}} "), italic()},
                                         {QStringLiteral("{{content}}\n{{#changes}}- ")},
                                         {QStringLiteral("{{content}}"), boldRed18()},
                                         {QStringLiteral("\n{{/changes}}{{/releases}}")},
                                         {QStringLiteral("The end"), italic()}});
    const AttributedString changeTemplate = make({{QStringLiteral("- ")}, {QStringLiteral("{{content}}"), boldRed18()},
                                                 {QStringLiteral("\n")}});

    // The expected text is built by filling each shown release with the same section and change
    // template and appending the results between the header and the trailer.
    AttributedString expected = make({{QStringLiteral("Quill\n"), boldRed18()}});
    for (const ReleasePtr &r : TemplateBuilder::shownReleases(*f.changelog, 99999))
        expected.append(RichTextFilling::fillReleaseRTFD(*r, changeTemplate, section, QStringLiteral("en"), *f.changelog));
    expected.append(make({{QStringLiteral("The end"), italic()}}));

    const AttributedString filled = TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *f.changelog, 99999);
    EXPECT_EQ(filled.text().count(QStringLiteral("- Fix ")), 1001);
    EXPECT_EQ(filled.text(), expected.text());
    // Compares attributes as well as text, so each part filled side by side must keep its runs in
    // place.
    EXPECT_TRUE(filled == expected);
}

// Releases filled side by side count against one budget: a long list whose
// text grows far past it is refused early, as it is one release at a time,
// and never made whole.
TEST(RichTextFillingTest, ALongListOfReleasesPastTheBudgetIsRefusedEarly)
{
    Fixture f;
    // 4000 releases, each with 2000 characters of content, filled through 100 content tags, would
    // give 800 million UTF-16 characters, the 1.6 GB the test speaks of.
    f.addReleases(4000);
    for (const ReleasePtr &release : f.changelog->releases())
        release->setContent(QString(2000, u'x'));
    QString section;
    for (int i = 0; i < 100; ++i)
        section += QStringLiteral("{{content}}");
    const AttributedString templ = plain(QStringLiteral("{{#releases}}") + section + QStringLiteral("{{/releases}}"));
    // Measures the peak before the fill, so the check below bounds only what this fill adds.
    const qint64 before = test::peakMemory();
    EXPECT_EQ(TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *f.changelog, 99999).text(),
              TemplateBuilder::richTextTooLargeText());
    // The whole text would take 1.6 GB.
    EXPECT_LT(test::peakMemory() - before, qint64(1) << 30);
    // Fewer releases fit: they are filled whole.
    EXPECT_EQ(TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *f.changelog, 40).length(),
              40 * 100 * 2000);
}
