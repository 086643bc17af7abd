#include "render/OutputBudget.h"

#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "render/TemplateBuilder.h"

#include <QSet>

namespace tq {

namespace {

qint64 textsOf(const QString &text, const LocalizationList &translations)
{
    qint64 length = text.size();
    for (const LocalizationPtr &translation : translations) {
        if (translation)
            length += translation->translation().size();
    }
    return length;
}

// Adds up the distinct objects of a filling and their texts.
class Measure
{
public:
    explicit Measure(qsizetype templateLength) : m_templateLength(templateLength) {}

    void addRelease(const Release &release)
    {
        if (!visit(&release))
            return;
        m_size += m_templateLength + textsOf(release.content(), release.translations());
        for (const ChangePtr &change : release.changes()) {
            if (change && visit(change.get()))
                addChange(*change);
        }
    }

    void addText(qint64 length) { m_size += length; }

    // Makes room for about `objects` objects, so that the set of those seen
    // grows only once.
    void expect(qsizetype objects) { m_seen.reserve(objects); }

    qint64 budget() const { return OutputBudget::kFloor + OutputBudget::kFactor * m_size; }

private:
    bool visit(const void *object)
    {
        const qsizetype before = m_seen.size();
        m_seen.insert(object);
        return m_seen.size() != before;
    }

    void addChange(const Change &change)
    {
        m_size += m_templateLength + textsOf(change.content(), change.translations()) + change.commit().size();
        if (const CategoryPtr &category = change.category(); category && visit(category.get()))
            m_size += textsOf(category->title(), category->translations());
        for (const TagPtr &tag : change.tags()) {
            if (tag && visit(tag.get()))
                m_size += textsOf(tag->title(), tag->translations());
        }
    }

    qsizetype m_templateLength;
    qint64 m_size = 0;
    QSet<const void *> m_seen;
};

} // namespace

qint64 OutputBudget::forFilling(const Changelog &changelog, qint64 maxReleases, qsizetype templateLength)
{
    Measure measure(templateLength);
    if (const ConfigPtr config = changelog.config()) {
        measure.addText(config->appName().size());
        measure.addText(textsOf(config->changelogTitle(), config->titleTranslations()));
        measure.addText(textsOf(config->changelogSubtitle(), config->subtitleTranslations()));
    }
    const ReleasePtr unreleased = TemplateBuilder::unreleasedRelease(changelog);
    const QList<ReleasePtr> releases = TemplateBuilder::shownReleases(changelog, maxReleases);
    qsizetype objects = releases.size() + 1;
    for (const ReleasePtr &release : releases)
        objects += release->changes().size();
    measure.expect(objects);
    if (unreleased)
        measure.addRelease(*unreleased);
    for (const ReleasePtr &release : releases)
        measure.addRelease(*release);
    return measure.budget();
}

qint64 OutputBudget::forRelease(const Release &release, qsizetype templateLength)
{
    Measure measure(templateLength);
    measure.addRelease(release);
    return measure.budget();
}

} // namespace tq
