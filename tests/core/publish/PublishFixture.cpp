/*
 * Builds the shared publishing fixture: a bookmark store on a settings file in its own folder, a
 * publisher over that store and a fake backend, and a changelog whose title is set. The helpers
 * add templates, targets and a head release to the changelog. Each target's file or folder is also
 * saved in the store so the publisher may write there. File helpers read and write raw bytes.
 */
#include "PublishFixture.h"

#include "platform/FileAccess.h"

#include <QFileInfo>

namespace tq::test {

// Relies on the header's field order: settingsDir comes before store, and store before publisher,
// which is given the store.
PublishFixture::PublishFixture()
    : store(std::make_unique<BookmarkStore>(QDir(settingsDir.path()).filePath(QStringLiteral("Bookmarks.conf")))),
      publisher(std::make_unique<Publisher>(*store, fakeBackend())), changelog(Changelog::create())
{
    changelog->config()->setChangelogTitle(QStringLiteral("My App"));
}

PublishingBackend PublishFixture::fakeBackend()
{
    PublishingBackend backend;
    // A text containing "{{broken" yields no bytes and an error. Otherwise text "Hi", language
    // "en" and limit 3 yield "filled[Hi|en|3]".
    backend.fillText = [](const QString &text, const QString &language, const Changelog &, int limit, const QString &) {
        if (text.contains(QStringLiteral("{{broken")))
            return FilledText{{}, QStringLiteral("🐞 Unclosed section at line 1")};
        return FilledText{{QStringLiteral("filled[%1|%2|%3]").arg(text, language).arg(limit).toUtf8()}, std::nullopt};
    };
    // Appends "|language|limit" to the rich text; for example "en" and 3 append "|en|3".
    backend.fillRichText = [](const AttributedString &text, const QString &language, const Changelog &, int limit) {
        AttributedString filled = text;
        filled.append(QStringLiteral("|%1|%2").arg(language).arg(limit));
        return filled;
    };
    // Makes a staging folder next to the destination and writes the text into TXT.rtf inside it. A
    // failed mkdir or open returns an empty StagedFile with the error set.
    backend.stageRtfdPackage = [](const AttributedString &text, const QString &path, QString *error) {
        const QString staging = FileAccess::stagingPath(path, u"new");
        if (!QDir().mkdir(staging)) {
            *error = QStringLiteral("cannot make the package");
            return StagedFile();
        }
        // It takes the place of nothing or of a folder.
        StagedFile staged(staging, path, [](const QString &at, const QString &, QString *refused) {
            const FileAccess::Kind kind = FileAccess::kindAt(at);
            if (kind == FileAccess::Kind::Missing || kind == FileAccess::Kind::Folder)
                return true;
            *refused = QStringLiteral("not a package");
            return false;
        });
        QFile file(QDir(staging).filePath(QStringLiteral("TXT.rtf")));
        if (!file.open(QIODevice::WriteOnly)) {
            *error = file.errorString();
            return StagedFile();
        }
        file.write(text.text().toUtf8());
        return staged;
    };
    return backend;
}

TemplatePtr PublishFixture::addTemplate(const QString &type, const QString &content, const QString &title,
                                        const QString &fileType)
{
    // Rich-text templates carry their content as an attributed string, all other types as plain
    // text.
    TemplatePtr templ = type == Template::kRichText
                            ? Template::create(type, fileType, title, QString(), AttributedString(content))
                            : Template::create(type, fileType, title, content, AttributedString());
    // The template map is copied, changed and set back, keyed by the template's id text.
    TemplateMap templates = changelog->templates();
    templates.insert(templ->idText(), templ);
    changelog->setTemplates(templates);
    return templ;
}

// A null template leaves the template id and type unset. The file name is the complete base name,
// so "notes.md" gives "notes" and "a.tar.gz" gives "a.tar".
PublishTargetPtr PublishFixture::addTarget(const TemplatePtr &templ, const QString &fileName, bool publish)
{
    auto target = std::make_shared<PublishTarget>();
    if (templ) {
        target->setTemplateID(templ->id());
        target->setType(templ->type());
    }
    target->setPublish(publish);
    target->setDestinationURL(url(fileName));
    target->setFileName(QFileInfo(fileName).completeBaseName());
    QList<PublishTargetPtr> targets = changelog->config()->targets();
    targets.append(target);
    changelog->config()->setTargets(targets);
    // An existing file is saved itself. Otherwise the test folder is saved, so a file not written
    // yet is covered as a file directly inside a chosen folder.
    const QString chosen = QFileInfo::exists(path(fileName)) ? path(fileName) : dir.path();
    EXPECT_TRUE(store->save(chosen));
    return target;
}

ReleasePtr PublishFixture::addHeadRelease()
{
    ReleasePtr release = Release::create();
    changelog->addRelease(release);
    // The new release must come back as head of the releases and unpublished; otherwise the test
    // fails here.
    EXPECT_TRUE(release->isHeadOfReleases());
    EXPECT_TRUE(release->unpublished());
    return release;
}

QByteArray PublishFixture::read(const QString &file)
{
    QFile f(file);
    // A file that cannot be opened reads as "<missing>", so it never matches empty content in a
    // comparison.
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

void PublishFixture::write(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The caller supplies the kind already padded; this only adds the prefix and the two tabs.
QString firstLine(const QString &paddedKind)
{
    return QStringLiteral("🗞️ Published ") + paddedKind + QStringLiteral("\t\t");
}

} // namespace tq::test
