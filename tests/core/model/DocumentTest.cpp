/*
 * Tests reading and writing a changelog document: a write followed by a read keeps every archived
 * field and the sharing of tags and categories between changes and the configuration; each way
 * reading can fail maps to an error kind, a dialog sentence and log lines; writing replaces files
 * without leaving extra files and refuses a save the reader could not open again; and new or
 * opened documents take their start panel, languages and build-number check from user defaults.
 * fullChangelog fills every archived field and roundTrip pushes it through fileContents and
 * fromData. The Document fixture removes the three user-defaults keys these tests set, before and
 * after each test, so no stored value leaks between tests.
 */
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/ChangelogSnapshot.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Localization.h"
#include "model/ModelArchive.h"
#include "model/NewDocument.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/TallyquillDocument.h"
#include "model/Template.h"
#include "model/Version.h"
#include "platform/AppIdentity.h"
#include "platform/UserDefaults.h"

#include "archive/KeyedArchive.h"

#include "ArchiveLimitCases.h"
#include "LogCapture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <unistd.h>

using namespace tq;

namespace {

// Log category under which the document's info and error lines are checked.
const QString kGlobal = QStringLiteral("Global");

class Document : public ::testing::Test
{
protected:
    // Removing the keys makes every test start from absent values, so defaults such as the "en"
    // language and the Welcome panel apply unless a test stores something.
    void SetUp() override
    {
        auto &d = UserDefaults::standard();
        for (const QString &key : {UserDefaults::kLastUsedPanel, UserDefaults::kLastUsedAppBuild,
                                   UserDefaults::kDefaultLangLocale})
            d.remove(key);
    }
    // Running the same removal afterwards keeps values set by one test out of the standard store
    // seen by later tests.
    void TearDown() override { SetUp(); }
};

// Bold Helvetica at 14 points, set on the rich template and checked after reading through
// attributesAt(0).bold.
TextAttributes boldAttributes()
{
    TextAttributes bold;
    bold.bold = true;
    bold.fontFamily = QStringLiteral("Helvetica");
    bold.fontSize = 14;
    bold.italic = false;
    return bold;
}

// A document with a value in every archived field.
ChangelogPtr fullChangelog()
{
    // Starts from newDefaultChangelog so the default tag, category, release and templates exist;
    // the code below relies on tagList().first(), categoryList().first() and the "HTML" and "Rich
    // Text" templates being present.
    auto changelog = newDefaultChangelog();
    const auto config = changelog->config();
    config->setAppName(QStringLiteral("Quill"));
    config->setChangelogTitle(QStringLiteral("What's new"));
    config->setChangelogSubtitle(QStringLiteral("All changes"));
    config->addTitleTranslation(QStringLiteral("de"));
    config->addSubtitleTranslation(QStringLiteral("fr"));
    config->setDefaultLangLocale(QStringLiteral("de"));
    config->setPublishMaxNumberReleases(42);
    // The length 8 is given explicitly because the data begins with zero bytes, which the plain
    // const char* constructor would treat as the end of the string.
    config->setBookmarkData(QByteArray("\x00\x01stored", 8));

    auto trashedTag = Tag::create(QStringLiteral("Old"));
    trashedTag->setTrash(true);
    auto apiTag = Tag::create(QStringLiteral("API"));
    // Order default, API, trashed: the round-trip test checks indices 0 to 2 in this order.
    config->setTagList({config->tagList().first(), apiTag, trashedTag});
    auto trashedCategory = Category::create(QStringLiteral("Gone"));
    trashedCategory->setTrash(true);
    config->setCategoryList({config->categoryList().first(), trashedCategory});
    // The round-trip test later expects the "it" language to be marked for translation after
    // reading.
    apiTag->addTranslation(QStringLiteral("it"), *changelog);

    // This target refers to the HTML template by id, so reading must keep template ids unchanged
    // for the reference to hold.
    auto target = std::make_shared<PublishTarget>(false, changelog->templates().value(QStringLiteral("HTML"))->id(),
                                                  true, QStringLiteral("HTML"), QStringLiteral("de"),
                                                  QUrl::fromLocalFile(QStringLiteral("/tmp")), QStringLiteral("notes"));
    target->setDestinationURL(QUrl::fromLocalFile(QStringLiteral("/tmp/notes.html")));
    // A target left at its defaults apart from publish, so it has no destination URL.
    auto bare = std::make_shared<PublishTarget>();
    bare->setPublish(false);
    config->setTargets({target, bare});

    auto v1 = Release::create();
    // A version using every argument, including the alias, so both beta fields and the alias are
    // compared after reading.
    v1->setVersion(Version::create(1, 2, 3, true, 4, QStringLiteral("Aurora")));
    // The time carries 250 milliseconds, so the date comparison also checks sub-second precision.
    v1->setReleaseDate(QDateTime(QDate(2024, 5, 17), QTime(10, 30, 15, 250), Qt::UTC));
    v1->setContent(QStringLiteral("First"));
    v1->addTranslation(QStringLiteral("de"), *changelog);
    // Visible, unpublished and trash are all set away from their defaults, so a field that is not
    // archived would show up as a mismatch.
    v1->setVisible(false);
    v1->setUnpublished(false);
    v1->setTrash(true);
    // Uses apiTag, which the v2 change also uses, and the trashed tag, so reading must resolve
    // both uses to one object per tag.
    auto shared = Change::create(TypeEnum::Security, QStringLiteral("Shared tag"), QStringLiteral("abcdef12"), {},
                                 {apiTag, trashedTag}, config->categoryList().first());
    shared->addTranslation(QStringLiteral("de"), *changelog);
    shared->setVisible(false);
    shared->setTrash(true);
    // Selection is set off here, yet the read copy is expected selected, because selection starts
    // afresh.
    shared->setSelected(false);
    // The second change has no category and must read back with a null one.
    v1->setChanges({shared, Change::create(TypeEnum::Removed, QStringLiteral("No category"))});

    auto v2 = Release::create();
    v2->setVersion(Version::create(2, 0, 0));
    // A change in a trashed category, checked after reading to refer to list entry 1.
    v2->setChanges({Change::create(TypeEnum::Perf, QStringLiteral("Faster"), {}, {}, {apiTag}, trashedCategory)});

    auto releases = changelog->releases();
    // With the default release first, the order is default, v2, v1; v1 is then index 2, the last
    // entry, which alone reads back as head.
    releases.append({v2, v1});
    changelog->setReleases(releases);

    // Adds a fourth template, translated and trashed, so its keys, translations and trash flag are
    // archived too.
    auto created = changelog->createTemplate(QStringLiteral("Text"), QStringLiteral("grouped"));
    created->addTranslation(QStringLiteral("de"), *changelog);
    created->setTrash(true);
    auto rich = changelog->templates().value(QStringLiteral("Rich Text"));
    AttributedString styled(QStringLiteral("{{appName}} styled"));
    // The first 11 characters are exactly "{{appName}}".
    styled.setAttributes(0, 11, boldAttributes());
    rich->setContentRTFD(styled);
    rich->addTranslation(QStringLiteral("de"), *changelog);
    return changelog;
}

ChangelogPtr roundTrip(const ChangelogPtr &changelog)
{
    // Writes the changelog to bytes the way a save does.
    const auto data = TallyquillDocument(changelog).fileContents();
    // EXPECT rather than ASSERT, so the helper can return null on failure and the caller's ASSERT
    // stops the test.
    EXPECT_TRUE(data);
    if (!data)
        return nullptr;
    const auto document = TallyquillDocument::fromData(*data);
    EXPECT_TRUE(document);
    return document ? document->changelog() : nullptr;
}

// Compares translations pairwise in list order; an ASSERT here ends only this helper, not the
// calling test.
void expectSameTranslations(const LocalizationList &a, const LocalizationList &b)
{
    ASSERT_EQ(a.size(), b.size());
    for (qsizetype i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i]->id(), b[i]->id());
        EXPECT_EQ(a[i]->trash(), b[i]->trash());
        EXPECT_EQ(a[i]->locale(), b[i]->locale());
        EXPECT_EQ(a[i]->translation(), b[i]->translation());
        EXPECT_EQ(a[i]->translationRTFD(), b[i]->translationRTFD());
    }
}

} // namespace

TEST_F(Document, RoundTripKeepsEveryFieldAndIdentity)
{
    const auto original = fullChangelog();
    // Everything compared below comes from a fresh read, never from the objects that were written.
    const auto read = roundTrip(original);
    ASSERT_TRUE(read);

    EXPECT_EQ(read->id(), original->id());
    const auto oc = original->config();
    const auto rc = read->config();
    EXPECT_EQ(rc->appName(), oc->appName());
    EXPECT_EQ(rc->changelogTitle(), oc->changelogTitle());
    EXPECT_EQ(rc->changelogSubtitle(), oc->changelogSubtitle());
    expectSameTranslations(rc->titleTranslations(), oc->titleTranslations());
    expectSameTranslations(rc->subtitleTranslations(), oc->subtitleTranslations());
    EXPECT_EQ(rc->defaultLangLocale(), QStringLiteral("de"));
    EXPECT_EQ(rc->publishMaxNumberReleases(), 42);
    EXPECT_EQ(rc->bookmarkData(), oc->bookmarkData());
    ASSERT_EQ(rc->languages().size(), 152);
    for (const QString &code : oc->languages().keys()) {
        const auto a = oc->languages().value(code);
        const auto b = rc->languages().value(code);
        ASSERT_TRUE(b) << qPrintable(code);
        EXPECT_EQ(b->id(), a->id());
        EXPECT_EQ(b->locale(), a->locale());
        EXPECT_EQ(b->language(), a->language());
        EXPECT_EQ(b->translate(), a->translate());
    }
    // The language that received a translation is still marked for translation after reading.
    EXPECT_TRUE(rc->languages().value(QStringLiteral("it"))->translate());

    ASSERT_EQ(rc->targets().size(), 2);
    for (int i = 0; i < 2; ++i) {
        const auto a = oc->targets()[i];
        const auto b = rc->targets()[i];
        EXPECT_EQ(b->id(), a->id());
        EXPECT_EQ(b->trash(), a->trash());
        EXPECT_EQ(b->templateID(), a->templateID());
        EXPECT_EQ(b->type(), a->type());
        EXPECT_EQ(b->language(), a->language());
        EXPECT_EQ(b->publish(), a->publish());
        EXPECT_EQ(b->fileName(), a->fileName());
        // documentURL and url are not restored; only the destination URL is.
        EXPECT_FALSE(b->documentURL());
        EXPECT_FALSE(b->url());
    }
    EXPECT_EQ(rc->targets()[0]->destinationURL(), QUrl::fromLocalFile(QStringLiteral("/tmp/notes.html")));
    // No destination is written as no object and read as "UNDEFINED".
    EXPECT_EQ(rc->targets()[1]->destinationURL(), QUrl(QStringLiteral("UNDEFINED")));

    ASSERT_EQ(rc->tagList().size(), 3);
    ASSERT_EQ(rc->categoryList().size(), 2);
    for (int i = 0; i < 3; ++i) {
        // Tags are matched by index, so the archive must keep list order as well as ids.
        EXPECT_EQ(rc->tagList()[i]->id(), oc->tagList()[i]->id());
        EXPECT_EQ(rc->tagList()[i]->title(), oc->tagList()[i]->title());
        expectSameTranslations(rc->tagList()[i]->translations(), oc->tagList()[i]->translations());
    }
    // A trashed tag stays in the trash, as a trashed category does.
    EXPECT_TRUE(rc->tagList()[2]->trash());
    EXPECT_FALSE(rc->tagList()[1]->trash());
    EXPECT_TRUE(rc->categoryList()[1]->trash());

    // Releases in stored order, only the last one head.
    ASSERT_EQ(read->releases().size(), 3);
    for (int i = 0; i < 3; ++i) {
        const auto a = original->releases()[i];
        const auto b = read->releases()[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(b->id(), a->id());
        EXPECT_EQ(b->trash(), a->trash());
        EXPECT_EQ(b->content(), a->content());
        expectSameTranslations(b->translations(), a->translations());
        EXPECT_EQ(b->unreleased(), a->unreleased());
        EXPECT_EQ(*b->version(), *a->version());
        EXPECT_EQ(b->version()->betaVersion(), a->version()->betaVersion());
        EXPECT_EQ(b->version()->alias(), a->version()->alias());
        EXPECT_EQ(b->releaseDate(), a->releaseDate());
        EXPECT_EQ(b->visible(), a->visible());
        EXPECT_EQ(b->unpublished(), a->unpublished());
        // Head depends only on position: the last stored release is head, whatever its version.
        EXPECT_EQ(b->isHeadOfReleases(), i == 2);
        ASSERT_EQ(b->changes().size(), a->changes().size());
        for (qsizetype j = 0; j < a->changes().size(); ++j) {
            const auto ca = a->changes()[j];
            const auto cb = b->changes()[j];
            EXPECT_EQ(cb->id(), ca->id());
            EXPECT_EQ(cb->type(), ca->type());
            EXPECT_EQ(cb->content(), ca->content());
            EXPECT_EQ(cb->commit(), ca->commit());
            EXPECT_EQ(cb->visible(), ca->visible());
            EXPECT_EQ(cb->trash(), ca->trash());
            // Selection is not archived: every read change is selected, including shared, which
            // was written unselected.
            EXPECT_TRUE(cb->selected());
            // Hover flags are rebuilt with one false per tag rather than read from the file.
            EXPECT_EQ(cb->isHoverTagList(), QList<bool>(cb->tags().size(), false));
            expectSameTranslations(cb->translations(), ca->translations());
        }
    }
    // The tags and categories of changes are the very objects of the lists.
    const auto shared = read->releases()[2]->changes()[0];
    EXPECT_EQ(shared->tags(), (QList<TagPtr>{rc->tagList()[1], rc->tagList()[2]}));
    EXPECT_EQ(shared->category(), rc->categoryList()[0]);
    EXPECT_EQ(read->releases()[1]->changes()[0]->tags().first(), rc->tagList()[1]);
    EXPECT_EQ(read->releases()[1]->changes()[0]->category(), rc->categoryList()[1]);
    EXPECT_EQ(read->releases()[2]->changes()[1]->category(), nullptr);
    // Renaming the list entry shows through the change, proving the change holds the same object
    // and not a copy.
    rc->tagList()[1]->setTitle(QStringLiteral("Renamed"));
    EXPECT_EQ(read->releases()[1]->changes()[0]->tags().first()->title(), QStringLiteral("Renamed"));

    // Templates under the same keys with every archived field.
    EXPECT_EQ(read->templates().keys(), original->templates().keys());
    for (const QString &key : original->templates().keys()) {
        const auto a = original->templates().value(key);
        const auto b = read->templates().value(key);
        SCOPED_TRACE(qPrintable(key));
        EXPECT_EQ(b->id(), a->id());
        EXPECT_EQ(b->trash(), a->trash());
        EXPECT_EQ(b->type(), a->type());
        EXPECT_EQ(b->fileType(), a->fileType());
        EXPECT_EQ(b->title(), a->title());
        EXPECT_EQ(b->content(), a->content());
        EXPECT_EQ(b->contentRTFD(), a->contentRTFD());
        expectSameTranslations(b->translations(), a->translations());
        // Every template's preview starts with this placeholder after reading.
        EXPECT_EQ(b->previewContent(), QStringLiteral("Custom Template"));
    }
    EXPECT_EQ(read->templates().value(QStringLiteral("Rich Text"))->contentRTFD().attributesAt(0).bold, true);

    // Unarchived fields start afresh.
    EXPECT_EQ(rc->currentLanguageLocale(), QStringLiteral("en"));
    EXPECT_FALSE(rc->showAppChangelog());
    EXPECT_TRUE(read->commitList().isEmpty());
    EXPECT_EQ(read->previewContent(), QStringLiteral("Generate Content"));
    // The current release is a new object, not the one the original had.
    EXPECT_NE(read->currentRelease(), original->currentRelease());
}

TEST_F(Document, ReadFailures)
{
    QTemporaryDir dir;
    // A folder named like a document, so the path exists but is not a regular file.
    const QString folder = dir.filePath(QStringLiteral("folder.tallyquill"));
    QDir().mkpath(folder);

    // Writes a file into the temporary directory and returns its full path.
    const auto writeFile = [&dir](const char *name, const QByteArray &data) {
        QFile file(dir.filePath(QLatin1String(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(data);
        return file.fileName();
    };
    // The root of another class, and a class not allowed at a key.
    registerModelArchiveClasses();
    // A valid archive whose root object is a Tag, not a changelog.
    const auto tagArchive = archive::KeyedArchiver().archive(Tag::create(QStringLiteral("x")));
    ASSERT_TRUE(tagArchive);
    // A registry that writes a Tag under the "config" key of a changelog; its decoders return
    // nullptr because it is used only for writing.
    archive::ArchiveClassRegistry wrongKey;
    wrongKey.registerClass<Changelog>({QStringLiteral("Tallyquill.Changelog"), QStringLiteral("NSObject")},
                                      [](const Changelog &, archive::KeyedEncoder &e) {
                                          static const TagPtr tag = Tag::create(QStringLiteral("t"));
                                          e.encodeObject("config", tag);
                                      },
                                      [](archive::KeyedDecoder &) { return nullptr; });
    // Tag must be registered as well, or the encoder could not write the tag placed at "config".
    wrongKey.registerClass<Tag>({QStringLiteral("Tallyquill.Tag"), QStringLiteral("NSObject")},
                                [](const Tag &, archive::KeyedEncoder &) {}, [](archive::KeyedDecoder &) { return nullptr; });
    const auto wrongKeyArchive = archive::KeyedArchiver(wrongKey).archive(Changelog::create());
    ASSERT_TRUE(wrongKeyArchive);

    // Unarchive failures log two error lines, matched in this order by prefix.
    const QStringList readFailure{QStringLiteral("🛑 Couldn't read file"), QStringLiteral("🛑 Couldn't read file, error: ")};
    // File-level failures log a single error line.
    const QStringList notRegular{QStringLiteral("🛑 Couldn't process configuration.file.regularFileContents")};
    // What the dialog shows: one sentence, without the library's wording.
    const QString wrongFormat = QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
    const QString wrongClass = QStringLiteral("The data couldn’t be read because it holds an object of an unexpected class.");
    struct Case {
        const char *name;
        QString path;
        DocumentError::Kind kind;
        QStringList errorLines; // prefixes, in order
        QString sentence;
    };
    const Case cases[] = {
        {"folder", folder, DocumentError::Kind::CorruptFile, notRegular,
         QStringLiteral("The file couldn’t be opened because it isn’t in the correct format.")},
        {"missing", dir.filePath(QStringLiteral("none.tallyquill")), DocumentError::Kind::CorruptFile, notRegular,
         QStringLiteral("The file doesn’t exist.")},
        {"empty", writeFile("empty", QByteArray()), DocumentError::Kind::Unarchive, readFailure, wrongFormat},
        {"text", writeFile("text", "Just some text"), DocumentError::Kind::Unarchive, readFailure, wrongFormat},
        {"plist", writeFile("plist", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict/></plist>"),
         DocumentError::Kind::Unarchive, readFailure, wrongFormat},
        {"wrong root", writeFile("root", tagArchive.value()), DocumentError::Kind::Unarchive, readFailure, wrongClass},
        {"class at key", writeFile("key", wrongKeyArchive.value()), DocumentError::Kind::Unarchive, readFailure,
         wrongClass},
    };
    // Larger than any archive the reader accepts: refused before loading.
    const QString huge = dir.filePath(QStringLiteral("huge"));
    {
        QFile file(huge);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(archive::KeyedUnarchiver::Limits().maxBytes + 1)); // sparse
    }
    // The fixed cases are copied into a vector so cases built at run time can be appended.
    std::vector<Case> all(std::begin(cases), std::end(cases));
    all.push_back({"too large", huge, DocumentError::Kind::Unarchive, readFailure,
                   QStringLiteral("The data couldn’t be read because it is too large or too deeply nested.")});
    // A file inside a folder the user may not enter exists, but is not theirs
    // to read (the superuser may enter any folder).
    QDir(dir.path()).mkdir(QStringLiteral("locked"));
    const QString locked = dir.filePath(QStringLiteral("locked/doc.tallyquill"));
    {
        QFile file(locked);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // With all permissions removed the folder cannot be entered, so the file inside cannot be
    // opened.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::Permissions());
    // The locked case is added only for a non-root user, because root can enter the folder and the
    // read would not fail.
    if (geteuid() != 0) {
        all.push_back({"locked", locked, DocumentError::Kind::CorruptFile, notRegular,
                       QStringLiteral("You don’t have permission to open the file.")});
    }
    for (const Case &c : all) {
        SCOPED_TRACE(c.name);
        test::LogCapture logs;
        DocumentError error;
        // read returns no document and fills the error passed to it.
        EXPECT_FALSE(TallyquillDocument::read(c.path, &error));
        EXPECT_EQ(error.kind, c.kind);
        EXPECT_EQ(error.description, c.sentence);
        const QStringList lines = logs.texts(kGlobal, LogLevel::Error);
        ASSERT_EQ(lines.size(), c.errorLines.size()) << qPrintable(lines.join(u'\n'));
        for (qsizetype i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].startsWith(c.errorLines[i])) << qPrintable(lines[i]);
        if (c.kind == DocumentError::Kind::Unarchive) {
            // The log keeps what the reader said.
            EXPECT_FALSE(error.detail.isEmpty());
            // The last log line is the prefix, the description, one space and the detail, so the
            // detail that the dialog sentence leaves out is kept in the log.
            EXPECT_EQ(lines.last(), QStringLiteral("🛑 Couldn't read file, error: ") + error.description + u' ' + error.detail);
        }
    }
    // Restores the owner's permissions so the temporary directory and the file inside it can be
    // removed when dir is destroyed.
    QFile::setPermissions(dir.filePath(QStringLiteral("locked")), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(Document, AliasOfTheModuleNameReadsAsTheChangelog)
{
    // Registers the changelog under the bare module name instead of the qualified class name, with
    // an encoder that writes only the id.
    archive::ArchiveClassRegistry legacy;
    legacy.registerClass<Changelog>({QStringLiteral("Tallyquill"), QStringLiteral("NSObject")},
                                    [](const Changelog &c, archive::KeyedEncoder &e) { e.encodeUuid("id", c.id()); },
                                    [](archive::KeyedDecoder &) { return nullptr; });
    const auto original = Changelog::create();
    const auto data = archive::KeyedArchiver(legacy).archive(original);
    ASSERT_TRUE(data);
    // Reading maps that name onto the changelog class; only the id is checked, since nothing else
    // was written.
    const auto document = TallyquillDocument::fromData(data.value());
    ASSERT_TRUE(document);
    EXPECT_EQ(document->changelog()->id(), original->id());
}

TEST_F(Document, WriteIsAtomicAndLogs)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.tallyquill"));
    test::LogCapture logs;
    TallyquillDocument first(fullChangelog());
    ASSERT_TRUE(first.write(path));
    // The info line is logged on every successful save.
    EXPECT_TRUE(logs.contains(kGlobal, LogLevel::Info, QStringLiteral("💾 Saving data in fileWrapper")));
    TallyquillDocument second(Changelog::create());
    ASSERT_TRUE(second.write(path));
    // Listing hidden files as well shows that the second write left no temporary file beside the
    // document.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("notes.tallyquill")});
    // The file now holds the second document, not the first.
    const auto read = TallyquillDocument::read(path);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->changelog()->id(), second.changelog()->id());

    // A place that cannot be written: an error, a log line, the file untouched.
    QFile blocker(dir.filePath(QStringLiteral("plain-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    logs.clear();
    DocumentError error;
    // The path goes through a plain file as if it were a folder, so the write cannot create it.
    EXPECT_FALSE(first.write(blocker.fileName() + QStringLiteral("/inside.tallyquill"), &error));
    EXPECT_EQ(error.kind, DocumentError::Kind::Write);
    const QStringList lines = logs.texts(kGlobal, LogLevel::Error);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("🛑 Couldn't write file, error: ")));
    // The failed write left the earlier file readable and unchanged.
    EXPECT_EQ(TallyquillDocument::read(path)->changelog()->id(), second.changelog()->id());
}

TEST_F(Document, ASaveJustPastAReadLimitIsRefusedAndTheSaveWithinItOpensAgain)
{
    // A document with a picture and coloured, linked text in its rich-text
    // template, saved with each limit lowered to just what it needs and to
    // one less.
    const ChangelogPtr changelog = fullChangelog();
    AttributedString pictured(QStringLiteral("{{appName}} with a picture: \uFFFC and a link"));
    TextAttributes picture;
    // A 20000-byte picture attachment to grow the document.
    picture.attachment = TextAttachment{QStringLiteral("logo.png"), QByteArray(20000, 'p'), 64, 64};
    // Index 28 is the replacement character: 11 characters of "{{appName}}" plus 17 of " with a
    // picture: ".
    pictured.setAttributes(28, 1, picture);
    TextAttributes link;
    link.link = QStringLiteral("https://example.com/notes");
    link.foregroundColor = QColor(10, 20, 200);
    // Characters 36 to 39 are the word "link", which gets a link and a colour.
    pictured.setAttributes(36, 4, link);
    changelog->templates().value(QStringLiteral("Rich Text"))->setContentRTFD(pictured);
    const TallyquillDocument document(changelog);
    // The bytes written under the default limits, used to find the least limit the reader accepts.
    const QByteArray standard = *document.fileContents();
    // A small valid document that is written first, to show that a refused save leaves it
    // untouched.
    const QByteArray previous = *TallyquillDocument(Changelog::create()).fileContents();

    for (const test::ArchiveLimitCase &limit : test::kArchiveLimitCases) {
        SCOPED_TRACE(limit.name);
        // least is the lowest value of this limit at which the helper finds a write accepted;
        // readable is the lowest at which reading the standard bytes is accepted.
        const std::uint64_t least = test::leastAccepted(
            [&](std::uint64_t value) { return document.fileContents(nullptr, limit.with(value)).has_value(); });
        const std::uint64_t readable = test::leastAccepted([&](std::uint64_t value) {
            return TallyquillDocument::fromData(standard, nullptr, limit.with(value)).has_value();
        });
        // A limit of zero must already be refused, so least - 1 below cannot wrap around.
        ASSERT_GT(least, 0u);
        // Nesting is counted with room to spare: an object used in several
        // places counts as deep as its deepest use, wherever it is read.
        if (std::string_view(limit.name) == "object nesting")
            EXPECT_GE(least, readable);
        else
            EXPECT_EQ(least, readable);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("notes.tallyquill"));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(previous), previous.size());
        }

        // Just past it: nothing written, the previous file as it was, and
        // the reason in the error and the log.
        test::LogCapture logs;
        DocumentError error;
        // One below the least value: the save is refused as TooLarge, with the fixed sentence and
        // a non-empty detail.
        EXPECT_FALSE(document.write(path, &error, limit.with(least - 1)));
        EXPECT_EQ(error.kind, DocumentError::Kind::TooLarge);
        EXPECT_EQ(error.description, QStringLiteral("The document is too large to be opened again, so it was not "
                                                    "written. Removing releases or pictures makes it smaller."));
        EXPECT_FALSE(error.detail.isEmpty());
        const QStringList lines = logs.texts(kGlobal, LogLevel::Error);
        ASSERT_EQ(lines.size(), 1);
        EXPECT_TRUE(lines.first().startsWith(QStringLiteral("🛑 Couldn't write file, error: The document is too large")));
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), previous);
        }
        // No file apart from the document is left behind.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("notes.tallyquill")});
        // fileContents refuses under the same limit as write, so both apply the same check.
        EXPECT_FALSE(document.fileContents(nullptr, limit.with(least - 1)).has_value());

        // Just within it: written, and it opens again with the same limits.
        ASSERT_TRUE(document.write(path, &error, limit.with(least)));
        // Reading with the limit at least shows that every save the writer accepts can also be
        // read with that limit.
        const std::optional<TallyquillDocument> read = TallyquillDocument::read(path, &error, limit.with(least));
        ASSERT_TRUE(read.has_value()) << error.detail.toStdString();
        EXPECT_EQ(read->changelog()->id(), changelog->id());
        const AttributedString readBack = read->changelog()->templates().value(QStringLiteral("Rich Text"))->contentRTFD();
        EXPECT_EQ(readBack.text(), pictured.text());
        // The picture's bytes survive at index 28, so the attachment is archived in full.
        ASSERT_TRUE(readBack.attributesAt(28).attachment.has_value());
        EXPECT_EQ(readBack.attributesAt(28).attachment->data, picture.attachment->data);
    }
}

TEST_F(Document, StartPanelOfNewAndOpenedDocuments)
{
    struct Case {
        int stored;
        Panel panel;
    };
    // Stored 3 and 6 give their panels, while 7, -1 and 0 all give Welcome, so values the cases do
    // not map fall back to it.
    const Case cases[] = {{3, Panel::Config}, {7, Panel::Welcome}, {-1, Panel::Welcome}, {6, Panel::CommitSelector},
                          {0, Panel::Welcome}};
    // The same stored bytes are reread for each case, so only the stored panel differs between
    // runs.
    const auto data = TallyquillDocument(Changelog::create()).fileContents();
    ASSERT_TRUE(data);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        UserDefaults::standard().setLastUsedPanel(c.stored);
        // A new document and an opened one both take their start panel from the stored value.
        EXPECT_EQ(TallyquillDocument().changelog()->config()->currentPanel(), c.panel);
        EXPECT_EQ(TallyquillDocument::fromData(*data)->changelog()->config()->currentPanel(), c.panel);
    }
}

TEST_F(Document, LanguagesOfNewAndOpenedDocuments)
{
    test::LogCapture logs;
    // With the locale key removed in SetUp, a new document uses "en".
    const TallyquillDocument fresh;
    EXPECT_EQ(fresh.changelog()->config()->defaultLangLocale(), QStringLiteral("en"));
    EXPECT_EQ(fresh.changelog()->config()->currentLanguageLocale(), QStringLiteral("en"));
    EXPECT_TRUE(logs.contains(kGlobal, LogLevel::Debug, QStringLiteral("TallyquillDocument init()")));
    EXPECT_TRUE(logs.contains(kGlobal, LogLevel::Debug, QStringLiteral("TallyquillDocument init() Ready")));

    // A stored locale becomes both the base language and the current preview language of a new
    // document.
    UserDefaults::standard().setDefaultLangLocale(QStringLiteral("fr"));
    const TallyquillDocument french;
    EXPECT_EQ(french.changelog()->config()->defaultLangLocale(), QStringLiteral("fr"));
    EXPECT_EQ(french.changelog()->config()->currentLanguageLocale(), QStringLiteral("fr"));

    // An opened document keeps its stored base language; previews start in "en".
    fresh.changelog()->config()->setDefaultLangLocale(QStringLiteral("de"));
    const auto read = TallyquillDocument::fromData(*fresh.fileContents());
    EXPECT_EQ(read->changelog()->config()->defaultLangLocale(), QStringLiteral("de"));
    EXPECT_EQ(read->changelog()->config()->currentLanguageLocale(), QStringLiteral("en"));
}

TEST_F(Document, BuildNumberCheck)
{
    struct Case {
        const char *build;
        qint64 lastUsed;
        qint64 storedAfter;
        bool sheet;
        bool logged;
    };
    // A build above the stored number is stored and shows the sheet; an equal or lower one shows
    // nothing and leaves the stored value; each of these logs one line; "+7" parses as 7; "1.2",
    // "", "12a" and a number too large to fit are ignored, with nothing stored or logged.
    const Case cases[] = {
        {"120", 119, 120, true, true}, {"120", 120, 120, false, true}, {"120", 121, 121, false, true},
        {"1.2", 1, 1, false, false},   {"+7", 3, 7, true, true},       {"", 5, 5, false, false},
        {"12a", 5, 5, false, false},   {"99999999999999999999", 5, 5, false, false},
        // Build numbers beyond 32 bits are stored and compared as they are.
        {"20261212183000", 5, 20261212183000, true, true},
        {"20261212183000", 20261212183001, 20261212183001, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.build);
        UserDefaults::standard().setLastUsedAppBuild(c.lastUsed);
        Changelog changelog;
        test::LogCapture logs;
        // checkAppBuild compares the given build string against the stored last-used build and
        // stores the new one when it is higher.
        TallyquillDocument::checkAppBuild(changelog, QLatin1String(c.build));
        EXPECT_EQ(UserDefaults::standard().lastUsedAppBuild(), c.storedAfter);
        EXPECT_EQ(changelog.config()->showAppChangelog(), c.sheet);
        EXPECT_EQ(logs.texts().size(), c.logged ? 1 : 0);
    }
    UserDefaults::standard().setLastUsedAppBuild(119);
    test::LogCapture logs;
    Changelog changelog;
    TallyquillDocument::checkAppBuild(changelog, QStringLiteral("120"));
    // The logged line shows the build first and then the stored number.
    EXPECT_EQ(logs.texts(kGlobal, LogLevel::Debug),
              QStringList{QStringLiteral("🔢 Build Number 120   🔢 Last Used AppBuild 119")});

    // New documents check the build's own number; opening never does.
    UserDefaults::standard().setLastUsedAppBuild(AppIdentity::buildNumber() - 1);
    EXPECT_TRUE(TallyquillDocument().changelog()->config()->showAppChangelog());
    EXPECT_FALSE(TallyquillDocument().changelog()->config()->showAppChangelog());
    UserDefaults::standard().setLastUsedAppBuild(0);
    const auto data = TallyquillDocument(Changelog::create()).fileContents();
    // Opening a document shows no sheet and does not store the build, even with 0 stored.
    EXPECT_FALSE(TallyquillDocument::fromData(*data)->changelog()->config()->showAppChangelog());
    EXPECT_EQ(UserDefaults::standard().lastUsedAppBuild(), 0);
}

TEST_F(Document, ReadingStartsOneCommitLoad)
{
    int loads = 0;
    // The commit loader is a hook set on Changelog, not per document, so it must be cleared at the
    // end to keep later tests unaffected.
    Changelog::setCommitLoader([&loads](Changelog &) { ++loads; });
    const auto data = TallyquillDocument(Changelog::create()).fileContents();
    (void)TallyquillDocument();
    // Creating a new document starts no commit load.
    EXPECT_EQ(loads, 0);
    (void)TallyquillDocument::fromData(*data);
    // Reading a document starts exactly one.
    EXPECT_EQ(loads, 1);
    Changelog::setCommitLoader({});
}

TEST_F(Document, SnapshotArchivesLikeTheOriginalAndKeepsItsState)
{
    const ChangelogPtr changelog = fullChangelog();
    const QByteArray original = *TallyquillDocument(changelog).fileContents();
    // The snapshot must write the same bytes as the changelog it copies.
    const ChangelogPtr snapshot = snapshotChangelog(*changelog);
    EXPECT_EQ(*TallyquillDocument(snapshot).fileContents(), original);

    // Nothing of the original is shared, so editing it leaves the copy as it was.
    ASSERT_EQ(snapshot->releases().size(), changelog->releases().size());
    // Each release in the snapshot is a different object from the original's.
    for (qsizetype i = 0; i < changelog->releases().size(); ++i)
        EXPECT_NE(snapshot->releases()[i].get(), changelog->releases()[i].get());
    const ReleasePtr release = changelog->releases().last();
    // Edits reach changes, tags, translations, versions, configuration, languages, templates and
    // the release list, so any object shared with the snapshot would change its bytes.
    release->changes().first()->setContent(QStringLiteral("edited"));
    release->changes().first()->tags().first()->setTitle(QStringLiteral("renamed"));
    release->translations().first()->setTranslation(QStringLiteral("neu"));
    release->version()->setAlias(QStringLiteral("Borealis"));
    changelog->config()->setAppName(QStringLiteral("Other"));
    changelog->config()->languages().first()->setTranslate(true);
    changelog->templates().first()->setContent(QStringLiteral("changed"));
    changelog->addRelease(Release::create());
    // The edited original must now write different bytes, otherwise the check below would prove
    // nothing.
    ASSERT_NE(*TallyquillDocument(changelog).fileContents(), original);

    // Archived on another thread, as the recovery copy is.
    QByteArray elsewhere;
    // The snapshot is written on another thread and still gives the original bytes.
    std::thread([&] { elsewhere = *TallyquillDocument(snapshot).fileContents(); }).join();
    EXPECT_EQ(elsewhere, original);
}
