// Reading archives whose objects lack keys: every class falls back to the
// defaults of its archive table, which are not always the initial values.

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Localization.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/TallyquillDocument.h"
#include "model/Template.h"
#include "model/Version.h"

#include "archive/KeyedArchive.h"

#include <gtest/gtest.h>

using namespace tq;
using archive::KeyedDecoder;
using archive::KeyedEncoder;

namespace {

template<class T>
void registerBare(archive::ArchiveClassRegistry &registry, const char *name,
                  std::function<void(const T &, KeyedEncoder &)> encode = [](const T &, KeyedEncoder &) {})
{
    registry.registerClass<T>({QLatin1String(name), QStringLiteral("NSObject")}, std::move(encode),
                              [](KeyedDecoder &) { return std::shared_ptr<T>(); });
}

// Writes only the keys that lead to the nested objects; all others are left
// out.
QByteArray bareArchive(const ChangelogPtr &changelog, bool withConfigKeys)
{
    archive::ArchiveClassRegistry registry;
    registerBare<Changelog>(registry, "Tallyquill.Changelog", [](const Changelog &c, KeyedEncoder &e) {
        e.encodeObject("config", c.config());
        e.encodeArray("releases", c.releases());
        e.encodeDictionary("templates", c.templates());
    });
    if (withConfigKeys) {
        registerBare<Config>(registry, "Tallyquill.Config", [](const Config &c, KeyedEncoder &e) {
            e.encodeArray("titleTranslations", c.titleTranslations());
            e.encodeDictionary("languages", c.languages());
            e.encodeArray("targets", c.targets());
            e.encodeArray("tagList", c.tagList());
            e.encodeArray("categoryList", c.categoryList());
        });
    } else {
        registerBare<Config>(registry, "Tallyquill.Config");
    }
    registerBare<Release>(registry, "Tallyquill.Release", [](const Release &r, KeyedEncoder &e) {
        e.encodeArray("changes", r.changes());
        if (r.content() == QStringLiteral("with version"))
            e.encodeObject("version", r.version());
    });
    registerBare<Change>(registry, "Tallyquill.Change", [](const Change &c, KeyedEncoder &e) {
        if (c.content() == QStringLiteral("typed"))
            e.encodeInteger("type", c.type().rawValue());
    });
    registerBare<Version>(registry, "Tallyquill.Version");
    registerBare<Template>(registry, "Tallyquill.Template", [](const Template &t, KeyedEncoder &e) {
        if (t.title() == QStringLiteral("typed"))
            e.encodeString("type", t.type());
    });
    registerBare<Localization>(registry, "Tallyquill.Localization");
    registerBare<LanguageInfo>(registry, "Tallyquill.LanguageInfo");
    registerBare<Tag>(registry, "Tallyquill.Tag");
    registerBare<Category>(registry, "Tallyquill.Category");
    registerBare<PublishTarget>(registry, "Tallyquill.PublishTarget");
    const auto data = archive::KeyedArchiver(registry).archive(changelog);
    EXPECT_TRUE(data) << qPrintable(data ? QString() : data.error().localizedDescription());
    return data ? data.value() : QByteArray();
}

ChangelogPtr read(const QByteArray &data)
{
    const auto document = TallyquillDocument::fromData(data);
    EXPECT_TRUE(document);
    return document ? document->changelog() : nullptr;
}

} // namespace

TEST(ArchiveDefaults, MissingKeysOfEveryClass)
{
    auto source = Changelog::create();
    const auto config = source->config();
    auto typedChange = Change::create(TypeEnum::Docs, QStringLiteral("typed"));
    auto outOfRange = Change::create(TypeEnum::Docs, QStringLiteral("typed"));
    auto plainChange = Change::create(TypeEnum::Docs, QStringLiteral("untyped"));
    auto withoutVersion = Release::create();
    withoutVersion->setChanges({plainChange, typedChange});
    auto withVersion = Release::create();
    withVersion->setContent(QStringLiteral("with version"));
    withVersion->setVersion(Version::create(3, 2, 1, true, 7, QStringLiteral("alias")));
    source->setReleases({withoutVersion, withVersion});
    auto typedTemplate = Template::create(Template::kHTML, QStringLiteral("html"), QStringLiteral("typed"), {}, {});
    auto untypedTemplate = Template::create(Template::kHTML, QStringLiteral("html"), QStringLiteral("x"), {}, {});
    source->setTemplates({{QStringLiteral("a"), typedTemplate}, {QStringLiteral("b"), untypedTemplate}});
    config->setTitleTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("x"))});
    config->setLanguages({{QStringLiteral("de"), std::make_shared<LanguageInfo>(QStringLiteral("de"),
                                                                                 QStringLiteral("German"), true)}});
    config->setTargets({std::make_shared<PublishTarget>()});
    config->setTagList({Tag::create(QStringLiteral("t"))});
    config->setCategoryList({Category::create(QStringLiteral("c"))});

    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const auto changelog = read(bareArchive(source, true));
    ASSERT_TRUE(changelog);
    const auto rc = changelog->config();
    ASSERT_EQ(changelog->releases().size(), 2);
    const auto r0 = changelog->releases()[0];
    const auto r1 = changelog->releases()[1];
    ASSERT_EQ(r0->changes().size(), 2);
    const auto c0 = r0->changes()[0];
    const auto c1 = r0->changes()[1];
    const auto t0 = changelog->templates().value(QStringLiteral("a"));
    const auto t1 = changelog->templates().value(QStringLiteral("b"));
    ASSERT_TRUE(t0 && t1);
    ASSERT_EQ(rc->titleTranslations().size(), 1);
    ASSERT_EQ(rc->languages().size(), 1);
    ASSERT_EQ(rc->targets().size(), 1);
    ASSERT_EQ(rc->tagList().size(), 1);
    ASSERT_EQ(rc->categoryList().size(), 1);
    const auto loc = rc->titleTranslations()[0];
    const auto lang = rc->languages().first();
    const auto target = rc->targets()[0];

    struct Row {
        const char *what;
        QVariant actual;
        QVariant expected;
    };
    const Row rows[] = {
        {"Changelog id is new", changelog->id() != source->id(), true},
        {"Config appName", rc->appName(), QStringLiteral("MyApp")},
        {"Config changelogTitle", rc->changelogTitle(), QStringLiteral("Changelog")},
        {"Config changelogSubtitle", rc->changelogSubtitle(), QStringLiteral("Changelog")},
        {"Config defaultLangLocale", rc->defaultLangLocale(), QStringLiteral("en")},
        {"Config bookmarkData", rc->bookmarkData(), QByteArray()},
        {"Config publishMaxNumberReleases", rc->publishMaxNumberReleases(), 0},
        {"Config subtitleTranslations", rc->subtitleTranslations().size(), 0},
        {"Release content", r0->content(), QString()},
        {"Release trash", r0->trash(), false},
        {"Release visible", r0->visible(), false},
        {"Release unpublished", r0->unpublished(), false},
        {"Release unreleased", r0->unreleased(), false},
        {"Release translations", r0->translations().size(), 0},
        {"Release version", r0->versionString(), QStringLiteral("0.1")},
        {"Release version beta", r0->version()->beta(), 0},
        {"Release date is now", r0->releaseDate() >= before, true},
        {"Release head (first)", r0->isHeadOfReleases(), false},
        {"Release head (last)", r1->isHeadOfReleases(), true},
        {"Version major", r1->version()->major(), 0},
        {"Version beta", r1->version()->beta(), 0},
        {"Version betaVersion", r1->version()->betaVersion(), false},
        {"Version alias", r1->version()->alias(), QString()},
        {"Change type missing", c0->type().rawValue(), int(TypeEnum::Breaking)},
        {"Change type stored", c1->type().rawValue(), int(TypeEnum::Docs)},
        {"Change visible", c0->visible(), false},
        {"Change content", c0->content(), QString()},
        {"Change commit", c0->commit(), QString()},
        {"Change trash", c0->trash(), false},
        {"Change tags", c0->tags().size(), 0},
        {"Change category", c0->category() == nullptr, true},
        {"Change selected", c0->selected(), true},
        {"Template title from type", t0->title(), QStringLiteral("HTML")},
        {"Template title without type", t1->title(), QString()},
        {"Template type", t1->type(), QString()},
        {"Template fileType", t1->fileType(), QString()},
        {"Template content", t1->content(), QString()},
        {"Template contentRTFD", t1->contentRTFD().isEmpty(), true},
        {"Template trash", t1->trash(), false},
        {"Template id is new", t1->id() != untypedTemplate->id(), true},
        {"Localization locale", loc->locale(), QStringLiteral("en")},
        {"Localization translation", loc->translation(), QString()},
        {"Localization trash", loc->trash(), false},
        {"LanguageInfo locale", lang->locale(), QStringLiteral("en")},
        {"LanguageInfo language", lang->language(), QString()},
        {"LanguageInfo translate", lang->translate(), false},
        {"Tag title", rc->tagList()[0]->title(), QString()},
        {"Tag trash", rc->tagList()[0]->trash(), false},
        {"Category title", rc->categoryList()[0]->title(), QString()},
        {"Category trash", rc->categoryList()[0]->trash(), false},
        {"Category translations", rc->categoryList()[0]->translations().size(), 0},
        {"PublishTarget trash", target->trash(), false},
        {"PublishTarget publish", target->publish(), false},
        {"PublishTarget type", target->type(), QString()},
        {"PublishTarget language", target->language(), QStringLiteral("en")},
        {"PublishTarget fileName", target->fileName(), QStringLiteral("changelog")},
        {"PublishTarget destinationURL", target->destinationURL().value_or(QUrl()), QUrl(QStringLiteral("UNDEFINED"))},
        {"PublishTarget templateID is new", target->templateID() != source->config()->targets()[0]->templateID(), true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.actual, row.expected) << row.what;
    Q_UNUSED(outOfRange)
}

TEST(ArchiveDefaults, ConfigWithoutKeysAndChangelogWithOnlyConfig)
{
    auto source = Changelog::create();
    source->config()->setTagList({Tag::create(QStringLiteral("t"))});
    const auto changelog = read(bareArchive(source, false));
    ASSERT_TRUE(changelog);
    const auto rc = changelog->config();
    // Not the default language table: adding a translation then marks nothing.
    EXPECT_TRUE(rc->languages().isEmpty());
    EXPECT_TRUE(rc->tagList().isEmpty());
    EXPECT_TRUE(rc->targets().isEmpty());
    EXPECT_TRUE(rc->titleTranslations().isEmpty());
    EXPECT_TRUE(changelog->releases().isEmpty());
    EXPECT_TRUE(changelog->templates().isEmpty());
    rc->addTitleTranslation(QStringLiteral("de"));
    EXPECT_EQ(rc->titleTranslations().size(), 1);
}

TEST(ArchiveDefaults, ChangeTypesOutsideTheTableReadAsFeature)
{
    for (qint64 stored : {qint64(12), qint64(-1)}) {
        archive::ArchiveClassRegistry registry;
        registerBare<Changelog>(registry, "Tallyquill.Changelog", [](const Changelog &c, KeyedEncoder &e) {
            e.encodeArray("releases", c.releases());
        });
        registerBare<Release>(registry, "Tallyquill.Release",
                              [](const Release &r, KeyedEncoder &e) { e.encodeArray("changes", r.changes()); });
        registerBare<Change>(registry, "Tallyquill.Change",
                             [stored](const Change &, KeyedEncoder &e) { e.encodeInteger("type", stored); });
        auto source = Changelog::create();
        auto release = Release::create();
        release->setChanges({Change::create(TypeEnum::Docs, QString())});
        source->setReleases({release});
        const auto data = archive::KeyedArchiver(registry).archive(source);
        ASSERT_TRUE(data);
        const auto changelog = read(data.value());
        ASSERT_TRUE(changelog);
        EXPECT_EQ(changelog->releases()[0]->changes()[0]->type(), TypeEnum::Feature) << stored;
    }
}
