/*
 * Tests how changes, releases, tags, categories, templates and the configuration add and read
 * per-language Localization records. It also checks how records are ordered by language display
 * name and the 152-entry language table a Config starts with. LocaleScope fixes the default
 * QLocale for one test, because display names and sort order depend on it. inUse reads whether the
 * configuration marks a language for translation.
 */
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Languages.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"

#include "LogCapture.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace tq;

namespace {

class LocaleScope
{
public:
    // Saves the current default before replacing it. The destructor restores it even when an
    // ASSERT leaves the test early, so later tests see the earlier locale.
    explicit LocaleScope(const QString &name) : m_previous(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// Lists the records' locale codes in list order, so expected orderings compare as plain string
// lists.
QStringList codes(const LocalizationList &list)
{
    QStringList result;
    for (const auto &record : list)
        result.append(record->locale());
    return result;
}

bool inUse(const Changelog &changelog, const QString &code)
{
    // The dereference assumes the language table holds an entry for the code.
    return changelog.config()->languages().value(code)->translate();
}

} // namespace

TEST(Translation, AddCopiesTheBaseTextOnceAndMarksTheLanguage)
{
    LocaleScope locale(QStringLiteral("en_US"));
    Changelog changelog;
    auto change = Change::create(TypeEnum::Fixed, QStringLiteral("Crash on start"));
    // The first add copies the change's current content into a new "de" record and marks "de" as
    // in use.
    change->addTranslation(QStringLiteral("de"), changelog);
    ASSERT_EQ(change->translations().size(), 1);
    EXPECT_EQ(change->translations().first()->translation(), QStringLiteral("Crash on start"));
    EXPECT_TRUE(inUse(changelog, QStringLiteral("de")));

    // Later edits of the base text do not reach the record; a second add of
    // the same code changes nothing.
    change->setContent(QStringLiteral("Other"));
    change->translations().first()->setTrash(true);
    changelog.config()->languages().value(QStringLiteral("de"))->setTranslate(false);
    // A "de" record already exists, even though it is trashed, so this add neither creates a
    // second record nor marks the cleared language again.
    change->addTranslation(QStringLiteral("de"), changelog);
    EXPECT_EQ(change->translations().size(), 1);
    EXPECT_FALSE(inUse(changelog, QStringLiteral("de")));
    // A trashed record still answers, an empty one answers empty.
    EXPECT_EQ(change->content(QStringLiteral("de")), QStringLiteral("Crash on start"));
    change->translations().first()->setTranslation(QString());
    EXPECT_EQ(change->content(QStringLiteral("de")), QString());
    EXPECT_EQ(change->content(QStringLiteral("fr")), QStringLiteral("Other"));
}

TEST(Translation, EveryOwnerFollowsTheRule)
{
    LocaleScope locale(QStringLiteral("en_US"));
    Changelog changelog;
    auto tag = Tag::create(QStringLiteral("User"));
    auto category = Category::create(QStringLiteral("UI"));
    auto release = Release::create();
    release->setContent(QStringLiteral("Notes"));

    // Each owner copies its own base text: the title for tags and categories, and the content for
    // releases.
    tag->addTranslation(QStringLiteral("fr"), changelog);
    category->addTranslation(QStringLiteral("it"), changelog);
    release->addTranslation(QStringLiteral("es"), changelog);
    EXPECT_EQ(tag->translations().first()->translation(), QStringLiteral("User"));
    EXPECT_EQ(category->title(QStringLiteral("it")), QStringLiteral("UI"));
    category->translations().first()->setTranslation(QStringLiteral("IU"));
    category->translations().first()->setTrash(true);
    // The trashed "it" record still supplies the title, and "de", which has no record, falls back
    // to "UI".
    EXPECT_EQ(category->title(QStringLiteral("it")), QStringLiteral("IU"));
    EXPECT_EQ(category->title(QStringLiteral("de")), QStringLiteral("UI"));
    EXPECT_EQ(release->content(QStringLiteral("es")), QStringLiteral("Notes"));
    for (const char *code : {"fr", "it", "es"})
        EXPECT_TRUE(inUse(changelog, QLatin1String(code))) << code;

    // A code that the language table lacks still gets its record.
    tag->addTranslation(QStringLiteral("xx"), changelog);
    // The unknown code "xx" gets a record, but the language table is not extended with it.
    EXPECT_EQ(tag->translations().size(), 2);
    EXPECT_FALSE(changelog.config()->languages().contains(QStringLiteral("xx")));
}

TEST(Translation, TemplatesCopyTheirKindsText)
{
    Changelog changelog;
    AttributedString styled(QStringLiteral("Title"));
    TextAttributes bold;
    bold.bold = true;
    styled.setAttributes(0, 2, bold);
    // The rich-text kind copies the attributed text and leaves the plain translation empty. The
    // HTML kind copies the plain text, placeholders included, and leaves the attributed text
    // empty.
    auto rich = Template::create(Template::kRichText, QStringLiteral("rtfd"), QStringLiteral("R"),
                                 QStringLiteral("ignored"), styled);
    auto html = Template::create(Template::kHTML, QStringLiteral("html"), QStringLiteral("H"),
                                 QStringLiteral("<p>{{appName}}</p>"), styled);
    // The kind is given as the literal "rich text", and its record receives the plain text, so it
    // is handled like a non-rich kind.
    auto lowerCase = Template::create(QStringLiteral("rich text"), QStringLiteral("rtfd"), QStringLiteral("L"),
                                      QStringLiteral("plain"), styled);
    for (const auto &templ : {rich, html, lowerCase})
        templ->addTranslation(QStringLiteral("de"), changelog);

    EXPECT_EQ(rich->translations().first()->translationRTFD(), styled);
    EXPECT_EQ(rich->translations().first()->translation(), QString());
    EXPECT_EQ(html->translations().first()->translation(), QStringLiteral("<p>{{appName}}</p>"));
    EXPECT_TRUE(html->translations().first()->translationRTFD().isEmpty());
    EXPECT_EQ(lowerCase->translations().first()->translation(), QStringLiteral("plain"));
}

TEST(Translation, OrderFollowsDisplayNamesOfTheUsersLocale)
{
    struct Case {
        const char *locale;
        QStringList order;
    };
    // English, French, German under English; Deutsch, Englisch, Französisch under German.
    const Case cases[] = {
        {"en_US", {QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")}},
        {"de_DE", {QStringLiteral("de"), QStringLiteral("en"), QStringLiteral("fr")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        LocaleScope locale(QLatin1String(c.locale));
        Changelog changelog;
        auto change = Change::create(TypeEnum::Feature, QStringLiteral("x"));
        // The two records are set directly, unsorted. Adding "fr" leaves the whole list ordered by
        // display name in the current locale, not just the new record inserted.
        change->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("")),
                                 Localization::create(QStringLiteral("en"), QStringLiteral(""))});
        change->addTranslation(QStringLiteral("fr"), changelog);
        EXPECT_EQ(codes(change->translations()), c.order);
    }
}

TEST(Translation, SortIsAStrictWeakOrderWithNamelessCodes)
{
    LocaleScope locale(QStringLiteral("en_US"));
    // Codes without a display name sort as the empty text: first, stably.
    LocalizationList list{Localization::create(QStringLiteral("fr"), QString()),
                          Localization::create(QStringLiteral("qqq"), QString()),
                          Localization::create(QStringLiteral("de"), QString()),
                          Localization::create(QStringLiteral("zzz"), QString())};
    // "qqq" and "zzz" have no display name, so they sort as empty text and keep their input order
    // ahead of French and German.
    EXPECT_EQ(codes(sortedByDisplayName(list)),
              (QStringList{QStringLiteral("qqq"), QStringLiteral("zzz"), QStringLiteral("fr"), QStringLiteral("de")}));
    EXPECT_FALSE(languageDisplayName(QStringLiteral("qqq")).has_value());
    // The optional locale argument chooses the language the name is written in.
    EXPECT_EQ(languageDisplayName(QStringLiteral("de"), QLocale(QStringLiteral("de_DE"))), QStringLiteral("Deutsch"));
}

TEST(Translation, ConfigTitleForwardsRecordChangesOnceSubscribed)
{
    test::LogCapture logs;
    auto config = Config::create();
    config->setTitleTranslations({});
    // A read configuration has no subscriptions.
    auto record = Localization::create(QStringLiteral("de"), QStringLiteral("Änderungen"));
    // A Config built from this constructor has no subscriptions yet, so editing its title record
    // sends no change signal and logs nothing.
    Config read(QStringLiteral("App"), QStringLiteral("Changelog"), {record}, QStringLiteral("Sub"), {}, {},
                QStringLiteral("en"), {}, {}, {}, {}, 0);
    int sent = 0;
    auto connection = read.objectWillChange.connect([&sent] { ++sent; });
    record->setTranslation(QStringLiteral("x"));
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(logs.texts().isEmpty());

    // Adding a title translation sends one signal and subscribes to every title record, so the
    // earlier "de" record now forwards its edits too.
    read.addTitleTranslation(QStringLiteral("fr"));
    EXPECT_EQ(sent, 1);
    record->setTranslation(QStringLiteral("y"));
    EXPECT_EQ(sent, 2);
    EXPECT_TRUE(logs.contains(QStringLiteral("Global"), LogLevel::Debug, QStringLiteral("↪️ localization setCancellables()")));

    // Adding again for the same code: nothing, no signal.
    read.addTitleTranslation(QStringLiteral("fr"));
    EXPECT_EQ(sent, 2);
    // A code missing from the (empty) language table is added, nothing marked.
    EXPECT_EQ(read.titleTranslations().size(), 2);

    // Subtitles are plain and never subscribed.
    read.addSubtitleTranslation(QStringLiteral("de"));
    EXPECT_EQ(sent, 2);
    read.subtitleTranslations().first()->setTranslation(QStringLiteral("z"));
    EXPECT_EQ(sent, 2);
    // The subtitle is read straight from the record that was edited.
    EXPECT_EQ(read.subtitle(QStringLiteral("de")), QStringLiteral("z"));

    // A record that outlives its configuration forwards nothing.
    auto survivor = Localization::create(QStringLiteral("it"), QStringLiteral("t"));
    {
        // The configuration is destroyed while the record lives on. The edit below must not reach
        // it; the test expects only that this runs without failing.
        Config shortLived;
        shortLived.setTitleTranslations({survivor});
    }
    survivor->setTranslation(QStringLiteral("still fine"));
}

TEST(Translation, ConfigTitleLookup)
{
    Config config;
    config.setTitleTranslations({Localization::create(QStringLiteral("de"), QString())});
    // An existing empty record yields an empty title, while a code with no record falls back to
    // "Changelog".
    EXPECT_EQ(config.title(QStringLiteral("de")), QString());
    EXPECT_EQ(config.title(QStringLiteral("fr")), QStringLiteral("Changelog"));
    config.addTitleTranslation(QStringLiteral("es"));
    // A default Config has the full language table, so the added code is marked in use, unlike the
    // constructed one above.
    EXPECT_TRUE(config.languages().value(QStringLiteral("es"))->translate());
}

TEST(Languages, TableOf152)
{
    const auto names = languageNamesByCode();
    EXPECT_EQ(names.size(), 152);
    EXPECT_EQ(languageTable().size(), 152);
    // Names are returned as the table stores them; "zh_TW" maps to a German text, and the bare
    // code "zh" is absent.
    EXPECT_EQ(names.value(QStringLiteral("mi")), QStringLiteral("Māori"));
    EXPECT_EQ(names.value(QStringLiteral("zh_TW")), QStringLiteral("Chinesisch (traditionell)"));
    EXPECT_FALSE(names.contains(QStringLiteral("zh")));
    // All three results are consistent with comparing UTF-16 code units: 'ā' after 'o', and
    // uppercase "Zulu" before lowercase "abc".
    EXPECT_TRUE(plainTextLess(QStringLiteral("Mongolian"), QStringLiteral("Māori")));
    EXPECT_TRUE(plainTextLess(QStringLiteral("Chinese (Simplified)"), QStringLiteral("Chinesisch (traditionell)")));
    EXPECT_TRUE(plainTextLess(QStringLiteral("Zulu"), QStringLiteral("abc")));

    Config config;
    EXPECT_EQ(config.languages().size(), 152);
    // Every default entry is keyed by its own locale code and starts unmarked.
    for (auto it = config.languages().begin(); it != config.languages().end(); ++it) {
        EXPECT_EQ(it.key(), it.value()->locale());
        EXPECT_FALSE(it.value()->translate());
    }
    Config other;
    // Each Config builds its own language records, so the same code carries different ids in two
    // configurations.
    EXPECT_NE(other.languages().value(QStringLiteral("de"))->id(), config.languages().value(QStringLiteral("de"))->id());
}
