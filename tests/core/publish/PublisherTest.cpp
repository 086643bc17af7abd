/*
 * Tests the Publisher, mostly with the fixture's fake backend, which writes the template text, the
 * language and the release limit. It covers the sixteen-character kind on each target's first
 * message line and each reason a target is not written. These reasons are: no destination, no or
 * empty template, unknown kind, a failed write, a destination not chosen on this computer and a
 * bookmark that no longer resolves. It also covers choosing the template text by language and the
 * dialogs that choose, repoint or add destinations. Further tests check that a run fills targets
 * side by side unless one writes inside another, that a throwing filling fails only its own
 * target, and the file-name and content-type helpers.
 */
#include "PublishFixture.h"

#include "publish/ContentType.h"
#include "platform/AppIdentity.h"

#include "LogCapture.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>

using namespace tq;
using namespace tq::test;

namespace {

// The log category under which publishing errors are expected.
const QString kGlobal = QStringLiteral("Global");

class PublisherTest : public PublishFixture
{
};

// Builds the padding of an expected first line, as in the session tests.
QString blanks(int n) { return QString(n, QLatin1Char(' ')); }

} // namespace

// paddedKind pads with blanks or cuts to sixteen characters as a reader counts them. A flag made
// of two code points counts as one, so "📚🇩🇪é" is three characters plus 13 blanks, and a longer run
// of flags is cut after whole flags.
TEST(PublisherFirstLine, KindIsPaddedOrCutToSixteenCharacters)
{
    const struct
    {
        QString kind;
        QString padded;
    } cases[] = {
        {QStringLiteral("Markdown"), QStringLiteral("Markdown") + blanks(8)},
        {QStringLiteral("Rich Text"), QStringLiteral("Rich Text") + blanks(7)},
        {QStringLiteral("HTML"), QStringLiteral("HTML") + blanks(12)},
        {QStringLiteral("Plain"), QStringLiteral("Plain") + blanks(11)},
        {QStringLiteral("Custom"), QStringLiteral("Custom") + blanks(10)},
        {QString(), blanks(16)},
        {QStringLiteral("Sixteen chars ok"), QStringLiteral("Sixteen chars ok")},
        {QStringLiteral("A kind that is far too long"), QStringLiteral("A kind that is f")},
        // Characters as a reader counts them, not code units.
        {QStringLiteral("📚🇩🇪é"), QStringLiteral("📚🇩🇪é") + blanks(13)},
        {QStringLiteral("🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪"), QStringLiteral("🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪🇩🇪")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Publisher::paddedKind(c.kind), c.padded) << c.kind.toStdString();
}

// Three ways of having no destination: absent, the literal URL "UNDEFINED" and an empty URL. Each
// gives the same stop text joined to the kind line without a newline, and one error log.
TEST_F(PublisherTest, MissingDestinationIsReportedOnTheFirstLine)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("x"));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("out.md"));
    const std::optional<QUrl> destinations[] = {std::nullopt, QUrl(QStringLiteral("UNDEFINED")), QUrl()};
    for (const auto &destination : destinations) {
        target->setDestinationURL(destination);
        LogCapture log;
        const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
        EXPECT_EQ(outcome.messages, firstLine(QStringLiteral("Markdown") + blanks(8))
                                        + QStringLiteral("🛑Could not publishTarget, destinationURL is nil"));
        EXPECT_FALSE(outcome.written);
        EXPECT_TRUE(log.contains(kGlobal, LogLevel::Error, QStringLiteral("🛑 Could not publishTarget, destinationURL is nil")));
    }
    // Nothing lands relative to the working folder.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("UNDEFINED")));
}

// Each kind names itself in the missing-template line except Plain, which appears as "PlainText".
// The message line ends with a period, while the logged line is matched without one.
TEST_F(PublisherTest, MissingTemplateLinePerKind)
{
    const struct
    {
        QString kind;
        QString name;
    } cases[] = {
        {QStringLiteral("Custom"), QStringLiteral("Custom")},     {QStringLiteral("Text"), QStringLiteral("Text")},
        {QStringLiteral("Plain"), QStringLiteral("PlainText")},   {QStringLiteral("Markdown"), QStringLiteral("Markdown")},
        {QStringLiteral("HTML"), QStringLiteral("HTML")},         {QStringLiteral("Rich Text"), QStringLiteral("Rich Text")},
    };
    for (const auto &c : cases) {
        const PublishTargetPtr target = addTarget(nullptr, QStringLiteral("missing.txt"));
        target->setType(c.kind);
        LogCapture log;
        const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
        const QString line = QStringLiteral("🛑 No Template for '") + c.name + QStringLiteral("' available");
        EXPECT_EQ(outcome.messages, firstLine(Publisher::paddedKind(c.kind)) + QLatin1Char('\n') + line + QLatin1Char('.'));
        EXPECT_TRUE(log.contains(kGlobal, LogLevel::Error, line)) << c.kind.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.txt"))));
    }
}

// The target's language picks an exact translation, even one that is in the trash, and otherwise
// falls back to the base content. "es" has no translation, so "base" is filled with language es.
TEST_F(PublisherTest, TemplateTextIsChosenByLanguage)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("base"));
    auto trashed = Localization::create(QStringLiteral("fr"), QStringLiteral("français"));
    trashed->setTrash(true);
    templ->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("deutsch")), trashed});
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("notes.md"));

    const struct
    {
        // The expected file holds the fake filling of text, language and release limit.
        QString language;
        QByteArray written;
    } cases[] = {
        {QStringLiteral("de"), "filled[deutsch|de|99999]"},
        {QStringLiteral("fr"), "filled[français|fr|99999]"}, // a translation in the trash still counts
        {QStringLiteral("es"), "filled[base|es|99999]"},
    };
    for (const auto &c : cases) {
        target->setLanguage(c.language);
        const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QStringLiteral("\n "));
        EXPECT_TRUE(outcome.written);
        EXPECT_EQ(outcome.messages, QStringLiteral("\n ") + firstLine(QStringLiteral("Markdown") + blanks(8))
                                        + QStringLiteral("✅ Written file to 💾 ") + url(QStringLiteral("notes.md")).toString());
        EXPECT_EQ(read(path(QStringLiteral("notes.md"))), c.written);
    }
}

// The document's limit of 3 releases is passed only to the rich-text filling. The text target is
// still filled with 99999, which means no limit.
TEST_F(PublisherTest, ReleaseLimitIsTheDocumentsForRichTextOnly)
{
    changelog->config()->setPublishMaxNumberReleases(3);
    const PublishTargetPtr rich = addTarget(addTemplate(Template::kRichText, QStringLiteral("styled")), QStringLiteral("notes.rtfd"));
    const PublishTargetPtr text = addTarget(addTemplate(Template::kText, QStringLiteral("plain")), QStringLiteral("notes.txt"));

    const Publisher::Outcome richOutcome = publisher->publishTarget(*changelog, *rich, QString());
    EXPECT_EQ(richOutcome.messages, firstLine(QStringLiteral("Rich Text") + blanks(7)) + QStringLiteral("✅ Written file to 💾 ")
                                        + url(QStringLiteral("notes.rtfd")).toString());
    EXPECT_EQ(read(path(QStringLiteral("notes.rtfd/TXT.rtf"))), "styled|en|3");

    publisher->publishTarget(*changelog, *text, QString());
    EXPECT_EQ(read(path(QStringLiteral("notes.txt"))), "filled[plain|en|99999]");
}

TEST_F(PublisherTest, NothingIsWrittenWithoutAFillableTemplate)
{
    write(path(QStringLiteral("old.md")), "old contents");
    // The empty Markdown template points at old.md, whose old contents must survive every failure
    // in this test.
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QString());
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("old.md"));
    const TemplatePtr rich = addTemplate(Template::kRichText, QString());
    const PublishTargetPtr richTarget = addTarget(rich, QStringLiteral("new.rtfd"));

    // An empty text, an empty translation, an empty rich text.
    Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_EQ(outcome.messages, firstLine(QStringLiteral("Markdown") + blanks(8))
                                    + QStringLiteral("\n🛑 The template is empty: nothing was written."));
    templ->setContent(QStringLiteral("base"));
    // The base text is no longer empty, but the German translation is. A German target must still
    // count as empty.
    templ->setTranslations({Localization::create(QStringLiteral("de"), QString())});
    target->setLanguage(QStringLiteral("de"));
    outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_TRUE(outcome.messages.endsWith(QStringLiteral("\n🛑 The template is empty: nothing was written.")));
    outcome = publisher->publishTarget(*changelog, *richTarget, QString());
    EXPECT_TRUE(outcome.messages.endsWith(QStringLiteral("\n🛑 The template is empty: nothing was written.")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("new.rtfd"))));

    // A template that cannot be filled leaves the old file as it was.
    target->setLanguage(QStringLiteral("en"));
    // "{{broken" is an unclosed section. The fake engine reports the line number, the message
    // tells that the file was left as it was, and exactly one error is logged.
    templ->setContent(QStringLiteral("{{broken"));
    LogCapture log;
    outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_FALSE(outcome.written);
    EXPECT_EQ(outcome.messages, firstLine(QStringLiteral("Markdown") + blanks(8))
                                    + QStringLiteral("\n🛑 The template could not be filled, the file was left as it was: "
                                                     "🐞 Unclosed section at line 1"));
    EXPECT_EQ(read(path(QStringLiteral("old.md"))), "old contents");
    EXPECT_EQ(log.texts(kGlobal, LogLevel::Error).size(), 1);

    // A kind that is none of the six.
    target->setType(QStringLiteral("JSON"));
    outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_EQ(outcome.messages, firstLine(QStringLiteral("JSON") + blanks(12))
                                    + QStringLiteral("\n🛑 No Template available for the kind 'JSON'."));
    EXPECT_TRUE(log.contains(kGlobal, LogLevel::Error, QStringLiteral("🛑 No Template available")));
    EXPECT_EQ(read(path(QStringLiteral("old.md"))), "old contents");
}

TEST_F(PublisherTest, FailedWritesEndTheirLineDifferentlyByKind)
{
    // A folder that cannot be written to, even by the superuser.
    QTemporaryDir readOnlyParent;
    // A folder the owner may only read and enter, so creating files in it fails.
    QString folder = QDir(readOnlyParent.path()).filePath(QStringLiteral("ro"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    // Permission bits do not stop a process with effective uid 0, so in that case /sys is used as
    // the folder that cannot be written.
    if (geteuid() == 0)
        folder = QStringLiteral("/sys");
    // The folder is bookmarked, so the failure comes from the write itself and not from the
    // destination check.
    ASSERT_TRUE(store->save(folder));

    const PublishTargetPtr text = addTarget(addTemplate(Template::kMarkdown, QStringLiteral("x")), QStringLiteral("a.md"));
    const QUrl textUrl = QUrl::fromLocalFile(folder + QStringLiteral("/tq-a.md"));
    text->setDestinationURL(textUrl);
    LogCapture log;
    Publisher::Outcome outcome = publisher->publishTarget(*changelog, *text, QString());
    EXPECT_FALSE(outcome.written);
    // A failed text write names the URL, then "Error:" with a reason that is not empty, and ends
    // with a period. It logs exactly one error.
    const QString prefix = firstLine(QStringLiteral("Markdown") + blanks(8)) + QStringLiteral("\n🛑 Failed writing to URL: ")
                           + textUrl.toString() + QStringLiteral(", Error: ");
    EXPECT_TRUE(outcome.messages.startsWith(prefix)) << outcome.messages.toStdString();
    EXPECT_GT(outcome.messages.size(), prefix.size() + 1) << "the reason is given";
    EXPECT_TRUE(outcome.messages.endsWith(QLatin1Char('.')));
    ASSERT_EQ(log.texts(kGlobal, LogLevel::Error).size(), 1);
    EXPECT_TRUE(log.texts(kGlobal, LogLevel::Error).first().startsWith(QStringLiteral("🛑 Failed writing to URL: ")));

    const PublishTargetPtr rich = addTarget(addTemplate(Template::kRichText, QStringLiteral("x")), QStringLiteral("b.rtfd"));
    const QUrl richUrl = QUrl::fromLocalFile(folder + QStringLiteral("/tq-b.rtfd"));
    rich->setDestinationURL(richUrl);
    outcome = publisher->publishTarget(*changelog, *rich, QString());
    // A failed rich-text write ends with the fixed reason "cannot make the package" and no period.
    EXPECT_EQ(outcome.messages, firstLine(QStringLiteral("Rich Text") + blanks(7)) + QStringLiteral("\n🛑 Failed writing to URL: ")
                                    + richUrl.toString() + QStringLiteral(", Error: cannot make the package"));

    // Gives the owner write permission back so the temporary folder can be removed afterwards.
    QFile::setPermissions(QDir(readOnlyParent.path()).filePath(QStringLiteral("ro")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST_F(PublisherTest, TextIsReplacedWholeOrNotAtAll)
{
    write(path(QStringLiteral("notes.md")), "old contents");
    const PublishTargetPtr target = addTarget(addTemplate(Template::kMarkdown, QStringLiteral("new")), QStringLiteral("notes.md"));
    // A destination that is a folder cannot be replaced: the old folder stays,
    // whether the folder's own bookmark or the one of the folder holding it
    // lets it through.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.md/inner"))));
    ASSERT_TRUE(store->save(path(QStringLiteral("folder.md"))));
    target->setDestinationURL(url(QStringLiteral("folder.md")));
    Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("\n🛑 ")));
    EXPECT_TRUE(outcome.messages.contains(url(QStringLiteral("folder.md")).toString()));
    ASSERT_TRUE(store->save(dir.path()));
    outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("\n🛑 Failed writing to URL: ")));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("folder.md/inner"))).isDir());

    // Pointed back at a real file, the write succeeds and the old contents are replaced whole.
    target->setDestinationURL(url(QStringLiteral("notes.md")));
    outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_TRUE(outcome.written);
    EXPECT_EQ(read(path(QStringLiteral("notes.md"))), "filled[new|en|99999]");
    // No temporary files are left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("notes.md")});
}

TEST_F(PublisherTest, DestinationsNotChosenOnThisMachineAreNotWritten)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("x"));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("mine.md"));

    // A document from elsewhere naming a place nobody chose here.
    QTemporaryDir elsewhere;
    // A path with a "sub/.." step in a folder nobody bookmarked, a system path and a remote URL.
    // Each is refused with the same "not chosen on this computer" line.
    const QString foreignPath = QDir(elsewhere.path()).filePath(QStringLiteral("sub/../notes.md"));
    const QUrl foreign[] = {QUrl::fromLocalFile(foreignPath), QUrl::fromLocalFile(QStringLiteral("/etc/tq-notes.md")),
                            QUrl(QStringLiteral("https://example.org/notes.md"))};
    for (const QUrl &u : foreign) {
        target->setDestinationURL(u);
        const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
        EXPECT_FALSE(outcome.written);
        EXPECT_EQ(outcome.messages, firstLine(QStringLiteral("Markdown") + blanks(8)) + QStringLiteral("\n🛑 The destination ")
                                        + u.toString()
                                        + QStringLiteral(" was not chosen on this computer. Choose the destination again to publish there."));
    }
    // Nothing may be created in the foreign folder, not even the intermediate "sub".
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/tq-notes.md")));

    // A file below a chosen folder, but not directly in it, is not covered.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("deeper"))));
    // Only the test folder is bookmarked. A file one folder deeper is not covered by it and is not
    // written.
    target->setDestinationURL(url(QStringLiteral("deeper/notes.md")));
    EXPECT_FALSE(publisher->publishTarget(*changelog, *target, QString()).written);
}

TEST_F(PublisherTest, BookmarkThatNoLongerResolvesStopsTheTarget)
{
    const PublishTargetPtr target = addTarget(addTemplate(Template::kMarkdown, QStringLiteral("x")), QStringLiteral("notes.md"));
    // A stored entry that cannot be resolved as a bookmark on this system stops the target with an
    // error line.
    store->setEntry(path(QStringLiteral("notes.md")), QByteArray("bplist00 from another system"));
    const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.messages.startsWith(firstLine(QStringLiteral("Markdown") + blanks(8)) + QStringLiteral("\n🛑  Error: ")));
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("notes.md"))));
    // The stored entry must be left exactly as it was, neither removed nor replaced.
    EXPECT_EQ(store->entry(path(QStringLiteral("notes.md"))), QByteArray("bplist00 from another system"));
}

TEST_F(PublisherTest, PublishingOneTargetMarksHeadReleasesOnlyWhenWritten)
{
    const ReleasePtr head = addHeadRelease();
    const PublishTargetPtr target = addTarget(addTemplate(Template::kMarkdown, QString()), QStringLiteral("notes.md"));

    // publish() puts a newline after the caller's prefix and marks head releases as published only
    // when the file was written.
    Publisher::Outcome outcome = publisher->publish(*changelog, *target, QStringLiteral("before"));
    EXPECT_EQ(outcome.messages, QStringLiteral("before\n") + firstLine(QStringLiteral("Markdown") + blanks(8))
                                    + QStringLiteral("\n🛑 The template is empty: nothing was written."));
    EXPECT_TRUE(head->unpublished());

    // The same target with a template to fill is written, and its head release is now published.
    changelog->templateWithId(target->templateID())->setContent(QStringLiteral("x"));
    outcome = publisher->publish(*changelog, *target, QString());
    EXPECT_TRUE(outcome.written);
    EXPECT_FALSE(head->unpublished());

    // A target that is not in the document's list.
    changelog->config()->setTargets({});
    head->setUnpublished(true);
    // The target is no longer in the document's list. The message starts with the no-targets line,
    // and more follows after it.
    outcome = publisher->publish(*changelog, *target, QString());
    EXPECT_TRUE(outcome.messages.startsWith(QStringLiteral("\nThere are no targets for publication.\n")));
}

TEST_F(PublisherTest, FolderChooserProposesANameAndKeepsABookmark)
{
    const TemplatePtr markdown = addTemplate(Template::kMarkdown, QStringLiteral("x"), QStringLiteral("Release Notes"));
    const TemplatePtr json = addTemplate(QStringLiteral("JSON"), QStringLiteral("x"), QStringLiteral("Feed"));

    // Cancelled: nothing, and no bookmark.
    auto result = publisher->chooseDestination(*changelog, *markdown, chooser);
    // Cancelled: no result, nothing bookmarked, and exactly one folder request with the texts the
    // dialog shows.
    EXPECT_FALSE(result.has_value());
    EXPECT_TRUE(store->paths().isEmpty());
    ASSERT_EQ(chooser.folderRequests.size(), 1);
    const ChooserRequest &request = chooser.folderRequests.first();
    EXPECT_EQ(request.title, QStringLiteral("Publishing destination"));
    EXPECT_EQ(request.prompt, QStringLiteral("Select"));
    EXPECT_EQ(request.message, QStringLiteral("Select the location for the variant to be published."));
    EXPECT_EQ(request.nameFieldLabel, QStringLiteral("Changelog file name"));
    // The proposed name joins the document's base name and the template's name without a
    // separator, then adds the Markdown extension.
    EXPECT_EQ(request.proposedName, QStringLiteral("my_apprelease_notes.md"));
    EXPECT_EQ(request.allowedTypes, QList<ContentType>{ContentType::markdown()});

    // Chosen: the folder, bookmarked under its path.
    chooser.folder = QUrl::fromLocalFile(dir.path());
    LogCapture log;
    // JSON has no content type, so the dialog allows every type and an info line says so. The
    // chosen folder is bookmarked under its path and a debug line is logged.
    result = publisher->chooseDestination(*changelog, *json, chooser);
    ASSERT_TRUE(result && std::holds_alternative<QUrl>(*result));
    EXPECT_EQ(std::get<QUrl>(*result), QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(store->paths(), QStringList{dir.path()});
    EXPECT_EQ(chooser.folderRequests.last().proposedName, QStringLiteral("my_appfeed"));
    EXPECT_TRUE(chooser.folderRequests.last().allowedTypes.isEmpty());
    EXPECT_TRUE(log.contains(kGlobal, LogLevel::Info, QStringLiteral("All extensions allowed")));
    EXPECT_TRUE(log.contains(kGlobal, LogLevel::Debug, QStringLiteral("🛡️ Save ") + dir.path() + QStringLiteral(" to UserDefaults")));

    // A folder that vanished cannot be bookmarked.
    chooser.folder = QUrl::fromLocalFile(path(QStringLiteral("gone")));
    // A folder that does not exist cannot be bookmarked, and the result is the BookmarkingFailed
    // error.
    result = publisher->chooseDestination(*changelog, *json, chooser);
    ASSERT_TRUE(result && std::holds_alternative<TQError>(*result));
    EXPECT_EQ(std::get<TQError>(*result), TQError::BookmarkingFailed);
}

TEST_F(PublisherTest, RepointingWritesANewFileNamedAfterTheTitle)
{
    changelog->config()->setChangelogTitle(QStringLiteral("My App Notes"));
    const ReleasePtr head = addHeadRelease();
    const TemplatePtr markdown = addTemplate(Template::kMarkdown, QStringLiteral("md"));
    const TemplatePtr html = addTemplate(Template::kHTML, QStringLiteral("html"), QStringLiteral("Page"), QStringLiteral("htm"));
    // A target without a template, pointing at old.txt, with Markdown as its kind.
    const PublishTargetPtr target = addTarget(nullptr, QStringLiteral("old.txt"));
    const QUuid id = target->id();
    int signals_ = 0;
    // Counts objectWillChange emissions, to show that a cancelled repoint leaves the target
    // untouched.
    auto subscription = target->objectWillChange.connect([&] { ++signals_; });

    // Cancelled: nothing changes and nothing is said.
    LogCapture log;
    EXPECT_EQ(publisher->repoint(*changelog, *target, *markdown, chooser), std::nullopt);
    EXPECT_TRUE(log.texts(QStringLiteral("Publish"), LogLevel::Error).isEmpty());
    EXPECT_EQ(target->type(), QStringLiteral("Markdown"));
    EXPECT_EQ(target->destinationURL(), url(QStringLiteral("old.txt")));
    EXPECT_EQ(signals_, 0);

    // A folder that cannot be bookmarked is reported.
    chooser.folder = QUrl::fromLocalFile(path(QStringLiteral("gone")));
    // A folder that cannot be bookmarked returns the failure text, logs it under "Publish" and
    // keeps the old destination.
    EXPECT_EQ(publisher->repoint(*changelog, *target, *markdown, chooser),
              QStringLiteral("\n🛑 Choosing Directory failed: Bookmarking Failed"));
    EXPECT_TRUE(log.contains(QStringLiteral("Publish"), LogLevel::Error,
                             QStringLiteral("🛑 Choosing Directory failed: Bookmarking Failed")));
    EXPECT_EQ(target->destinationURL(), url(QStringLiteral("old.txt")));

    QTemporaryDir folder;
    chooser.folder = QUrl::fromLocalFile(folder.path());
    QString messages = publisher->repoint(*changelog, *target, *markdown, chooser).value_or(QString());
    // The new file is named from the document title, "My App Notes" becoming "my_app_notes", with
    // the Markdown extension. It is written at once and marks the head release as published.
    const QString file = QDir(folder.path()).filePath(QStringLiteral("my_app_notes.md"));
    EXPECT_EQ(messages, QStringLiteral("\n") + firstLine(QStringLiteral("Markdown") + blanks(8))
                            + QStringLiteral("✅ Written file to 💾 ") + QUrl::fromLocalFile(file).toString());
    EXPECT_EQ(read(file), "filled[md|en|99999]");
    EXPECT_EQ(target->templateID(), markdown->id());
    EXPECT_EQ(target->fileName(), QStringLiteral("my_app_notes"));
    // The target keeps its id, so it is repointed in place and not replaced.
    EXPECT_EQ(target->id(), id);
    EXPECT_FALSE(head->unpublished());
    EXPECT_GE(signals_, 1);

    // HTML: the extension the file type's type prefers, not the file type.
    publisher->repoint(*changelog, *target, *html, chooser);
    EXPECT_EQ(target->type(), QStringLiteral("HTML"));
    EXPECT_EQ(target->destinationURL(), QUrl::fromLocalFile(QDir(folder.path()).filePath(QStringLiteral("my_app_notes.html"))));
    EXPECT_EQ(read(QDir(folder.path()).filePath(QStringLiteral("my_app_notes.html"))), "filled[html|en|99999]");

    // A title that tries to leave the folder stays inside it.
    changelog->config()->setChangelogTitle(QStringLiteral("../../escape/me"));
    // The title "../../escape/me" is made into a file name that lies directly in the chosen
    // folder, and that file is written.
    publisher->repoint(*changelog, *target, *markdown, chooser);
    const QString repointed = target->destinationURL()->toLocalFile();
    EXPECT_EQ(QFileInfo(repointed).absolutePath(), folder.path());
    EXPECT_TRUE(QFileInfo::exists(repointed));
}

TEST_F(PublisherTest, RowDestinationChooserPointsTheTargetAtTheChosenFile)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("x"), QStringLiteral("T"), QStringLiteral("md"));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("old.md"));

    // Cancelled: no result and the destination is unchanged. The one save request proposes the
    // document's base name, allows Markdown and starts in the folder of the current destination.
    EXPECT_EQ(publisher->chooseTargetDestination(*changelog, *target, chooser, QStringLiteral("kept")), std::nullopt);
    ASSERT_EQ(chooser.saveRequests.size(), 1);
    EXPECT_EQ(chooser.saveRequests.first().proposedName, QStringLiteral("my_app"));
    EXPECT_EQ(chooser.saveRequests.first().message, QStringLiteral("Select the location and name for the variant to be published."));
    EXPECT_EQ(chooser.saveRequests.first().allowedTypes, QList<ContentType>{ContentType::markdown()});
    EXPECT_EQ(chooser.saveRequests.first().startFolder, dir.path());
    EXPECT_EQ(target->destinationURL(), url(QStringLiteral("old.md")));

    // A place of its own, chosen now: written, then bookmarked.
    QTemporaryDir other;
    // A name with several dots. The file name keeps "release.notes" and drops only the last
    // extension.
    const QString file = QDir(other.path()).filePath(QStringLiteral("release.notes.md"));
    chooser.saveFile = QUrl::fromLocalFile(file);
    const std::optional<QString> messages = publisher->chooseTargetDestination(*changelog, *target, chooser, QStringLiteral("kept"));
    ASSERT_TRUE(messages);
    EXPECT_EQ(*messages, QStringLiteral("kept\n") + firstLine(QStringLiteral("Markdown") + blanks(8))
                             + QStringLiteral("✅ Written file to 💾 ") + QUrl::fromLocalFile(file).toString());
    EXPECT_EQ(target->fileName(), QStringLiteral("release.notes"));
    // After the write, a bookmark entry exists for the chosen file itself.
    EXPECT_TRUE(store->entry(file));

    // A place that cannot be written: no bookmark either.
    chooser.saveFile = QUrl::fromLocalFile(path(QStringLiteral("missing-folder/x.md")));
    // A file in a folder that does not exist cannot be written, and the message ends with the
    // bookmark failure line as spelled there.
    const std::optional<QString> failed = publisher->chooseTargetDestination(*changelog, *target, chooser, QString());
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->contains(QStringLiteral("\n🛑 Failed writing to URL: ")));
    EXPECT_TRUE(failed->endsWith(QStringLiteral("\n🛑  Creating  bookmark  failed")));

    // A document without templates: the target's kind decides the file type.
    changelog->setTemplates({});
    // With no templates in the document, the target's Rich Text kind alone picks the offered
    // types.
    target->setType(Template::kRichText);
    // Without a chosen file the dialog counts as cancelled, so only the request it was given is
    // checked.
    chooser.saveFile.reset();
    publisher->chooseTargetDestination(*changelog, *target, chooser, QString());
    EXPECT_EQ(chooser.saveRequests.last().allowedTypes, (QList<ContentType>{ContentType::rtfd(), ContentType::rtf()}));
}

TEST_F(PublisherTest, NewDestinationAddsAPublishedTarget)
{
    const ReleasePtr head = addHeadRelease();
    changelog->config()->setDefaultLangLocale(QStringLiteral("de"));
    changelog->setDocumentURL(url(QStringLiteral("doc.tallyquill")));
    const TemplatePtr rich = addTemplate(Template::kRichText, QStringLiteral("styled"));

    // Cancelled: no target is added. Rich text offers the package type first, then the single-file
    // type.
    EXPECT_EQ(publisher->addDestination(*changelog, rich, chooser, QStringLiteral("m")), std::nullopt);
    EXPECT_TRUE(changelog->config()->targets().isEmpty());
    EXPECT_EQ(chooser.saveRequests.first().allowedTypes, (QList<ContentType>{ContentType::rtfd(), ContentType::rtf()}));

    // A chosen file adds one selected target for the template. It takes the document's default
    // language "de", the file name without extension, the folder as its URL and the document's
    // URL.
    chooser.saveFile = url(QStringLiteral("my_app.rtfd"));
    QSignalSpy edited(changelog.get(), &Changelog::contentChanged);
    const std::optional<QString> messages = publisher->addDestination(*changelog, rich, chooser, QStringLiteral("m"));
    ASSERT_TRUE(messages);
    EXPECT_EQ(*messages, QStringLiteral("m\n") + firstLine(QStringLiteral("Rich Text") + blanks(7))
                             + QStringLiteral("✅ Written file to 💾 ") + url(QStringLiteral("my_app.rtfd")).toString());
    ASSERT_EQ(changelog->config()->targets().size(), 1);
    const PublishTargetPtr target = changelog->config()->targets().first();
    EXPECT_EQ(target->templateID(), rich->id());
    EXPECT_EQ(target->type(), Template::kRichText);
    EXPECT_EQ(target->language(), QStringLiteral("de"));
    EXPECT_TRUE(target->publish());
    EXPECT_EQ(target->fileName(), QStringLiteral("my_app"));
    EXPECT_EQ(target->url(), QUrl::fromLocalFile(dir.path()));
    EXPECT_EQ(target->documentURL(), url(QStringLiteral("doc.tallyquill")));
    // The fake rich-text filling wrote "styled", the language de and no release limit into the
    // package.
    EXPECT_EQ(read(path(QStringLiteral("my_app.rtfd/TXT.rtf"))), "styled|de|99999");
    EXPECT_FALSE(head->unpublished());
    // Adding the target and marking the head release as published together give exactly one
    // content edit.
    EXPECT_EQ(edited.count(), 1);
    EXPECT_TRUE(store->entry(path(QStringLiteral("my_app.rtfd"))));
}

TEST_F(PublisherTest, AChosenFileStaysChosenWhenNothingWasWrittenOrItWasDeleted)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QString(), QStringLiteral("T"), QStringLiteral("md"));
    QTemporaryDir other;
    const QString file = QDir(other.path()).filePath(QStringLiteral("notes.md"));
    chooser.saveFile = QUrl::fromLocalFile(file);

    // The first publish writes nothing: the template is empty.
    const std::optional<QString> first = publisher->addDestination(*changelog, templ, chooser, QString());
    // Even though the empty template wrote nothing, no bookmark failure is reported, and the
    // target keeps the chosen file.
    ASSERT_TRUE(first);
    EXPECT_FALSE(first->contains(QStringLiteral("Creating  bookmark  failed")));
    EXPECT_FALSE(QFileInfo::exists(file));
    const PublishTargetPtr target = changelog->config()->targets().first();

    // After a restart, with a template to fill, it is written.
    templ->setContent(QStringLiteral("x"));
    // A new store reading the same settings file and a new publisher stand for a restart. The
    // target's chosen file must still be allowed there.
    auto restartedStore = std::make_unique<BookmarkStore>(QDir(settingsDir.path()).filePath(QStringLiteral("Bookmarks.conf")));
    Publisher restarted(*restartedStore, fakeBackend());
    Publisher::Outcome outcome = restarted.publishTarget(*changelog, *target, QString());
    EXPECT_TRUE(outcome.written) << outcome.messages.toStdString();
    EXPECT_EQ(read(file), QStringLiteral("filled[x|%1|99999]").arg(target->language()).toUtf8());

    // The user deletes the published file: the next publish writes it anew.
    ASSERT_TRUE(QFile::remove(file));
    // The file was deleted by hand; publishing writes it again at the same place.
    outcome = restarted.publishTarget(*changelog, *target, QString());
    EXPECT_TRUE(outcome.written) << outcome.messages.toStdString();
    EXPECT_TRUE(QFileInfo::exists(file));

    // Its folder is gone: reported, nothing made.
    ASSERT_TRUE(QFile::remove(file));
    // With its folder removed, the target fails with a stop line and the folder is not created
    // again.
    ASSERT_TRUE(QDir(other.path()).removeRecursively());
    outcome = restarted.publishTarget(*changelog, *target, QString());
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("🛑")));
    EXPECT_FALSE(QFileInfo::exists(other.path()));
}

TEST_F(PublisherTest, ARunFillsTargetsSideBySideUnlessOneWritesInsideAnother)
{
    // A filling that counts the fillings under way and waits, for a while at
    // most, until as many as `together` have begun.
    struct Fillings {
        // begun counts fillings started since the last reset, and underWay those currently
        // running, with its highest value in mostUnderWay. together is how many must have begun
        // before each may go on. allMet turns false once any wait runs out.
        std::mutex lock;
        std::condition_variable changed;
        int begun = 0;
        int underWay = 0;
        int mostUnderWay = 0;
        int together = 1;
        bool allMet = true;
    } fillings;
    // Each filling records its start and then waits until together fillings have begun, for up to
    // 20 seconds, or not at all when together is 1. It then sleeps 20 ms and counts itself done.
    // With together at 2, a run that fills in turn makes the first wait time out and allMet false.
    const auto filling = [&] {
        {
            std::unique_lock<std::mutex> locked(fillings.lock);
            ++fillings.begun;
            fillings.mostUnderWay = std::max(fillings.mostUnderWay, ++fillings.underWay);
            fillings.changed.notify_all();
            // wait_for with a predicate returns the predicate's value, so met is false only when
            // time ran out before enough fillings had begun.
            const bool met = fillings.changed.wait_for(locked, std::chrono::seconds(fillings.together > 1 ? 20 : 0),
                                                       [&] { return fillings.begun >= fillings.together; });
            fillings.allMet = fillings.allMet && met;
        }
        // Room for another filling to begin meanwhile.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::lock_guard<std::mutex> locked(fillings.lock);
        --fillings.underWay;
    };
    // Resets the start counters between runs. underWay goes back to zero on its own, and allMet is
    // not reset, so a timeout in an earlier run still shows.
    const auto expectTogether = [&](int together) {
        fillings.begun = 0;
        fillings.mostUnderWay = 0;
        fillings.together = together;
    };
    PublishingBackend backend = fakeBackend();
    const auto fillText = backend.fillText;
    // Wraps the fake text and rich-text fillings so that each one passes through filling() first
    // and keeps the fake's result.
    backend.fillText = [&](const QString &text, const QString &language, const Changelog &changelog, int limit,
                           const QString &kind) {
        filling();
        return fillText(text, language, changelog, limit, kind);
    };
    const auto fillRichText = backend.fillRichText;
    backend.fillRichText = [&](const AttributedString &text, const QString &language, const Changelog &changelog,
                               int limit) {
        filling();
        return fillRichText(text, language, changelog, limit);
    };
    const Publisher sideBySide(*store, backend);
    const TemplatePtr notes = addTemplate(Template::kMarkdown, QStringLiteral("notes"));
    const TemplatePtr news = addTemplate(Template::kHTML, QStringLiteral("news"));

    // Two places: both fillings are under way at once.
    const QList<PublishTargetPtr> apart{addTarget(notes, QStringLiteral("notes.md")),
                                        addTarget(news, QStringLiteral("news.html"))};
    // Two different files: both fillings must be running at once, each waiting for the other.
    expectTogether(2);
    const QList<Publisher::Outcome> run = sideBySide.publishTargets(*changelog, apart, QString());
    EXPECT_TRUE(fillings.allMet);
    EXPECT_EQ(fillings.mostUnderWay, 2);
    ASSERT_EQ(run.size(), 2);
    EXPECT_TRUE(run[0].written && run[1].written);
    EXPECT_EQ(read(path(QStringLiteral("notes.md"))), "filled[notes|en|99999]");
    EXPECT_EQ(read(path(QStringLiteral("news.html"))), "filled[news|en|99999]");

    // One place: side by side too, and the later target's file stays.
    const QList<PublishTargetPtr> together{addTarget(notes, QStringLiteral("same.md")),
                                           addTarget(news, QStringLiteral("same.md"))};
    // Two targets on one file still fill side by side, and the later target's text stays in the
    // file.
    expectTogether(2);
    const QList<Publisher::Outcome> onePlace = sideBySide.publishTargets(*changelog, together, QString());
    EXPECT_TRUE(fillings.allMet);
    EXPECT_EQ(fillings.mostUnderWay, 2);
    ASSERT_EQ(onePlace.size(), 2);
    EXPECT_TRUE(onePlace[0].written && onePlace[1].written);
    EXPECT_EQ(read(path(QStringLiteral("same.md"))), "filled[news|en|99999]");

    // A file inside another target's package: one filling after the other,
    // so the file goes into the package just written.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("notes.rtfd"))));
    // The second file lies inside the first target's package, so the fillings must run in turn: no
    // waiting, and never more than one running. The inner file ends up in the freshly written
    // package.
    const QList<PublishTargetPtr> inside{
        addTarget(addTemplate(Template::kRichText, QStringLiteral("rich")), QStringLiteral("notes.rtfd")),
        addTarget(notes, QStringLiteral("notes.rtfd/inside.md"))};
    ASSERT_TRUE(store->save(path(QStringLiteral("notes.rtfd"))));
    expectTogether(1);
    const QList<Publisher::Outcome> inTurn = sideBySide.publishTargets(*changelog, inside, QString());
    EXPECT_EQ(fillings.begun, 2);
    EXPECT_EQ(fillings.mostUnderWay, 1);
    ASSERT_EQ(inTurn.size(), 2);
    EXPECT_TRUE(inTurn[0].written && inTurn[1].written);
    EXPECT_EQ(read(path(QStringLiteral("notes.rtfd/TXT.rtf"))), "rich|en|99999");
    EXPECT_EQ(read(path(QStringLiteral("notes.rtfd/inside.md"))), "filled[notes|en|99999]");
}

// A filling that throws fails its own target only, with a line of its own:
// the other targets of the run keep their files, message lines and log lines,
// in order, one by one as in a run.
TEST_F(PublisherTest, AFillingThatThrowsFailsItsTargetAlone)
{
    // The wrapped text filling throws bad_alloc for the text "no memory" and runtime_error for
    // "broken". The rich-text filling throws for "broken".
    PublishingBackend backend = fakeBackend();
    const auto fillText = backend.fillText;
    backend.fillText = [&](const QString &text, const QString &language, const Changelog &changelog, int limit,
                           const QString &kind) {
        if (text == QStringLiteral("no memory"))
            throw std::bad_alloc();
        if (text == QStringLiteral("broken"))
            throw std::runtime_error("the engine broke");
        return fillText(text, language, changelog, limit, kind);
    };
    const auto fillRichText = backend.fillRichText;
    backend.fillRichText = [&](const AttributedString &text, const QString &language, const Changelog &changelog,
                               int limit) {
        if (text.text() == QStringLiteral("broken"))
            throw std::runtime_error("the rich engine broke");
        return fillRichText(text, language, changelog, limit);
    };
    const Publisher throwing(*store, backend);
    write(path(QStringLiteral("broken.md")), "old contents");
    const QList<PublishTargetPtr> targets{
        addTarget(addTemplate(Template::kMarkdown, QStringLiteral("first")), QStringLiteral("first.md")),
        addTarget(addTemplate(Template::kMarkdown, QStringLiteral("broken")), QStringLiteral("broken.md")),
        addTarget(addTemplate(Template::kRichText, QStringLiteral("broken")), QStringLiteral("broken.rtfd")),
        addTarget(addTemplate(Template::kHTML, QStringLiteral("no memory")), QStringLiteral("memory.html")),
        addTarget(addTemplate(Template::kRichText, QStringLiteral("rich")), QStringLiteral("rich.rtfd")),
        addTarget(addTemplate(Template::kHTML, QStringLiteral("last")), QStringLiteral("last.html"))};
    // The line a throwing filling gets. bad_alloc is reported as "There was not enough memory."
    // and any other exception by its what() text.
    const QString failed = QStringLiteral("\n🛑 Publishing failed unexpectedly, the file was left as it was: ");
    const QStringList expected{
        firstLine(QStringLiteral("Markdown") + blanks(8)) + QStringLiteral("✅ Written file to 💾 ")
            + url(QStringLiteral("first.md")).toString(),
        firstLine(QStringLiteral("Markdown") + blanks(8)) + failed + QStringLiteral("the engine broke"),
        firstLine(QStringLiteral("Rich Text") + blanks(7)) + failed + QStringLiteral("the rich engine broke"),
        firstLine(QStringLiteral("HTML") + blanks(12)) + failed + QStringLiteral("There was not enough memory."),
        firstLine(QStringLiteral("Rich Text") + blanks(7)) + QStringLiteral("✅ Written file to 💾 ")
            + url(QStringLiteral("rich.rtfd")).toString(),
        firstLine(QStringLiteral("HTML") + blanks(12)) + QStringLiteral("✅ Written file to 💾 ")
            + url(QStringLiteral("last.html")).toString()};
    // Shared by the run and by the one-by-one pass. It checks each target's messages and written
    // flag and the three error logs naming their URLs. It also checks one end-of-access log line
    // per target in target order, the files left, and that no hidden entry remains.
    const auto check = [&](const QList<Publisher::Outcome> &outcomes, const LogCapture &log) {
        ASSERT_EQ(outcomes.size(), expected.size());
        for (qsizetype i = 0; i < outcomes.size(); ++i) {
            EXPECT_EQ(outcomes[i].messages, expected[i]);
            EXPECT_EQ(outcomes[i].written, expected[i].contains(QStringLiteral("✅")));
        }
        EXPECT_EQ(log.texts(kGlobal, LogLevel::Error),
                  (QStringList{QStringLiteral("🛑 Publishing failed unexpectedly: the engine broke, ")
                                   + url(QStringLiteral("broken.md")).toString(),
                               QStringLiteral("🛑 Publishing failed unexpectedly: the rich engine broke, ")
                                   + url(QStringLiteral("broken.rtfd")).toString(),
                               QStringLiteral("🛑 Publishing failed unexpectedly: There was not enough memory., ")
                                   + url(QStringLiteral("memory.html")).toString()}));
        // Every target's use of its destination ends, in target order.
        const QStringList ends = log.texts().filter(QStringLiteral("stopAccessingSecurityScopedResource"));
        ASSERT_EQ(ends.size(), targets.size());
        for (qsizetype i = 0; i < ends.size(); ++i)
            EXPECT_TRUE(ends[i].endsWith(targets[i]->destinationURL()->toString())) << ends[i].toStdString();
        EXPECT_EQ(read(path(QStringLiteral("first.md"))), "filled[first|en|99999]");
        // broken.md keeps its old contents, and neither broken.rtfd nor memory.html is created.
        EXPECT_EQ(read(path(QStringLiteral("broken.md"))), "old contents");
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("broken.rtfd"))));
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("memory.html"))));
        EXPECT_EQ(read(path(QStringLiteral("rich.rtfd/TXT.rtf"))), "rich|en|99999");
        EXPECT_EQ(read(path(QStringLiteral("last.html"))), "filled[last|en|99999]");
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Hidden | QDir::AllEntries | QDir::NoDotAndDotDot).filter(
                      QRegularExpression(QStringLiteral("^\\."))),
                  QStringList());
    };

    {
        LogCapture log;
        QList<Publisher::Outcome> run;
        // No exception may leave publishTargets; each one must be turned into its target's failure
        // line.
        ASSERT_NO_THROW(run = throwing.publishTargets(*changelog, targets, QString()));
        check(run, log);
    }
    {
        LogCapture log;
        QList<Publisher::Outcome> oneByOne;
        for (const PublishTargetPtr &target : targets)
            ASSERT_NO_THROW(oneByOne.append(throwing.publishTarget(*changelog, *target, QString())));
        check(oneByOne, log);
    }
}

// fileBaseName lowercases the title and turns slashes, backslashes and whitespace into "_". It
// turns ".." into "_" and an empty title into "changelog". For example, "../../etc/passwd" gives
// two "__" pairs and then "etc_passwd", while the single dot in "v1.2" stays.
TEST(PublisherFileNames, TitlesNeverLeaveTheirFolder)
{
    const struct
    {
        QString title;
        QString name;
    } cases[] = {
        {QStringLiteral("My App"), QStringLiteral("my_app")},
        {QStringLiteral("Changelog"), QStringLiteral("changelog")},
        {QString(), QStringLiteral("changelog")},
        {QStringLiteral("a/b\\c"), QStringLiteral("a_b_c")},
        {QStringLiteral(".."), QStringLiteral("_")},
        {QStringLiteral("../../etc/passwd"), QStringLiteral("____etc_passwd")},
        {QStringLiteral("v1.2 notes"), QStringLiteral("v1.2_notes")},
        {QStringLiteral("tab\there"), QStringLiteral("tab_here")},
    };
    for (const auto &c : cases) {
        const QString name = Publisher::fileBaseName(c.title);
        EXPECT_EQ(name, c.name) << c.title.toStdString();
        // No result may contain a slash or two dots in a row.
        EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QLatin1String("..")));
    }
}

TEST(PublisherContentTypes, SaveDialogAndRepointingTypes)
{
    // For the save dialog a known kind maps to its own type. HTML with an unknown extension falls
    // back to plain text, and HTML with "htm" resolves to the text/html type.
    EXPECT_EQ(ContentType::forSaveDialog(QStringLiteral("Markdown"), QStringLiteral("md")), ContentType::markdown());
    EXPECT_EQ(ContentType::forSaveDialog(QStringLiteral("Rich Text"), QString()), ContentType::rtfd());
    EXPECT_EQ(ContentType::forSaveDialog(QStringLiteral("HTML"), QStringLiteral("nosuchext")), ContentType::text());
    EXPECT_EQ(ContentType::forSaveDialog(QStringLiteral("Plain"), QString()), ContentType::plainText());
    EXPECT_EQ(ContentType::forSaveDialog(QStringLiteral("HTML"), QStringLiteral("htm")).identifier(), QStringLiteral("text/html"));

    // For repointing, HTML with an unknown extension still gets the HTML type, Markdown ignores a
    // "txt" extension, and a kind with no type of its own uses its extension when there is one and
    // plain text otherwise.
    EXPECT_EQ(ContentType::forRepointedTarget(QStringLiteral("HTML"), QStringLiteral("htm")).preferredExtension(), QStringLiteral("html"));
    EXPECT_EQ(ContentType::forRepointedTarget(QStringLiteral("HTML"), QStringLiteral("nosuchext")), ContentType::html());
    EXPECT_EQ(ContentType::forRepointedTarget(QStringLiteral("Markdown"), QStringLiteral("txt")), ContentType::markdown());
    EXPECT_EQ(ContentType::forRepointedTarget(QStringLiteral("JSON"), QStringLiteral("json")).preferredExtension(), QStringLiteral("json"));
    EXPECT_EQ(ContentType::forRepointedTarget(QStringLiteral("JSON"), QString()), ContentType::text());
    // The Markdown type's identifier is the application's identifier followed by ".markdown".
    EXPECT_EQ(ContentType::markdown().identifier(), AppIdentity::identifier() + QStringLiteral(".markdown"));

    // Rich text is offered as a package and as one file, the template's own first.
    const struct
    {
        QString fileType;
        QList<ContentType> offered;
        ContentType repointed;
    } rich[] = {
        {QString(), {ContentType::rtfd(), ContentType::rtf()}, ContentType::rtfd()},
        {QStringLiteral("rtfd"), {ContentType::rtfd(), ContentType::rtf()}, ContentType::rtfd()},
        {QStringLiteral("rtf"), {ContentType::rtf(), ContentType::rtfd()}, ContentType::rtf()},
        {QStringLiteral("RTF"), {ContentType::rtf(), ContentType::rtfd()}, ContentType::rtf()},
    };
    for (const auto &c : rich) {
        EXPECT_EQ(ContentType::saveDialogTypes(QStringLiteral("Rich Text"), c.fileType), c.offered) << c.fileType.toStdString();
        EXPECT_EQ(ContentType::forRepointedTarget(QStringLiteral("Rich Text"), c.fileType), c.repointed);
    }
    // The dialog filters name each rich-text type with its extension pattern.
    EXPECT_EQ(ContentType::rtf().nameFilter(), QStringLiteral("Rich Text (*.rtf)"));
    EXPECT_EQ(ContentType::rtfd().nameFilter(), QStringLiteral("Rich Text with Attachments (*.rtfd)"));
    EXPECT_EQ(ContentType::saveDialogTypes(QStringLiteral("Markdown"), QStringLiteral("md")), QList<ContentType>{ContentType::markdown()});
    // fileName appends the type's preferred extension to the base name.
    EXPECT_EQ(ContentType::markdown().fileName(QStringLiteral("notes")), QStringLiteral("notes.md"));
}
