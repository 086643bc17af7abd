/*
 * Holds a document's root state and the operations editors call on it: adding releases, importing
 * commits as changes, creating and deleting templates, and flushing pending edits. Archived
 * setters emit contentChanged and view-state setters emit viewStateChanged, in both cases after
 * storing. The commit loader is one process-wide function shared by every changelog; it is
 * installed through setCommitLoader and run by loadCommits. Imports land in currentRelease, which
 * must be one of releases().
 */
#include "Changelog.h"

#include "BuiltInTemplates.h"
#include "Category.h"
#include "Change.h"
#include "Config.h"
#include "Release.h"
#include "Template.h"
#include "platform/Logger.h"

#include <cstdio>

namespace tq {

namespace {
// A function-local static, so one loader serves every changelog and replacing it affects all of
// them.
Changelog::CommitLoader &commitLoader()
{
    static Changelog::CommitLoader loader;
    return loader;
}
} // namespace

Changelog::Changelog(QObject *parent) : Changelog(QUuid::createUuid(), Config::create(), {}, {}, parent) {}

// A null config is replaced by a new Config, so config() is never null. The current release starts
// as a fresh release that is not in the list, so imports fail until the current release is one of
// releases().
Changelog::Changelog(const QUuid &id, const ConfigPtr &config, const QList<ReleasePtr> &releases,
                     const TemplateMap &templates, QObject *parent)
    : QObject(parent), m_id(id), m_config(config ? config : Config::create()), m_releases(releases),
      m_templates(templates), m_documentURL(QUrl(QStringLiteral("documents"))),
      m_previewContent(QStringLiteral("Generate Content")), m_previewContentRTFD(QStringLiteral("Generate Content")),
      m_typesLocalizations(loadTypesLocalizations()), m_currentRelease(Release::create())
{
    m_currentRichTextContext.textTemplate = std::make_shared<Template>();
    // Through the const list: the caller's list shares its data and need not
    // be copied for this.
    if (!m_releases.isEmpty())
        std::as_const(m_releases).last()->setIsHeadOfReleases(true);
    Logger::models().debug([this] { return QStringLiteral("Initialized Changelog ") + m_config->appName(); });
}

Changelog::~Changelog() = default;

void Changelog::setConfig(const ConfigPtr &config)
{
    m_config = config ? config : Config::create();
    emit contentChanged();
}

void Changelog::setReleases(const QList<ReleasePtr> &releases)
{
    m_releases = releases;
    emit contentChanged();
}

void Changelog::setTemplates(const TemplateMap &templates)
{
    m_templates = templates;
    emit contentChanged();
}

TemplatePtr Changelog::templateWithId(const QUuid &id) const
{
    for (const auto &templ : m_templates) {
        if (templ && templ->id() == id)
            return templ;
    }
    return nullptr;
}

void Changelog::setCurrentRichTextContext(const RichTextContext &context)
{
    m_currentRichTextContext = context;
    emit viewStateChanged();
}

void Changelog::setCurrentRelease(const ReleasePtr &release)
{
    m_currentRelease = release;
    emit viewStateChanged();
}

void Changelog::setUpdatePreviews(bool value)
{
    m_updatePreviews = value;
    emit viewStateChanged();
}

void Changelog::setCommitList(const QList<GitCommitPtr> &commits)
{
    m_commitList = commits;
    emit viewStateChanged();
}

int Changelog::addRelease(const ReleasePtr &release)
{
    // Every earlier release loses the head mark, so after the call only the new one holds it. The
    // sort runs on a copy, and the new release goes last, after the sorted ones. With two releases
    // stored, the call returns 3.
    release->setIsHeadOfReleases(true);
    for (const auto &existing : std::as_const(m_releases))
        existing->setIsHeadOfReleases(false);
    QList<ReleasePtr> sorted = m_releases;
    sortReleasesNewestFirst(sorted);
    sorted.append(release);
    setReleases(sorted);
    return int(m_releases.size());
}

std::optional<CategoryPtr> Changelog::importCommitAsChange(bool useCategory, const QString &categoryWord,
                                                           const CategoryPtr &commitCategory, TypeEnum type,
                                                           const QString &message, const QString &commitId)
{
    // The current release must be one of this changelog's releases, checked by pointer. Otherwise
    // nothing changes and the caller gets no value, not a null category.
    if (!m_currentRelease || !m_releases.contains(m_currentRelease)) {
        Logger::global().error(QStringLiteral("🛑 Could not import commit ") + commitId
                               + QStringLiteral(": the release being edited is not part of this changelog"));
        return std::nullopt;
    }
    CategoryPtr category = commitCategory;
    // Without useCategory, or with an empty word, the commit's own category passes through
    // unchanged. Otherwise the match is by exact title over the whole list, trashed categories
    // included, and the first match wins.
    if (useCategory && !categoryWord.isEmpty()) {
        category = nullptr;
        for (const auto &existing : m_config->categoryList()) {
            if (existing && existing->title() == categoryWord) {
                category = existing;
                break;
            }
        }
        if (!category) {
            // When nothing matches, a new category titled with the word is appended to a copy of
            // the list and set back through setCategoryList, so the next commit with the same word
            // finds it.
            category = Category::create(categoryWord);
            QList<CategoryPtr> categories = m_config->categoryList();
            categories.append(category);
            m_config->setCategoryList(categories);
        }
    }
    m_currentRelease->appendChange(Change::create(type, message, commitId, {}, {}, category));
    return category;
}

QList<CategoryPtr> Changelog::categoryListForLinking() const { return m_config->categoryList(); }

TemplatePtr Changelog::createTemplate(const QString &type, const std::optional<QString> &variant)
{
    const qsizetype count = m_templates.size();
    const QString title = type + QLatin1Char(' ') + variant.value_or(QString()) + QStringLiteral(" Template ")
                          + QString::number(count + 1);

    const bool plain = !variant.has_value();
    const bool grouped = variant.has_value() && *variant == QStringLiteral("grouped");
    QString fileType = QStringLiteral("md");
    QString content = builtInMarkdownTemplate();
    AttributedString contentRTFD;
    // Only no variant or "grouped" picks a kind's own text; any other variant, and any unknown
    // kind, keeps the Markdown text and file type md. For example, type "HTML" with variant
    // "grouped" and two templates stored gives the title "HTML grouped Template 3", file type html
    // and the grouped HTML text.
    if (plain || grouped) {
        if (type == Template::kCustom || type == Template::kText || type == Template::kPlain) {
            fileType = QStringLiteral("txt");
            content = grouped ? builtInTextTemplateGrouped() : builtInTextTemplate();
        } else if (type == Template::kMarkdown) {
            content = grouped ? builtInMarkdownTemplateGrouped() : builtInMarkdownTemplate();
        } else if (type == Template::kHTML) {
            fileType = QStringLiteral("html");
            content = grouped ? builtInHTMLTemplateGrouped() : builtInHTMLTemplate();
        } else if (type == Template::kRichText) {
            fileType = QStringLiteral("rtfd");
            // Rich text keeps no Mustache text; its content is the attributed template instead.
            content.clear();
            contentRTFD = grouped ? loadBuiltInGroupedRichTextTemplate() : loadBuiltInRichTextTemplate();
        }
    }

    auto templ = Template::create(type, fileType, title, content, contentRTFD);
    TemplateMap templates = m_templates;
    // Stored under the template's identifier text, which is the key deleteTemplate looks up later.
    templates.insert(templ->idText(), templ);
    setTemplates(templates);
    // Diagnostics go to the log.
    const QString keys = QStringLiteral("[\"") + QStringList(m_templates.keys()).join(QStringLiteral("\", \"")) + QStringLiteral("\"]");
    Logger::global().debug(QStringLiteral("customId ") + templ->idText() + QStringLiteral(" keys ") + keys);
    Logger::global().debug(QStringLiteral("customTemplate ")
                           + QStringLiteral("Template(id: %1, type: %2, title: %3)").arg(templ->idText(), templ->type(), templ->title())
                           + u' ');
    return templ;
}

void Changelog::deleteTemplate(const TemplatePtr &templ)
{
    const qsizetype before = m_templates.size();
    if (templ) {
        Logger::global().debug(QStringLiteral("template!.id.uuidString ") + templ->idText());
        // Only the entry under the template's own identifier text goes: the
        // defaults of a new document live under their kind names and stay.
        if (m_templates.contains(templ->idText())) {
            TemplateMap templates = m_templates;
            templates.remove(templ->idText());
            setTemplates(templates);
        }
    }
    Logger::global().debug(QStringLiteral("templateCount1 %1 templateCount2 %2").arg(before).arg(m_templates.size()));
}

void Changelog::flushPendingEdits()
{
    // Held typing must reach the model before the pauses announce their edits, or the
    // announcements would miss it.
    emit writeHeldTyping();
    emit announcePendingEdits();
}

void Changelog::loadCommits()
{
    // Calling an empty std::function would throw bad_function_call, so this does nothing when no
    // loader is installed.
    if (commitLoader())
        commitLoader()(*this);
}

void Changelog::setCommitLoader(CommitLoader loader) { commitLoader() = std::move(loader); }

} // namespace tq
