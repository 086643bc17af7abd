/*
 * Tests the in-memory changelog model: the state a new Changelog starts in, how addRelease orders
 * releases and moves the head mark, which setters send contentChanged and which send
 * viewStateChanged, identity-based checks of tag and category use, once-per-id tag adding on a
 * change, the lifetime of ChangeSignal subscriptions, and importing a commit as a change under its
 * category rules. Each test builds its own Changelog and vocabulary objects, so no state passes
 * between tests. LogCapture collects log lines so a test can check what was logged and under which
 * category and level.
 */
#include "model/BuiltInTemplates.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

using namespace tq;

namespace {
// Builds a release with version major.minor.0 and the given unreleased flag, passing false and 0
// for the last two Version::create arguments, so the ordering tests depend only on major and
// minor.
ReleasePtr releaseWithVersion(qint64 major, qint64 minor, bool unreleased = false)
{
    auto release = Release::create();
    release->setVersion(Version::create(major, minor, 0, false, 0));
    release->setUnreleased(unreleased);
    return release;
}
} // namespace

TEST(Changelog, InitialState)
{
    // The capture is created before the Changelog so the initialization debug line is caught.
    test::LogCapture logs;
    Changelog changelog;
    EXPECT_FALSE(changelog.id().isNull());
    EXPECT_TRUE(changelog.releases().isEmpty());
    EXPECT_TRUE(changelog.templates().isEmpty());
    // The plain preview and the rich preview start with the same placeholder text.
    EXPECT_EQ(changelog.previewContent(), QStringLiteral("Generate Content"));
    EXPECT_EQ(changelog.previewContentRTFD().text(), QStringLiteral("Generate Content"));
    // A new changelog already has a current release even though releases() is empty, so that
    // current release is in no list; ReleaseNotInTheDocumentOnlyLogs relies on this.
    ASSERT_TRUE(changelog.currentRelease());
    EXPECT_EQ(changelog.currentRichTextContext().lang, QStringLiteral("default"));
    // ASSERT rather than EXPECT because the rich text context must carry a template object, not
    // just a language name.
    ASSERT_TRUE(changelog.currentRichTextContext().textTemplate);
    EXPECT_TRUE(changelog.commitList().isEmpty());
    EXPECT_FALSE(changelog.showAddReleasePanel());
    EXPECT_EQ(changelog.config()->currentPanel(), Panel::Welcome);
    // The debug line names the app as MyApp and is logged under the Models category.
    EXPECT_TRUE(logs.contains(QStringLiteral("Models"), LogLevel::Debug, QStringLiteral("Initialized Changelog MyApp")));

    // The designated initialiser marks only the last release head.
    auto a = releaseWithVersion(1, 0);
    auto b = releaseWithVersion(2, 0);
    // a starts with its head mark cleared; after construction only b, the last entry of the list,
    // may carry the mark.
    a->setIsHeadOfReleases(false);
    // Uses the constructor that takes an id, a configuration, the releases and the templates, here
    // with an empty template list.
    Changelog read(QUuid::createUuid(), Config::create(), {a, b}, {});
    EXPECT_FALSE(a->isHeadOfReleases());
    EXPECT_TRUE(b->isHeadOfReleases());
}

TEST(Changelog, AddReleaseMakesTheOnlyHeadAndSortsTheOthers)
{
    Changelog changelog;
    int edits = 0;
    // Counts every contentChanged sent by the addRelease and setReleases calls below.
    QObject::connect(&changelog, &Changelog::contentChanged, [&edits] { ++edits; });

    auto first = releaseWithVersion(1, 0);
    // addRelease returns the number of releases after adding; a sole release becomes the head.
    EXPECT_EQ(changelog.addRelease(first), 1);
    EXPECT_TRUE(first->isHeadOfReleases());

    auto unreleased = releaseWithVersion(0, 1, true);
    // Places an unreleased 0.1 after 1.0 directly through setReleases, bypassing addRelease.
    changelog.setReleases({first, unreleased});
    auto next = releaseWithVersion(1, 1);
    // The earlier pair, 1.0 then 0.1, is already newest first, so it keeps its order; 1.1 is
    // appended as the third entry, takes the head mark and first loses it.
    EXPECT_EQ(changelog.addRelease(next), 3);
    EXPECT_EQ(changelog.releases(), (QList<ReleasePtr>{first, unreleased, next}));
    EXPECT_FALSE(first->isHeadOfReleases());
    EXPECT_TRUE(next->isHeadOfReleases());

    // The earlier releases are re-sorted newest first; the new one goes last.
    auto old = releaseWithVersion(0, 5);
    // Adding 0.5: the earlier three sort by version newest first into 1.1, 1.0, 0.1, and 0.5 is
    // appended after them even though it is older than all three.
    EXPECT_EQ(changelog.addRelease(old), 4);
    EXPECT_EQ(changelog.releases(), (QList<ReleasePtr>{next, first, unreleased, old}));
    // Only a lower bound is fixed: at least one contentChanged for each of the three calls that
    // changed the list.
    EXPECT_GE(edits, 3);
}

TEST(Changelog, SignalsOfOwnFields)
{
    Changelog changelog;
    int edits = 0;
    int viewState = 0;
    QObject::connect(&changelog, &Changelog::contentChanged, [&edits] { ++edits; });
    QObject::connect(&changelog, &Changelog::viewStateChanged, [&viewState] { ++viewState; });
    // Each of these three setters sends contentChanged once, even when the new value equals the
    // starting empty list.
    changelog.setReleases({});
    changelog.setTemplates({});
    changelog.setConfig(Config::create());
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(viewState, 0);
    // These four setters touch only view state: each sends viewStateChanged once and none sends
    // contentChanged.
    changelog.setCurrentRelease(Release::create());
    changelog.setCommitList({});
    changelog.setUpdatePreviews(true);
    changelog.setCurrentRichTextContext({});
    EXPECT_EQ(edits, 3);
    EXPECT_EQ(viewState, 4);
    // Preview results are plain fields.
    changelog.setPreviewContent(QStringLiteral("x"));
    changelog.setShowAddReleasePanel(true);
    // The sum staying at 3 + 4 = 7 shows the last two setters send neither signal.
    EXPECT_EQ(edits + viewState, 7);
}

TEST(Config, VocabularyUseIsByIdentity)
{
    Changelog changelog;
    auto tag = Tag::create(QStringLiteral("User"));
    // twin has the same title as tag but is a separate object.
    auto twin = Tag::create(QStringLiteral("User"));
    auto category = Category::create(QStringLiteral("UI"));
    auto trashedRelease = Release::create();
    // Both the release and its change are trashed, so the checks below show that trashed entries
    // still count as use.
    trashedRelease->setTrash(true);
    auto change = Change::create(TypeEnum::Fixed, QStringLiteral("x"), QString(), {}, {tag}, category);
    change->setTrash(true);
    trashedRelease->setChanges({change});
    changelog.setReleases({trashedRelease});
    // Only tags enter the configuration; the category never goes into categoryList.
    changelog.config()->setTagList({tag, twin});

    // Used only by a trashed change of a trashed release: still used.
    EXPECT_FALSE(Config::isTagUnused(changelog, tag));
    // twin is listed in the configuration but no change holds that object, so an equal title is
    // not use.
    EXPECT_TRUE(Config::isTagUnused(changelog, twin));
    EXPECT_FALSE(Config::isCategoryUnused(changelog, category));
    // A fresh category with the same title counts as unused, since use is judged by object, not by
    // title.
    EXPECT_TRUE(Config::isCategoryUnused(changelog, Category::create(QStringLiteral("UI"))));
    // Not listed in the configuration at all: only changes count.
    change->setCategory(nullptr);
    EXPECT_TRUE(Config::isCategoryUnused(changelog, category));
}

TEST(Change, AddTagOncePerId)
{
    auto tag = Tag::create(QStringLiteral("User"));
    // A different object sharing tag's id but with another title.
    auto sameId = std::make_shared<Tag>(tag->id(), false, QStringLiteral("Other"), LocalizationList{});
    auto change = Change::create(TypeEnum::Feature, QString());
    int sent = 0;
    auto connection = change->objectWillChange.connect([&sent] { ++sent; });
    change->addTag(tag);
    // Adding the same object again and then adding a different object with the same id are both
    // ignored; tags() keeps the first object.
    change->addTag(tag);
    change->addTag(sameId);
    EXPECT_EQ(change->tags(), QList<TagPtr>{tag});
    // isHoverTagList holds one false per tag, in step with tags().
    EXPECT_EQ(change->isHoverTagList(), QList<bool>{false});
    // objectWillChange is sent twice over the three addTag calls; this count is part of what the
    // test fixes, so a change in when addTag notifies breaks it.
    EXPECT_EQ(sent, 2);

    // create does not apply the once-per-id rule: both tag and sameId stay, each with its own
    // hover flag.
    auto made = Change::create(TypeEnum::Docs, QStringLiteral("t"), QStringLiteral("abc12345"), {}, {tag, sameId});
    EXPECT_EQ(made->isHoverTagList(), (QList<bool>{false, false}));
    // A created change starts visible and selected and not in the trash.
    EXPECT_TRUE(made->visible());
    EXPECT_TRUE(made->selected());
    EXPECT_FALSE(made->trash());
}

TEST(ChangeSignal, SubscriptionsEndWithTheirHandle)
{
    // Sent and counted before anything was ever connected.
    ChangeSignal quiet;
    // With nothing connected, send does nothing and the count stays zero.
    quiet.send();
    EXPECT_EQ(quiet.connectionCount(), 0);
    Subscription outlived;
    {
        ChangeSignal gone;
        // The handle outlives the signal it came from, which is destroyed at the end of the block.
        outlived = gone.connect([] {});
        EXPECT_TRUE(outlived.isConnected());
    }
    // The handle sees that its signal is gone, and reset on it afterwards is still allowed.
    EXPECT_FALSE(outlived.isConnected());
    outlived.reset();

    ChangeSignal signal;
    int calls = 0;
    Subscription a = signal.connect([&calls] { ++calls; });
    {
        Subscription b = signal.connect([&calls] { calls += 10; });
        // Both callbacks run: 1 + 10 = 11; leaving the block destroys b, which disconnects it, so
        // the next send adds only 1, for 12.
        signal.send();
    }
    signal.send();
    EXPECT_EQ(calls, 12);
    // A callback may drop its own connection while the signal is sent.
    Subscription self;
    self = signal.connect([&self, &calls] {
        calls += 100;
        // The reset runs inside the callback while the signal is being sent.
        self.reset();
    });
    signal.send();
    signal.send();
    // First send: a adds 1 and self adds 100, then self disconnects; second send: only a runs and
    // adds 1, for a total of 114.
    EXPECT_EQ(calls, 12 + 1 + 100 + 1);
    // Only a is still connected after self dropped its own connection.
    EXPECT_EQ(signal.connectionCount(), 1);
}

TEST(ResourceRichText, MissingResourceGivesTheNotice)
{
    // A name with no resource yields rich text holding this notice, not empty text.
    EXPECT_EQ(loadResourceRichText(QStringLiteral("noSuchTemplate")).text(),
              QStringLiteral("No rftdTemplate.rtfd file found"));
}

namespace {
// Stands in for the git import's commit record.
struct FakeCommit {
    // Accessors mirror the arguments importCommitAsChange takes; only use, word and linked vary
    // per case, while type, message and id are fixed.
    bool useCategory() const { return use; }
    QString commitCategory() const { return word; }
    CategoryPtr category() const { return linked; }
    void setCategory(const CategoryPtr &value) { linked = value; }
    TypeEnum commitType() const { return TypeEnum::Fixed; }
    // The leading space is kept as it is in the change's content.
    QString commitMessage() const { return QStringLiteral(" add export"); }
    QString commitID() const { return QStringLiteral("abcd1234"); }
    bool use = false;
    QString word;
    CategoryPtr linked;
};
} // namespace

TEST(ImportCommit, CategoryRules)
{
    struct Case {
        const char *name;
        bool use;
        const char *word;
        bool linked;           // the commit was linked to the existing "UI" category
        int categoriesAfter;   // the list held "UI" and "Docs"
        // nullptr means the change is expected to end with no category.
        const char *changeCategory; // title, or nullptr for none
    };
    // "ui" differs from the existing "UI" only in letter case and still creates a new category, so
    // title matching is case-sensitive; an empty word, or use switched off, keeps the commit's
    // linked category; with neither, the change gets no category.
    const Case cases[] = {
        {"create missing", true, "ui", false, 3, "ui"},
        {"reuse exact title", true, "UI", false, 2, "UI"},
        {"empty word keeps link", true, "", true, 2, "UI"},
        {"switch off keeps link", false, "ui", true, 2, "UI"},
        {"nothing", false, "", false, 2, nullptr},
    };
    // Each case gets a fresh changelog whose category list holds UI and Docs, and whose current
    // release is also in its release list.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Changelog changelog;
        auto ui = Category::create(QStringLiteral("UI"));
        changelog.config()->setCategoryList({ui, Category::create(QStringLiteral("Docs"))});
        auto release = Release::create();
        changelog.setReleases({release});
        // The current release must be one of the changelog's releases, otherwise the import only
        // logs, as the next test shows.
        changelog.setCurrentRelease(release);
        auto commit = std::make_shared<FakeCommit>();
        commit->use = c.use;
        commit->word = QLatin1String(c.word);
        commit->linked = c.linked ? ui : nullptr;

        // The result is an optional category: it is set on success even when the category inside
        // it is null, as in the "nothing" case.
        const auto category = changelog.importCommitAsChange(commit->useCategory(), commit->commitCategory(),
                                                             commit->category(), commit->commitType(),
                                                             commit->commitMessage(), commit->commitID());
        ASSERT_TRUE(category);
        EXPECT_EQ(changelog.config()->categoryList().size(), c.categoriesAfter);
        ASSERT_EQ(release->changes().size(), 1);
        const auto change = release->changes().first();
        EXPECT_EQ(change->type(), TypeEnum::Fixed);
        EXPECT_EQ(change->content(), QStringLiteral(" add export"));
        EXPECT_EQ(change->commit(), QStringLiteral("abcd1234"));
        // The returned category is the very object the new change now holds.
        EXPECT_EQ(change->category(), *category);
        if (c.changeCategory) {
            ASSERT_TRUE(change->category());
            EXPECT_EQ(change->category()->title(), QLatin1String(c.changeCategory));
            // The change refers to an entry of the configuration's list.
            EXPECT_TRUE(changelog.config()->categoryList().contains(change->category()));
        } else {
            EXPECT_EQ(change->category(), nullptr);
        }
    }
}

TEST(ImportCommit, ReleaseNotInTheDocumentOnlyLogs)
{
    test::LogCapture logs;
    Changelog changelog;
    // The one listed release is not the current release.
    changelog.setReleases({Release::create()});
    // currentRelease() is the changelog's own new release, in no list.
    const auto result = changelog.importCommitAsChange(true, QStringLiteral("ui"), nullptr, TypeEnum::Feature,
                                                       QStringLiteral("m"), QStringLiteral("abcd1234"));
    // No result: even with use on and the word "ui", no category is created, no change is added to
    // the current release, and exactly one Global error line is logged.
    EXPECT_FALSE(result);
    EXPECT_TRUE(changelog.config()->categoryList().isEmpty());
    EXPECT_TRUE(changelog.currentRelease()->changes().isEmpty());
    EXPECT_EQ(logs.texts(QStringLiteral("Global"), LogLevel::Error).size(), 1);
}
