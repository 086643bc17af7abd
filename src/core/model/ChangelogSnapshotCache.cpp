#include "ChangelogSnapshotCache.h"

#include "Category.h"
#include "Change.h"
#include "Changelog.h"
#include "Config.h"
#include "LanguageInfo.h"
#include "Localization.h"
#include "PublishTarget.h"
#include "Release.h"
#include "Tag.h"
#include "Template.h"
#include "Version.h"

#include <QHash>
#include <QVarLengthArray>

#include <vector>

namespace tq {

namespace {

// The revisions of a translation list when its copy was made (0 for a
// missing record). A revision names one object in one state, so equal lists
// mean the very records, none edited since.
using Revisions = QVarLengthArray<quint64, 2>;

template<class T>
quint64 revisionOf(const std::shared_ptr<T> &object)
{
    return object ? object->revision() : 0;
}

// Fills `stored` in place: moving into an array that holds its values on
// the heap would lose that memory (QVarLengthArray of Qt 6.4).
void storeRevisions(Revisions &stored, const LocalizationList &list)
{
    stored.clear();
    for (const LocalizationPtr &record : list)
        stored.append(revisionOf(record));
}

bool sameRevisions(const Revisions &stored, const LocalizationList &list)
{
    if (stored.size() != list.size())
        return false;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (stored[i] != revisionOf(list[i]))
            return false;
    }
    return true;
}

LocalizationPtr copyOf(const LocalizationPtr &l)
{
    return l ? std::make_shared<Localization>(l->id(), l->trash(), l->locale(), l->translation(), l->translationRTFD())
             : l;
}

// Copies of `list`, taking the earlier copy of each record not edited since
// it was made: `previous` holds the copies made for the records that had the
// revisions `previousRevisions`.
LocalizationList copiesOf(const LocalizationList &list, const Revisions &previousRevisions,
                          const LocalizationList &previous)
{
    LocalizationList result;
    result.reserve(list.size());
    for (const LocalizationPtr &record : list) {
        LocalizationPtr copy;
        if (record) {
            const qsizetype at = previousRevisions.indexOf(record->revision());
            if (at >= 0 && at < previous.size())
                copy = previous[at];
        }
        result.append(copy ? copy : copyOf(record));
    }
    return result;
}

LocalizationList copiesOf(const LocalizationList &list) { return copiesOf(list, {}, {}); }

// A copy of a release's own fields holding the given copies of what it holds.
ReleasePtr makeCopy(const Release &r, const LocalizationList &translations, const QList<ChangePtr> &changes,
                    const VersionPtr &version)
{
    return std::make_shared<Release>(r.id(), r.trash(), r.content(), translations, changes, version, r.releaseDate(),
                                     r.visible(), r.unpublished(), r.unreleased());
}

TagPtr makeCopy(const Tag &t, LocalizationList translations)
{
    return std::make_shared<Tag>(t.id(), t.trash(), t.title(), translations);
}

CategoryPtr makeCopy(const Category &c, LocalizationList translations)
{
    return std::make_shared<Category>(c.id(), c.trash(), c.title(), translations);
}

} // namespace

class ChangelogSnapshotCache::Copier
{
public:
    // Starts a round of copying: every object is checked again, once.
    void begin() { ++m_round; }

    // Lets go of the copies of objects the last round did not meet, once
    // they are many.
    void sweep()
    {
        dropUnseen(m_releases);
        dropUnseen(m_tags);
        dropUnseen(m_categories);
        dropUnseen(m_versions);
    }

    const TagPtr &tag(const TagPtr &t) { return vocabulary(t, m_tags); }
    const CategoryPtr &category(const CategoryPtr &c) { return vocabulary(c, m_categories); }

    const VersionPtr &version(const VersionPtr &v)
    {
        if (!v)
            return v;
        Shared<Version> &entry = m_versions[v.get()];
        if (entry.round != m_round) {
            entry.round = m_round;
            if (!entry.copy || entry.revision != v->revision()) {
                entry.copy = std::make_shared<Version>(v->major(), v->minor(), v->patch(), v->betaVersion(), v->beta(),
                                                       v->alias());
                entry.revision = v->revision();
            }
        }
        return entry.copy;
    }

    const ReleasePtr &release(const ReleasePtr &r)
    {
        if (!r)
            return r;
        ReleaseEntry &entry = m_releases[r.get()];
        if (entry.round == m_round)
            return entry.copy;
        entry.round = m_round;
        // The revision covers the list of changes: while it stands, the
        // change entries are in the order of the list.
        const bool sameList = entry.copy && entry.revision == r->revision();
        const QList<ChangePtr> &changes = r->changes();
        if (!sameList)
            align(entry.changes, changes);
        const VersionPtr versionCopy = version(r->version());
        bool reuse = sameList && sameRevisions(entry.translations, r->translations())
                     && versionCopy == entry.copy->version();
        for (qsizetype i = 0; i < changes.size(); ++i) {
            const ChangePtr &copy = change(changes[i], entry.changes[std::size_t(i)]);
            reuse = reuse && copy == entry.copy->changes()[i];
        }
        if (reuse)
            return entry.copy;

        QList<ChangePtr> changeCopies;
        changeCopies.reserve(changes.size());
        for (const ChangeEntry &change : entry.changes)
            changeCopies.append(change.copy);
        const LocalizationList translations =
            copiesOf(r->translations(), entry.translations, entry.copy ? entry.copy->translations() : LocalizationList());
        entry.copy = makeCopy(*r, translations, changeCopies, versionCopy);
        entry.revision = r->revision();
        storeRevisions(entry.translations, r->translations());
        return entry.copy;
    }

    // Copied whole every time: one configuration, its language table and
    // targets, a few templates. Only the tags and categories come from the
    // cache, shared with the changes.
    ConfigPtr config(const ConfigPtr &c)
    {
        if (!c)
            return c;
        LanguageMap languages;
        for (auto it = c->languages().cbegin(); it != c->languages().cend(); ++it) {
            const LanguageInfoPtr &l = it.value();
            languages.insert(it.key(),
                             l ? std::make_shared<LanguageInfo>(l->id(), l->locale(), l->language(), l->translate()) : l);
        }
        QList<PublishTargetPtr> targets;
        for (const PublishTargetPtr &t : c->targets()) {
            targets.append(t ? std::make_shared<PublishTarget>(t->id(), t->trash(), t->templateID(), t->publish(),
                                                               t->type(), t->language(), t->destinationURL(),
                                                               t->fileName())
                             : t);
        }
        QList<TagPtr> tags;
        for (const TagPtr &t : c->tagList())
            tags.append(tag(t));
        QList<CategoryPtr> categories;
        for (const CategoryPtr &cat : c->categoryList())
            categories.append(category(cat));
        return std::make_shared<Config>(c->appName(), c->changelogTitle(), copiesOf(c->titleTranslations()),
                                        c->changelogSubtitle(), copiesOf(c->subtitleTranslations()), languages,
                                        c->defaultLangLocale(), targets, tags, categories, c->bookmarkData(),
                                        c->publishMaxNumberReleases());
    }

    TemplateMap templates(const TemplateMap &map)
    {
        TemplateMap result;
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            const TemplatePtr &t = it.value();
            result.insert(it.key(), t ? std::make_shared<Template>(t->id(), t->trash(), t->type(), t->fileType(),
                                                                   t->title(), t->content(), t->contentRTFD(),
                                                                   copiesOf(t->translations()))
                                      : t);
        }
        return result;
    }

private:
    // A copy shared by every holder of its original: one per original and round.
    template<class T>
    struct Shared {
        quint64 revision = 0;
        Revisions translations;
        std::shared_ptr<T> copy;
        quint64 round = 0;
    };
    // The copy of the change at one place of a release's list, with what it
    // was made from: the change's and its translations' revisions and the
    // copies of its tags and category (null for none) it holds.
    struct ChangeEntry {
        const Change *original = nullptr;
        quint64 revision = 0;
        Revisions translations;
        QVarLengthArray<const void *, 3> held;
        ChangePtr copy;
    };
    struct ReleaseEntry {
        quint64 revision = 0;
        Revisions translations;
        ReleasePtr copy;
        quint64 round = 0;
        std::vector<ChangeEntry> changes;
    };

    // The copy of `c`, the one of `entry` while it is current; `entry`
    // then holds the copy returned.
    const ChangePtr &change(const ChangePtr &c, ChangeEntry &entry)
    {
        if (!c) {
            entry.original = nullptr;
            entry.copy = nullptr;
            return entry.copy;
        }
        if (entry.copy && entry.revision == c->revision() && sameRevisions(entry.translations, c->translations())
            && holdsCurrentCopies(entry, *c))
            return entry.copy;

        QList<TagPtr> tagCopies;
        tagCopies.reserve(c->tags().size());
        QVarLengthArray<const void *, 3> held;
        for (const TagPtr &t : c->tags()) {
            tagCopies.append(tag(t));
            held.append(tagCopies.last().get());
        }
        const CategoryPtr categoryCopy = category(c->category());
        held.append(categoryCopy.get());
        const LocalizationList translations =
            copiesOf(c->translations(), entry.translations, entry.copy ? entry.copy->translations() : LocalizationList());
        entry.copy = std::make_shared<Change>(c->id(), c->trash(), c->type(), c->content(), c->commit(), c->visible(),
                                              translations, tagCopies, categoryCopy);
        entry.original = c.get();
        entry.revision = c->revision();
        storeRevisions(entry.translations, c->translations());
        entry.held = held;
        return entry.copy;
    }

    // The change's revision covers which tags and category it holds; their
    // copies must be the current ones too.
    bool holdsCurrentCopies(const ChangeEntry &entry, const Change &c)
    {
        const QList<TagPtr> &tags = c.tags();
        if (entry.held.size() != tags.size() + 1)
            return false;
        for (qsizetype i = 0; i < tags.size(); ++i) {
            if (tag(tags[i]).get() != entry.held[i])
                return false;
        }
        return category(c.category()).get() == entry.held.last();
    }

    // Puts the entries in the order of `changes` after the list changed,
    // keeping the entry of every change still in it.
    static void align(std::vector<ChangeEntry> &entries, const QList<ChangePtr> &changes)
    {
        std::vector<ChangeEntry> old = std::move(entries);
        entries.clear();
        entries.resize(std::size_t(changes.size()));
        QHash<const Change *, std::size_t> at;
        at.reserve(qsizetype(old.size()));
        for (std::size_t j = 0; j < old.size(); ++j) {
            if (old[j].original)
                at.insert(old[j].original, j);
        }
        for (qsizetype i = 0; i < changes.size(); ++i) {
            const auto found = at.constFind(changes[i].get());
            if (found == at.cend())
                continue;
            entries[std::size_t(i)] = std::move(old[*found]);
            at.erase(found);
        }
    }

    template<class T>
    const std::shared_ptr<T> &vocabulary(const std::shared_ptr<T> &original, QHash<const T *, Shared<T>> &entries)
    {
        if (!original)
            return original;
        Shared<T> &entry = entries[original.get()];
        if (entry.round == m_round)
            return entry.copy;
        entry.round = m_round;
        if (entry.copy && entry.revision == original->revision()
            && sameRevisions(entry.translations, original->translations()))
            return entry.copy;
        entry.copy = makeCopy(*original, copiesOf(original->translations(), entry.translations,
                                                   entry.copy ? entry.copy->translations() : LocalizationList()));
        entry.revision = original->revision();
        storeRevisions(entry.translations, original->translations());
        return entry.copy;
    }

    // Entries are keyed by the original's address: one made later at the
    // same address has another revision and never gets the old copy.
    template<class Hash>
    void dropUnseen(Hash &entries)
    {
        if (entries.size() <= 64)
            return;
        qsizetype seen = 0;
        for (const auto &entry : std::as_const(entries))
            seen += entry.round == m_round;
        if (entries.size() > 2 * seen)
            entries.removeIf([this](const auto &entry) { return entry.value().round != m_round; });
    }

    quint64 m_round = 0;
    QHash<const Release *, ReleaseEntry> m_releases;
    QHash<const Tag *, Shared<Tag>> m_tags;
    QHash<const Category *, Shared<Category>> m_categories;
    QHash<const Version *, Shared<Version>> m_versions;
};

ChangelogSnapshotCache::ChangelogSnapshotCache() : m_copier(std::make_unique<Copier>()) {}

ChangelogSnapshotCache::~ChangelogSnapshotCache() = default;

ChangelogPtr ChangelogSnapshotCache::snapshot(const Changelog &changelog)
{
    m_copier->begin();
    QList<ReleasePtr> releases;
    releases.reserve(changelog.releases().size());
    for (const ReleasePtr &release : changelog.releases())
        releases.append(m_copier->release(release));
    // The new changelog marks its last release as head of releases; that
    // release gets an object of its own so that no shared copy is changed.
    if (!releases.isEmpty() && releases.last()) {
        const Release &head = *releases.last();
        releases.last() = makeCopy(head, head.translations(), head.changes(), head.version());
    }
    const ConfigPtr config = m_copier->config(changelog.config());
    auto copy = std::make_shared<Changelog>(changelog.id(), config, releases, m_copier->templates(changelog.templates()));
    m_copier->sweep();
    m_warmedReleases = changelog.releases().size();
    // Bound to no thread: it is archived, and dropped, wherever the caller likes.
    copy->moveToThread(nullptr);
    return copy;
}

bool ChangelogSnapshotCache::warmUp(const Changelog &changelog, QDeadlineTimer deadline)
{
    m_copier->begin();
    const QList<ReleasePtr> &releases = changelog.releases();
    while (m_warmedReleases < releases.size()) {
        if (deadline.hasExpired())
            return false;
        m_copier->release(releases[m_warmedReleases++]);
    }
    return true;
}

} // namespace tq
