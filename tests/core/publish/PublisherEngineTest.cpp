// Publishing with the application's own template engine and rich-text codec.

#include "PublishFixture.h"

#include "LogCapture.h"

#include "model/BuiltInTemplates.h"
#include "model/Change.h"
#include "model/Release.h"
#include "model/Version.h"
#include "platform/FileAccess.h"
#include "render/TemplateBuilder.h"
#include "richtext/RtfdPackage.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

using namespace tq;
using namespace tq::test;

namespace {

// Replaces the fixture's publisher with one on the standard backend. Templates are then filled by
// the application's real template engine and rich text is written as real packages, not through
// the fake backend used elsewhere.
class PublisherEngineTest : public PublishFixture
{
protected:
    PublisherEngineTest() { publisher = std::make_unique<Publisher>(*store, PublishingBackend::standard()); }
};

} // namespace

TEST_F(PublisherEngineTest, TextTemplatesAreFilledOrLeaveTheOldFile)
{
    // An app name containing "&" shows that the filled Markdown is escaped: "Quill & Co" becomes
    // "Quill &amp; Co".
    changelog->config()->setAppName(QStringLiteral("Quill & Co"));
    write(path(QStringLiteral("notes.md")), "old contents");
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("# {{appName}}\n"));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("notes.md"));

    // An empty prefix leaves only this target's own lines in outcome.messages.
    Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_TRUE(outcome.written) << outcome.messages.toStdString();
    EXPECT_EQ(read(path(QStringLiteral("notes.md"))), "# Quill &amp; Co\n");

    // A section that is never closed: a parse error, reported, nothing written.
    templ->setContent(QStringLiteral("{{#releases}}\n{{content}}\n"));
    // The old contents are written again so the check below can tell whether the failed filling
    // touched the file.
    write(path(QStringLiteral("notes.md")), "old contents");
    outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("\n🛑 The template could not be filled, the file was left as it was: 🐞 ")))
        << outcome.messages.toStdString();
    EXPECT_EQ(read(path(QStringLiteral("notes.md"))), "old contents");

    // A text that merely begins like an error is written as it is.
    templ->setContent(QStringLiteral("🐞 Fixed,\nline: 3,\nkind: of bug\n"));
    // The template text is an ordinary line that starts with the same marker the engine uses in
    // its error text. It must still count as filled and be written.
    outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_TRUE(outcome.written);
}

TEST_F(PublisherEngineTest, RichTextIsWrittenAsAPackage)
{
    changelog->config()->setAppName(QStringLiteral("Quill"));
    // Bold covers the whole template text, so reading the package back can show that the style
    // survives the filling.
    TextAttributes bold;
    bold.bold = true;
    AttributedString styled(QStringLiteral("Notes of {{appName}}"), bold);
    const TemplatePtr templ = addTemplate(Template::kRichText, QString());
    templ->setContentRTFD(styled);
    // A file is written at the destination and removed at once, so the destination is absent when
    // publishing starts.
    write(path(QStringLiteral("notes.rtfd")), "a file in the way");
    QFile::remove(path(QStringLiteral("notes.rtfd")));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("notes.rtfd"));

    const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
    ASSERT_TRUE(outcome.written) << outcome.messages.toStdString();
    // Reads the written package back through the codec. Its first character must still be bold and
    // the placeholder must be filled.
    const std::optional<AttributedString> back = RtfdPackage::read(path(QStringLiteral("notes.rtfd")));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->text().trimmed(), QStringLiteral("Notes of Quill"));
    EXPECT_EQ(back->attributesAt(0).bold, std::optional<bool>(true));
    // Written again over itself: the package is replaced whole.
    EXPECT_TRUE(publisher->publishTarget(*changelog, *target, QString()).written);
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("notes.rtfd/TXT.rtf"))).isFile());
}

TEST_F(PublisherEngineTest, RichTextPastTheOutputBudgetIsReportedAndNotWritten)
{
    // A single change of 10,000 characters repeated 2,000 times in one release fills to about
    // 20,000,000 characters. This is expected to pass the rich-text output budget.
    const ChangePtr change = Change::create(TypeEnum::Fixed, QString(10000, u'x'));
    const ReleasePtr release = Release::create();
    release->setVersion(Version::create(1, 0, 0, false, 0, QString()));
    release->setChanges(QList<ChangePtr>(2000, change)); // 20 million characters
    changelog->setReleases({release});
    const TemplatePtr templ = addTemplate(Template::kRichText, QString());
    templ->setContentRTFD(AttributedString(QStringLiteral("{{#releases}}{{#changes}}{{content}}{{/changes}}{{/releases}}")));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("big.rtfd"));

    // The refusal is reported with the template builder's own too-large text, and no package is
    // created at the destination.
    const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
    EXPECT_FALSE(outcome.written);
    EXPECT_TRUE(outcome.messages.contains(QStringLiteral("\n🛑 The template could not be filled, the file was left as it was: ")
                                          + TemplateBuilder::richTextTooLargeText()))
        << outcome.messages.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("big.rtfd"))));
}

namespace {

// Sets the process's umask for the life of the object.
struct ScopedUmask
{
    // umask returns the previous mask, which is kept so the destructor can put it back.
    explicit ScopedUmask(mode_t mask) : old(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old); }
    mode_t old;
};

// Returns the permission bits of path, including the special bits kept by the 07777 mask. When
// stat fails it returns 0, so a missing path never matches an expected mode.
mode_t modeOf(const QString &path)
{
    struct stat info{};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

} // namespace

TEST_F(PublisherEngineTest, RichTextGoesToOneFileOrAPackageByName)
{
    // With umask 022 the expected modes are 0755 for a package folder and 0644 for each written
    // file.
    const ScopedUmask mask(022);
    const TemplatePtr templ = addTemplate(Template::kRichText, QStringLiteral("Notes"));
    // A name ending in .rtf, in any letter case, gives one RTF file. A name ending in .rtfd, or
    // one without an extension, gives a package folder.
    const struct
    {
        QString name;
        bool package;
    } cases[] = {
        {QStringLiteral("notes.rtf"), false},
        {QStringLiteral("NOTES.RTF"), false},
        {QStringLiteral("notes.rtfd"), true},
        {QStringLiteral("notes"), true},
    };
    for (const auto &c : cases) {
        const PublishTargetPtr target = addTarget(templ, c.name);
        const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
        ASSERT_TRUE(outcome.written) << outcome.messages.toStdString();
        const QFileInfo written(path(c.name));
        EXPECT_EQ(written.isDir(), c.package) << c.name.toStdString();
        if (c.package) {
            EXPECT_EQ(modeOf(path(c.name)), mode_t(0755)) << c.name.toStdString();
            EXPECT_EQ(modeOf(path(c.name + QStringLiteral("/TXT.rtf"))), mode_t(0644));
        } else {
            // A single rich-text file must start with the RTF header and must read back with the
            // template's text.
            EXPECT_TRUE(read(path(c.name)).startsWith("{\\rtf1"));
            EXPECT_EQ(readRichTextFile(path(c.name))->text().trimmed(), QStringLiteral("Notes"));
            EXPECT_EQ(modeOf(path(c.name)), mode_t(0644)) << c.name.toStdString();
        }
        // One of these two removals applies to each case: the folder removal for packages and the
        // file removal for single files.
        QDir(path(c.name)).removeRecursively();
        QFile::remove(path(c.name));
    }

    // Text files follow the umask too.
    const PublishTargetPtr text = addTarget(addTemplate(Template::kMarkdown, QStringLiteral("x")), QStringLiteral("a.md"));
    ASSERT_TRUE(publisher->publishTarget(*changelog, *text, QString()).written);
    EXPECT_EQ(modeOf(path(QStringLiteral("a.md"))), mode_t(0644));
}

TEST_F(PublisherEngineTest, RichTextReplacesOnlyWhatIsProvablyItsOwn)
{
    // Each case below publishes rich text over an existing entry. Only entries that are exactly a
    // package written by the codec may be replaced.
    const TemplatePtr templ = addTemplate(Template::kRichText, QStringLiteral("New"));
    // A project folder the user chose once, with a folder of their own inside.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("sources/deep"))));
    write(path(QStringLiteral("sources/main.cpp")), "int main() {}");
    // An earlier package of ours, and one with something else put in it.
    ASSERT_TRUE(RtfdPackage::write(AttributedString(QStringLiteral("Old")), path(QStringLiteral("old.rtfd"))));
    ASSERT_TRUE(RtfdPackage::write(AttributedString(QStringLiteral("Old")), path(QStringLiteral("mixed.rtfd"))));
    write(path(QStringLiteral("mixed.rtfd/diary.txt")), "mine");
    ASSERT_TRUE(RtfdPackage::write(AttributedString(QStringLiteral("Old")), path(QStringLiteral("was-a-package.rtf"))));
    QFile::link(path(QStringLiteral("sources/main.cpp")), path(QStringLiteral("link.rtfd")));

    // Cases: only old.rtfd and was-a-package.rtf are replaced. The plain folder, the same folder
    // given as "sources/.", the package holding a foreign file and the symbolic link are all
    // refused.
    const struct
    {
        QString destination;
        bool replaced;
    } cases[] = {
        {QStringLiteral("sources"), false},
        {QStringLiteral("sources/."), false},
        {QStringLiteral("mixed.rtfd"), false},
        {QStringLiteral("link.rtfd"), false},
        {QStringLiteral("old.rtfd"), true},
        {QStringLiteral("was-a-package.rtf"), true},
    };
    // The chosen folder itself, bookmarked by the template menu's chooser.
    ASSERT_TRUE(store->save(path(QStringLiteral("sources"))));
    for (const auto &c : cases) {
        // The placeholder name only creates the target. Its destination is set to the case's path
        // on the next line.
        const PublishTargetPtr target = addTarget(templ, QStringLiteral("placeholder.rtfd"));
        target->setDestinationURL(url(c.destination));
        const Publisher::Outcome outcome = publisher->publishTarget(*changelog, *target, QString());
        EXPECT_EQ(outcome.written, c.replaced) << c.destination.toStdString() << outcome.messages.toStdString();
        if (!c.replaced) {
            // A refused destination gives a stop line naming its URL and never a success mark.
            EXPECT_TRUE(outcome.messages.contains(QStringLiteral("\n🛑 "))) << c.destination.toStdString();
            EXPECT_TRUE(outcome.messages.contains(url(c.destination).toString())) << c.destination.toStdString();
            EXPECT_FALSE(outcome.messages.contains(QStringLiteral("✅")));
        }
    }
    EXPECT_EQ(read(path(QStringLiteral("sources/main.cpp"))), "int main() {}");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("sources/deep"))).isDir());
    EXPECT_EQ(read(path(QStringLiteral("mixed.rtfd/diary.txt"))), "mine");
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("link.rtfd"))).isSymLink());
    EXPECT_EQ(RtfdPackage::read(path(QStringLiteral("old.rtfd")))->text().trimmed(), QStringLiteral("New"));
    // was-a-package.rtf is replaced by a single RTF file, because its name ends in .rtf.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("was-a-package.rtf"))).isFile());
    // Nothing is left aside.
    for (const QString &name : QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
        EXPECT_FALSE(name.startsWith(QLatin1Char('.'))) << name.toStdString();
}

// Publishes fifteen targets once one by one and once as a run. Every outcome, log line and written
// file must match between the two.
TEST_F(PublisherEngineTest, ARunPublishesAsTargetAfterTargetWould)
{
    // A document with translated releases and changes, and targets of every
    // outcome: filled in two languages, a parse error, a render error, a
    // missing and an empty template, no destination, an unknown kind, rich
    // text, and a text target after each of them.
    changelog->config()->setAppName(QStringLiteral("Quill & Co"));
    // Twelve releases, each with six changes. Versions are 1.r.(r % 3), each release and change
    // has a German translation, and release texts contain angle brackets so the HTML escaping can
    // be checked.
    for (int r = 0; r < 12; ++r) {
        const ReleasePtr release = Release::create();
        release->setVersion(Version::create(1, r, r % 3));
        release->setReleaseDate(QDateTime(QDate(2024, 1 + r % 12, 3), QTime(12, 0)));
        release->setContent(QStringLiteral("Release <%1>").arg(r));
        release->setTranslations({Localization::create(QStringLiteral("de"), QStringLiteral("Ausgabe %1").arg(r))});
        QList<ChangePtr> changes;
        for (int c = 0; c < 6; ++c) {
            const QString text = QStringLiteral("Change %1.%2 \"quoted\"").arg(r).arg(c);
            // Change types cycle through the first ten entries of allCases by (r + c) % 10.
            changes.append(Change::create(TypeEnum::allCases()[std::size_t((r + c) % 10)], text, QString(),
                                          {Localization::create(QStringLiteral("de"), QStringLiteral("DE ") + text)}));
        }
        release->setChanges(changes);
        changelog->addRelease(release);
    }
    const TemplatePtr markdown = addTemplate(Template::kMarkdown, builtInMarkdownTemplate());
    markdown->setTranslations({Localization::create(QStringLiteral("de"), builtInMarkdownTemplateGrouped())});
    const TemplatePtr html = addTemplate(Template::kHTML, builtInHTMLTemplate());
    const TemplatePtr text = addTemplate(Template::kText, builtInTextTemplateGrouped());
    // unclosed has a section that is never closed and gives a parse error. noFilter calls a filter
    // that does not exist and gives a render error. empty has no text at all.
    const TemplatePtr unclosed = addTemplate(Template::kCustom, QStringLiteral("{{#releases}}\n{{content}}\n"));
    const TemplatePtr noFilter = addTemplate(Template::kPlain, QStringLiteral("{{#releases}}{{missing(content)}}{{/releases}}"));
    const TemplatePtr empty = addTemplate(Template::kMarkdown, QString());
    const TemplatePtr rich = addTemplate(Template::kRichText, QStringLiteral("Notes of {{appName}}"));

    QList<PublishTargetPtr> targets;
    // Appends a target with language "en" unless another is given, and returns it so callers can
    // change it further.
    const auto add = [&](const TemplatePtr &templ, const QString &file, const QString &language = QStringLiteral("en")) {
        targets.append(addTarget(templ, file));
        targets.last()->setLanguage(language);
        return targets.last();
    };
    add(markdown, QStringLiteral("en.md"));
    add(markdown, QStringLiteral("de.md"), QStringLiteral("de"));
    add(unclosed, QStringLiteral("unclosed.txt"));
    add(html, QStringLiteral("de.html"), QStringLiteral("de"));
    add(noFilter, QStringLiteral("nofilter.txt"));
    add(text, QStringLiteral("grouped.txt"));
    add(empty, QStringLiteral("empty.md"));
    add(html, QStringLiteral("after-empty.html"));
    add(rich, QStringLiteral("notes.rtfd"));
    add(text, QStringLiteral("after-rich.txt"), QStringLiteral("de"));
    // A target with no template, set to the Plain kind, reaches the missing-template outcome.
    const PublishTargetPtr missing = add(nullptr, QStringLiteral("missing.txt"));
    missing->setType(Template::kPlain);
    add(markdown, QStringLiteral("after-missing.md"));
    // nowhere.md has its destination removed. unknown.json has the kind JSON, which is none of the
    // template kinds.
    add(markdown, QStringLiteral("nowhere.md"))->setDestinationURL(std::nullopt);
    add(text, QStringLiteral("unknown.json"))->setType(QStringLiteral("JSON"));
    add(html, QStringLiteral("last.html"));

    // Lists every entry in the folder whose name is a target's fileName plus an extension. It
    // records the contents, or "package" for folders, so both passes can be compared file by file.
    const auto files = [&] {
        QStringList names;
        for (const PublishTargetPtr &target : targets) {
            for (const QString &file : QDir(dir.path()).entryList({target->fileName() + QStringLiteral(".*")}))
                names.append(file + QStringLiteral(": ") + QString::fromUtf8(QFileInfo(path(file)).isDir() ? "package" : read(path(file))));
        }
        return names;
    };
    // Turns each log record into category/level/text, so both the order and the level of the
    // logging are compared.
    const auto logLines = [](const LogCapture &log) {
        QStringList lines;
        for (const LogRecord &record : log.records())
            lines.append(record.category + QLatin1Char('/') + QString::number(int(record.level)) + QLatin1Char('/') + record.text);
        return lines;
    };

    // One target after the other...
    QList<Publisher::Outcome> oneByOne;
    QStringList oneByOneLog;
    {
        // The capture lives only around the one-by-one loop, so its records hold exactly that
        // pass.
        LogCapture log;
        for (const PublishTargetPtr &target : targets)
            oneByOne.append(publisher->publishTarget(*changelog, *target, QStringLiteral("\n ")));
        oneByOneLog = logLines(log);
    }
    const QStringList oneByOneFiles = files();
    // The folder is emptied between the passes, so the run cannot pass by finding files from the
    // first pass.
    for (const QString &file : QDir(dir.path()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot))
        ASSERT_TRUE(FileAccess::removePath(path(file)));

    // ...and the run.
    LogCapture log;
    // The run must give, per target and in target order, the same messages, written flag, log
    // lines and files as publishing one after the other.
    const QList<Publisher::Outcome> run = publisher->publishTargets(*changelog, targets, QStringLiteral("\n "));
    ASSERT_EQ(run.size(), oneByOne.size());
    for (qsizetype i = 0; i < run.size(); ++i) {
        SCOPED_TRACE(targets[i]->fileName().toStdString());
        EXPECT_EQ(run[i].messages, oneByOne[i].messages);
        EXPECT_EQ(run[i].written, oneByOne[i].written);
    }
    EXPECT_EQ(logLines(log), oneByOneLog);
    EXPECT_EQ(files(), oneByOneFiles);

    // The fixture reaches every outcome.
    EXPECT_TRUE(read(path(QStringLiteral("de.md"))).contains("DE Change 11.5"));
    // HTML escapes the release text: "Release <11>" appears as "Release &lt;11&gt;".
    EXPECT_TRUE(read(path(QStringLiteral("last.html"))).contains("Release &lt;11&gt;"));
    // At least six fillings must have logged their start for the one-by-one pass.
    EXPECT_TRUE(oneByOneLog.filter(QStringLiteral("fillTemplate Start")).size() >= 6);
    // run[2] is unclosed.txt, run[4] is nofilter.txt and run[8] is notes.rtfd.
    EXPECT_TRUE(run[2].messages.contains(QStringLiteral("🐞 ")));
    EXPECT_TRUE(run[4].messages.contains(QStringLiteral("Missing filter")));
    EXPECT_TRUE(run[8].written);
    // Nine of the fifteen targets are written: en.md, de.md, de.html, grouped.txt,
    // after-empty.html, notes.rtfd, after-rich.txt, after-missing.md and last.html.
    EXPECT_EQ(std::count_if(run.begin(), run.end(), [](const Publisher::Outcome &o) { return o.written; }), 9);
}

// Two targets that reach one file through a linked folder: every run gives
// the later target's file, as publishing one after the other does, no target
// fails for it, and nothing hidden is ever left beside the file.
TEST_F(PublisherEngineTest, OneFileReachedThroughTwoPathsGetsTheLaterTargetsFile)
{
    // real is a folder and link is a symbolic link to it. Both are bookmarked, so each target's
    // destination is allowed.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("real"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("real")), path(QStringLiteral("link"))));
    ASSERT_TRUE(store->save(path(QStringLiteral("real"))));
    ASSERT_TRUE(store->save(path(QStringLiteral("link"))));
    // Lists the names inside real that begin with a dot, system entries included, so leftover
    // hidden files from a write show up.
    const auto hiddenEntries = [&] {
        return QDir(path(QStringLiteral("real"))).entryList(QDir::Hidden | QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
            .filter(QRegularExpression(QStringLiteral("^\\.")));
    };

    // The same check for a text file, a rich-text package and a single RTF file.
    const struct
    {
        QString kind;
        QString name;
    } cases[] = {
        {Template::kMarkdown, QStringLiteral("notes.md")},
        {Template::kRichText, QStringLiteral("notes.rtfd")},
        {Template::kRichText, QStringLiteral("notes.rtf")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QList<PublishTargetPtr> targets{
            addTarget(addTemplate(c.kind, QStringLiteral("first")), QStringLiteral("real/") + c.name),
            addTarget(addTemplate(c.kind, QStringLiteral("second")), QStringLiteral("link/") + c.name)};
        // One hundred runs of the two targets. The later target's text must come out every time,
        // and each run must report both targets as written.
        for (int run = 0; run < 100; ++run) {
            const QList<Publisher::Outcome> outcomes = publisher->publishTargets(*changelog, targets, QString());
            ASSERT_EQ(outcomes.size(), 2);
            for (const Publisher::Outcome &outcome : outcomes)
                ASSERT_TRUE(outcome.written) << "run " << run << ": " << outcome.messages.toStdString();
            const QString written = path(QStringLiteral("real/") + c.name);
            // Rich text is read back through the codec and trimmed; text files are read as they
            // are.
            const QString text = c.kind == Template::kRichText ? readRichTextFile(written)->text().trimmed()
                                                               : QString::fromUtf8(read(written));
            ASSERT_EQ(text, QStringLiteral("second")) << "run " << run;
            ASSERT_EQ(hiddenEntries(), QStringList()) << "run " << run;
        }
    }
}
