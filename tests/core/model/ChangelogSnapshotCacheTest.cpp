/*
 * Checks ChangelogSnapshotCache, which builds copies of a Changelog and reuses copies it made for
 * earlier snapshots. variedChangelog builds a document with translations everywhere, tags and
 * categories shared between the configuration and changes, and a release copied from another.
 * Editor, seeded for repeatable runs, applies random edits of 26 kinds to it. Each test compares
 * bytes from archived, the document file contents through TallyquillDocument, between cached
 * snapshots, fresh snapshotChangelog copies and the document itself. It also checks that copies
 * share no object with the document, and that copies of removed releases are let go.
 */
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/ChangelogSnapshot.h"
#include "model/ChangelogSnapshotCache.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Localization.h"
#include "model/NewDocument.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/TallyquillDocument.h"
#include "model/Template.h"
#include "model/Version.h"

#include <QSet>

#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

using namespace tq;

namespace {

// Locales used by random edits; "de" and "fr" already appear in variedChangelog, so edits can add
// a second translation for an existing locale.
const QStringList kLocales = {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("it")};

// Serialises a document to its file bytes; every equality check in this file compares these bytes.
QByteArray archived(const ChangelogPtr &changelog) { return *TallyquillDocument(changelog).fileContents(); }

// A document with something of every kind: releases with translated
// descriptions, changes with translations, tags and categories from the
// configuration, a release that shares another's version.
ChangelogPtr variedChangelog()
{
    // The default document contributes its single empty unreleased release, which stays first in
    // the release list.
    auto changelog = newDefaultChangelog();
    const ConfigPtr config = changelog->config();
    config->addTitleTranslation(QStringLiteral("de"));
    const TagPtr api = Tag::create(QStringLiteral("API"));
    api->addTranslation(QStringLiteral("de"), *changelog);
    // Keeps the default tag first and adds "API", so tagList()[c % 2] below alternates between the
    // two.
    config->setTagList({config->tagList().first(), api});
    const CategoryPtr ui = Category::create(QStringLiteral("UI"));
    ui->addTranslation(QStringLiteral("fr"), *changelog);
    config->setCategoryList({config->categoryList().first(), ui});
    // Gives whichever template the catalogue yields first a German translation, so templates also
    // hold translations that the Editor can edit.
    changelog->templates().first()->addTranslation(QStringLiteral("de"), *changelog);

    QList<ReleasePtr> releases = changelog->releases();
    // Four releases with versions r.(r % 2).0: 1.1.0, 2.0.0, 3.1.0, 4.0.0.
    for (int r = 1; r <= 4; ++r) {
        auto release = Release::create();
        release->setVersion(Version::create(r, r % 2, 0));
        release->setContent(QStringLiteral("Release %1").arg(r));
        release->addTranslation(QStringLiteral("de"), *changelog);
        for (int c = 0; c < 3; ++c) {
            // The type comes from raw value c + r, falling back to Feature when that value has no
            // type. Tags alternate by c and categories by c + r, so both shared objects appear on
            // several changes.
            auto change = Change::create(TypeEnum::fromRawValue(c + r).value_or(TypeEnum::Feature),
                                         QStringLiteral("Change %1.%2").arg(r).arg(c), {}, {},
                                         {config->tagList()[c % 2]}, config->categoryList()[(c + r) % 2]);
            change->addTranslation(QStringLiteral("de"), *changelog);
            // Only the middle change of each release also gets a French translation.
            if (c == 1)
                change->addTranslation(QStringLiteral("fr"), *changelog);
            release->appendChange(change);
        }
        releases.append(release);
    }
    // Shares the version of the release before it.
    const ReleasePtr copy = releases.last()->copy();
    // The copy drops the German translation and instead gets a French one, and its three changes
    // are replaced by one Docs change in the "UI" category.
    copy->setTranslations({});
    copy->addTranslation(QStringLiteral("fr"), *changelog);
    copy->setChanges({Change::create(TypeEnum::Docs, QStringLiteral("Copied"), {}, {}, {}, ui)});
    releases.append(copy);
    changelog->setReleases(releases);
    return changelog;
}

// Picks objects of the document at random and edits them.
class Editor
{
public:
    // The seed fixes the whole sequence of picks, so a failing seed repeats the same edits.
    Editor(Changelog &changelog, unsigned seed) : m_changelog(changelog), m_random(seed) {}

    // Uniform over 0 to count - 1; count must be at least 1, so callers check for empty lists
    // where an edit can empty them.
    int pick(qsizetype count) { return int(std::uniform_int_distribution<qsizetype>(0, count - 1)(m_random)); }
    template<class T>
    const T &any(const QList<T> &list)
    {
        return list[pick(list.size())];
    }
    // Text follows the next raw draw, so it is repeatable per seed.
    QString text() { return QStringLiteral("text %1").arg(m_random()); }

    ReleasePtr release() { return any(m_changelog.releases()); }
    ChangePtr change()
    {
        // Collects the changes of every release; the result is null when no release has any.
        QList<ChangePtr> all;
        for (const ReleasePtr &release : m_changelog.releases())
            all.append(release->changes());
        return all.isEmpty() ? nullptr : any(all);
    }
    ConfigPtr config() { return m_changelog.config(); }
    TemplatePtr templ() { return any(m_changelog.templates().values()); }
    // A translation of some change, release, tag, category or template.
    LocalizationPtr translation()
    {
        // Gathers every translation record reachable from releases, changes, tags, categories and
        // templates; null when there is none.
        LocalizationList all;
        for (const ReleasePtr &release : m_changelog.releases()) {
            all.append(release->translations());
            for (const ChangePtr &change : release->changes())
                all.append(change->translations());
        }
        for (const TagPtr &tag : config()->tagList())
            all.append(tag->translations());
        for (const CategoryPtr &category : config()->categoryList())
            all.append(category->translations());
        for (const TemplatePtr &templ : m_changelog.templates())
            all.append(templ->translations());
        return all.isEmpty() ? nullptr : any(all);
    }

    // One edit of the kind `kind`; false when the document has nothing to edit for it.
    bool edit(int kind);
    // Kinds 0 to 25 match the cases of edit; any other value returns false.
    static constexpr int kinds = 26;

private:
    // A reference, so the Editor must not outlive the changelog it edits.
    Changelog &m_changelog;
    std::mt19937 m_random;
};

bool Editor::edit(int kind)
{
    // Both picks are made before the switch for every kind, even where the kind ignores them, so
    // the draws that follow depend only on the sequence of kinds.
    const ChangePtr change = this->change();
    const ReleasePtr release = this->release();
    switch (kind) {
    case 0:
        if (!change)
            return false;
        change->setContent(text());
        return true;
    case 1:
        if (!change)
            return false;
        // Half the time a type from raw values 0 to 9, falling back to Feature; otherwise
        // visibility is flipped.
        if (pick(2))
            change->setType(TypeEnum::fromRawValue(pick(10)).value_or(TypeEnum::Feature));
        else
            change->setVisible(!change->visible());
        return true;
    case 2:
        if (!change)
            return false;
        if (pick(2))
            change->setCommit(text());
        else
            change->setTrash(!change->trash());
        return true;
    case 3: // a translation added
        if (!change)
            return false;
        change->addTranslation(any(kLocales), m_changelog);
        return true;
    case 4: // a translation removed
        if (!change || change->translations().isEmpty())
            return false;
        {
            // Removes one translation at random and writes the list back through setTranslations,
            // so the change itself receives the edit.
            LocalizationList list = change->translations();
            list.removeAt(pick(list.size()));
            change->setTranslations(list);
        }
        return true;
    case 5: {
        const LocalizationPtr record = translation();
        if (!record)
            return false;
        record->setTranslation(text());
        return true;
    }
    case 6: {
        const LocalizationPtr record = translation();
        if (!record)
            return false;
        if (pick(2))
            record->setTrash(!record->trash());
        else
            record->setLocale(any(kLocales));
        return true;
    }
    case 7: {
        const LocalizationPtr record = translation();
        if (!record)
            return false;
        record->setTranslationRTFD(AttributedString(text()));
        return true;
    }
    case 8: {
        // any() needs a non-empty tag list; case 23 removes a tag only while at least two remain.
        const TagPtr tag = any(config()->tagList());
        tag->setTitle(text());
        return true;
    }
    case 9: {
        const TagPtr tag = any(config()->tagList());
        if (pick(2))
            tag->addTranslation(any(kLocales), m_changelog);
        else
            tag->setTrash(!tag->trash());
        return true;
    }
    case 10:
        if (!change)
            return false;
        change->addTag(any(config()->tagList()));
        return true;
    case 11:
        if (!change)
            return false;
        change->setTags(pick(2) ? QList<TagPtr>() : QList<TagPtr>{any(config()->tagList())});
        return true;
    case 12: // the category changed
        if (!change)
            return false;
        // Two times in three a random category, otherwise none.
        change->setCategory(pick(3) ? any(config()->categoryList()) : nullptr);
        return true;
    case 13: {
        const CategoryPtr category = any(config()->categoryList());
        if (pick(2))
            category->setTitle(text());
        else
            category->addTranslation(any(kLocales), m_changelog);
        return true;
    }
    case 14: { // a change moved, within its release or to another
        const ReleasePtr from = release;
        if (from->changes().isEmpty())
            return false;
        QList<ChangePtr> changes = from->changes();
        const ChangePtr moved = changes.takeAt(pick(changes.size()));
        // The destination is drawn on its own and may be the source. Then the change is reinserted
        // at any of size + 1 slots: with 3 changes, 2 remain, so indexes 0 to 2.
        const ReleasePtr to = this->release();
        if (to == from) {
            changes.insert(pick(changes.size() + 1), moved);
            from->setChanges(changes);
        } else {
            from->setChanges(changes);
            to->appendChange(moved);
        }
        return true;
    }
    case 15: { // a release deleted
        QList<ReleasePtr> releases = m_changelog.releases();
        // Keeps at least one release, so release() and any() never see an empty list.
        if (releases.size() < 2)
            return false;
        releases.removeAt(pick(releases.size()));
        m_changelog.setReleases(releases);
        return true;
    }
    case 16: { // a release added, with a new change and one taken over
        auto added = Release::create();
        added->setVersion(Version::create(pick(9), pick(9), pick(9)));
        added->appendChange(Change::create(TypeEnum::Fixed, text(), {}, {}, {any(config()->tagList())}));
        // Moves the change picked at the top into the new release, taking it out of every release
        // that lists it; with no change picked, nothing matches.
        for (const ReleasePtr &from : m_changelog.releases()) {
            if (from->changes().contains(change)) {
                QList<ChangePtr> changes = from->changes();
                changes.removeAll(change);
                from->setChanges(changes);
                added->appendChange(change);
            }
        }
        m_changelog.addRelease(added);
        return true;
    }
    case 17: // the version edited in place
        // Edits the version object in place; when releases share one version (see case 18 and the
        // copied release), all of them see the edit.
        switch (pick(3)) {
        case 0:
            release->version()->setAlias(text());
            break;
        case 1:
            release->version()->setMinor(release->version()->minor() + 1);
            break;
        default:
            release->version()->setBetaVersion(!release->version()->betaVersion());
        }
        return true;
    case 18:
        // Either a fresh version or the very version object of another release, so releases come
        // to share versions.
        release->setVersion(pick(2) ? Version::create(pick(5), pick(5), pick(5)) : any(m_changelog.releases())->version());
        return true;
    case 19:
        if (pick(2))
            release->setContent(text());
        else
            release->setReleaseDate(QDateTime(QDate(2020, 1, 1 + pick(28)), QTime(12, 0), Qt::UTC));
        return true;
    case 20:
        switch (pick(5)) {
        case 0:
            release->addTranslation(any(kLocales), m_changelog);
            break;
        case 1:
            release->setVisible(!release->visible());
            break;
        case 2:
            release->setUnpublished(!release->unpublished());
            break;
        case 3:
            release->setUnreleased(!release->unreleased());
            break;
        default:
            release->setTrash(!release->trash());
        }
        return true;
    // One step edits several configuration fields at once, including a subtitle translation.
    case 21: // configuration
        config()->setAppName(text());
        config()->setChangelogSubtitle(text());
        config()->addSubtitleTranslation(any(kLocales));
        config()->setPublishMaxNumberReleases(pick(100));
        return true;
    case 22:
        any(config()->languages().values())->setTranslate(pick(2));
        config()->setDefaultLangLocale(any(kLocales));
        // Renames a random publish target, or adds one when there is none.
        if (!config()->targets().isEmpty())
            any(config()->targets())->setFileName(text());
        else
            config()->setTargets({std::make_shared<PublishTarget>()});
        return true;
    case 23: { // vocabulary grown and shrunk
        QList<TagPtr> tags = config()->tagList();
        // Tags shrink only while at least two remain; categories only grow, so both lists stay
        // non-empty.
        if (pick(2) || tags.size() < 2)
            tags.append(Tag::create(text()));
        else
            tags.removeAt(pick(tags.size()));
        config()->setTagList(tags);
        QList<CategoryPtr> categories = config()->categoryList();
        categories.append(Category::create(text()));
        config()->setCategoryList(categories);
        return true;
    }
    case 24: { // templates
        const TemplatePtr templ = this->templ();
        switch (pick(3)) {
        case 0:
            templ->setContent(text());
            break;
        case 1:
            templ->setFileType(text());
            break;
        default:
            templ->addTranslation(any(kLocales), m_changelog);
        }
        return true;
    }
    case 25:
        if (pick(2))
            m_changelog.createTemplate(Template::kText);
        else
            templ()->setTrash(!templ()->trash());
        return true;
    }
    return false;
}

} // namespace

// After every edit of a long random sequence, the snapshot that reuses the
// copies of earlier ones archives to the bytes of the document itself and of
// a fresh snapshot; earlier snapshots, still alive, keep the bytes they had.
TEST(ChangelogSnapshotCache, ReusedCopiesArchiveLikeTheDocumentThroughRandomEdits)
{
    // Six seeds, each with its own document, cache and editor.
    for (const unsigned seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE(seed);
        const ChangelogPtr changelog = variedChangelog();
        ChangelogSnapshotCache cache;
        Editor editor(*changelog, seed);
        // Keeps every snapshot alive with the bytes it had, so that later edits and copy reuse can
        // be checked not to alter it.
        std::vector<std::pair<ChangelogPtr, QByteArray>> earlier;
        int edits = 0;
        for (int step = 0; step < 150; ++step) {
            const int kind = editor.pick(Editor::kinds);
            SCOPED_TRACE(step);
            SCOPED_TRACE(kind);
            // edit returns a bool, so this counts only the edits that changed something.
            edits += editor.edit(kind);
            // About one step in six warms the cache instead of taking a snapshot. A deadline of 0
            // has already expired and 100 gives 100 ms, so warmUp must stop at either limit and
            // leave a usable cache.
            if (editor.pick(6) == 0) {
                // Copies made ahead, in small steps and up to a moment.
                cache.warmUp(*changelog, QDeadlineTimer(editor.pick(2) ? 0 : 100));
                continue;
            }
            // The document bytes are taken before the snapshot, to compare the cached copy with
            // the state it was made from.
            const QByteArray expected = archived(changelog);
            const ChangelogPtr snapshot = cache.snapshot(*changelog);
            ASSERT_EQ(archived(snapshot), expected);
            // snapshotChangelog builds a fresh copy without the cache, a second reference for the
            // same bytes.
            ASSERT_EQ(archived(snapshotChangelog(*changelog)), expected);
            earlier.emplace_back(snapshot, expected);
        }
        // Of 150 steps, more than 100 must make real edits, so the run actually exercises the
        // cache.
        EXPECT_GT(edits, 100);
        for (const auto &[snapshot, bytes] : earlier)
            EXPECT_EQ(archived(snapshot), bytes);
    }
}

// A snapshot shares no object with the document, however many of its copies
// come from earlier snapshots, and copies made on another thread archive the
// same as here.
TEST(ChangelogSnapshotCache, CopiesShareNothingWithTheDocument)
{
    const ChangelogPtr changelog = variedChangelog();
    ChangelogSnapshotCache cache;
    // With an unlimited deadline, warmUp is expected to report that it finished.
    ASSERT_TRUE(cache.warmUp(*changelog, QDeadlineTimer(QDeadlineTimer::Forever)));
    (void)cache.snapshot(*changelog);
    // Index 0 is the default empty release, so index 1 is the first added release, with three
    // changes. This edit and the tag rename below make the second snapshot mix reused and newly
    // made copies.
    changelog->releases()[1]->changes().first()->setContent(QStringLiteral("edited"));
    changelog->config()->tagList().last()->setTitle(QStringLiteral("renamed"));
    const ChangelogPtr snapshot = cache.snapshot(*changelog);

    QSet<const void *> originals;
    QSet<const void *> copies;
    // Records the address of every model object reachable from a document, reaching tags and
    // categories both through the configuration and through changes.
    const auto collect = [](const ChangelogPtr &root, QSet<const void *> &objects) {
        const auto translations = [&](const LocalizationList &list) {
            for (const LocalizationPtr &record : list)
                objects.insert(record.get());
        };
        const ConfigPtr config = root->config();
        objects.insert(config.get());
        translations(config->titleTranslations());
        translations(config->subtitleTranslations());
        for (const LanguageInfoPtr &language : config->languages())
            objects.insert(language.get());
        for (const PublishTargetPtr &target : config->targets())
            objects.insert(target.get());
        for (const TagPtr &tag : config->tagList()) {
            objects.insert(tag.get());
            translations(tag->translations());
        }
        for (const CategoryPtr &category : config->categoryList()) {
            objects.insert(category.get());
            translations(category->translations());
        }
        for (const ReleasePtr &release : root->releases()) {
            objects.insert(release.get());
            objects.insert(release->version().get());
            translations(release->translations());
            for (const ChangePtr &change : release->changes()) {
                objects.insert(change.get());
                translations(change->translations());
                for (const TagPtr &tag : change->tags())
                    objects.insert(tag.get());
                objects.insert(change->category().get());
            }
        }
        for (const TemplatePtr &templ : root->templates()) {
            objects.insert(templ.get());
            translations(templ->translations());
        }
        // Drops the null entry that a missing version or category adds.
        objects.remove(nullptr);
    };
    collect(changelog, originals);
    collect(snapshot, copies);
    // No object address may appear in both the document and the snapshot.
    EXPECT_FALSE(originals.intersects(copies));
    // Copies of shared objects stay shared: as many copies as originals.
    EXPECT_EQ(copies.size(), originals.size());

    QByteArray elsewhere;
    // Archives the snapshot on a separate thread, joined at once, and compares it with the
    // document archived here.
    std::thread([&] { elsewhere = archived(snapshot); }).join();
    EXPECT_EQ(elsewhere, archived(changelog));
}

// The copies of releases that left the document are let go once they are
// many, and the releases kept still archive as before.
TEST(ChangelogSnapshotCache, LetsGoOfCopiesOfDeletedReleases)
{
    const ChangelogPtr changelog = variedChangelog();
    QList<ReleasePtr> releases = changelog->releases();
    // 200 extra releases, each with one Chore change, for 206 releases in all.
    for (int i = 0; i < 200; ++i) {
        auto release = Release::create();
        release->appendChange(Change::create(TypeEnum::Chore, QStringLiteral("Change %1").arg(i)));
        releases.append(release);
    }
    changelog->setReleases(releases);
    ChangelogSnapshotCache cache;
    // The snapshot is temporary, so only the cache can keep this copy alive; index 10 is an added
    // release that the next line removes.
    std::weak_ptr<Release> deletedCopy = cache.snapshot(*changelog)->releases()[10];
    ASSERT_FALSE(deletedCopy.expired());

    // Keeps indexes 150 to 205, so 150 releases leave the document, index 10 among them.
    changelog->setReleases(releases.mid(150));
    const ChangelogPtr snapshot = cache.snapshot(*changelog);
    EXPECT_TRUE(deletedCopy.expired());
    EXPECT_EQ(archived(snapshot), archived(changelog));
}
