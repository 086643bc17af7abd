/*
 * Checks that every archived setter on the model types moves its object's revision counter. It
 * uses a table of cases, each pairing a reader of one object's revision with one edit of that
 * object. All cases share the seven objects created up front, so edits pile up and each case
 * compares against the revision the previous case left behind. At the end it checks that neither a
 * copied Version nor a freshly created Change starts with a revision already held by another
 * object.
 */
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Version.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace tq;

// Every edit of an archived field gives its object a new revision, also the
// fields that send no change signal: reused snapshot copies rely on it.
TEST(Revision, EveryArchivedEditGivesANewRevision)
{
    // These objects are created once and edited by many cases in turn, so a Change may already
    // carry tags, a category and translations when a later case touches it.
    const auto change = Change::create(TypeEnum::Feature, QStringLiteral("x"));
    const auto release = Release::create();
    const auto record = Localization::create(QStringLiteral("de"), QStringLiteral("x"));
    const auto tag = Tag::create(QStringLiteral("x"));
    const auto category = Category::create(QStringLiteral("x"));
    const auto version = Version::create();
    const auto changelog = Changelog::create();
    // The name is only for the failure message. The revision reader and the edit are separate
    // closures so the loop can read, edit, then read again.
    struct Case {
        const char *name;
        std::function<quint64()> revision;
        std::function<void()> edit;
    };
    // Returns a closure that keeps its own copy of the pointer and reads that object's revision
    // each time it is called.
    const auto of = [](const auto &object) { return [object] { return object->revision(); }; };
    // Some edits store a value equal to the current one, such as Release::setVersion with the
    // release's own version, so a new revision is expected even when the stored data does not
    // differ.
    const std::vector<Case> cases = {
        {"Change::setType", of(change), [&] { change->setType(TypeEnum::Fixed); }},
        {"Change::setVisible", of(change), [&] { change->setVisible(false); }},
        {"Change::setContent", of(change), [&] { change->setContent(QStringLiteral("y")); }},
        {"Change::setCommit", of(change), [&] { change->setCommit(QStringLiteral("y")); }},
        {"Change::setTags", of(change), [&] { change->setTags({tag}); }},
        {"Change::addTag", of(change), [&] { change->addTag(Tag::create(QStringLiteral("y"))); }},
        {"Change::setCategory", of(change), [&] { change->setCategory(category); }},
        {"Change::setTrash", of(change), [&] { change->setTrash(true); }},
        {"Change::setTranslations", of(change), [&] { change->setTranslations({record}); }},
        {"Change::addTranslation", of(change), [&] { change->addTranslation(QStringLiteral("it"), *changelog); }},
        {"Release::setTrash", of(release), [&] { release->setTrash(true); }},
        {"Release::addTranslation", of(release), [&] { release->addTranslation(QStringLiteral("de"), *changelog); }},
        {"Release::setContent", of(release), [&] { release->setContent(QStringLiteral("y")); }},
        {"Release::setTranslations", of(release), [&] { release->setTranslations({record}); }},
        {"Release::setChanges", of(release), [&] { release->setChanges({change}); }},
        {"Release::appendChange", of(release), [&] { release->appendChange(change); }},
        {"Release::setUnreleased", of(release), [&] { release->setUnreleased(true); }},
        {"Release::setVersion", of(release), [&] { release->setVersion(release->version()); }},
        {"Release::setReleaseDate", of(release), [&] { release->setReleaseDate(QDateTime()); }},
        {"Release::setVisible", of(release), [&] { release->setVisible(false); }},
        {"Release::setUnpublished", of(release), [&] { release->setUnpublished(false); }},
        {"Localization::setTrash", of(record), [&] { record->setTrash(true); }},
        {"Localization::setLocale", of(record), [&] { record->setLocale(QStringLiteral("fr")); }},
        {"Localization::setTranslation", of(record), [&] { record->setTranslation(QStringLiteral("y")); }},
        {"Localization::setTranslationRTFD", of(record), [&] { record->setTranslationRTFD(AttributedString()); }},
        {"Tag::setTrash", of(tag), [&] { tag->setTrash(true); }},
        {"Tag::setTitle", of(tag), [&] { tag->setTitle(QStringLiteral("y")); }},
        {"Tag::setTranslations", of(tag), [&] { tag->setTranslations({}); }},
        {"Tag::addTranslation", of(tag), [&] { tag->addTranslation(QStringLiteral("de"), *changelog); }},
        {"Category::setTrash", of(category), [&] { category->setTrash(true); }},
        {"Category::setTitle", of(category), [&] { category->setTitle(QStringLiteral("y")); }},
        {"Category::setTranslations", of(category), [&] { category->setTranslations({}); }},
        {"Category::addTranslation", of(category), [&] { category->addTranslation(QStringLiteral("de"), *changelog); }},
        {"Version::setMajor", of(version), [&] { version->setMajor(1); }},
        {"Version::setMinor", of(version), [&] { version->setMinor(1); }},
        {"Version::setPatch", of(version), [&] { version->setPatch(1); }},
        {"Version::setBetaVersion", of(version), [&] { version->setBetaVersion(true); }},
        {"Version::setBeta", of(version), [&] { version->setBeta(2); }},
        {"Version::setAlias", of(version), [&] { version->setAlias(QStringLiteral("y")); }},
    };
    // For each case the revision is read before and after the edit, and the two must differ. The
    // case name goes into the failure output to show which setter failed to bump it.
    for (const Case &c : cases) {
        const quint64 before = c.revision();
        c.edit();
        EXPECT_NE(c.revision(), before) << c.name;
    }
    // Objects, also copies, never start with a revision another one had.
    const Version copied = *version;
    // A copy-constructed Version is expected to get a revision of its own instead of taking over
    // the source's.
    EXPECT_NE(copied.revision(), version->revision());
    // A new Change with empty content must not share a revision with the heavily edited change
    // above.
    EXPECT_NE(Change::create(TypeEnum::Feature, QString())->revision(), change->revision());
}
