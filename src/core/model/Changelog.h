#pragma once

#include "ModelTypes.h"
#include "TypeEnum.h"
#include "TypeTranslation.h"
#include "richtext/AttributedString.h"

#include <QObject>
#include <QUrl>
#include <QUuid>

#include <functional>
#include <optional>

namespace tq {

// The rich-text template being edited: its text, its template and the
// language of the edited text ("default" for the template's own text).
struct RichTextContext {
    AttributedString text;
    TemplatePtr textTemplate;
    QString lang = QStringLiteral("default");
};

// The root of a document: configuration, releases and templates (archived)
// plus the working state the windows of the document share (not archived).
//
// Two signals replace the single "will change" announcement:
//  - contentChanged(): archived content was edited; the document window
//    marks the document edited. Editors emit it after changing the model.
//  - viewStateChanged(): something that is never saved changed (current
//    panel, selections, preview language and results, the commit list).
// Both are emitted after the change, never before. Setting one of the
// changelog's own observable fields emits the matching one by itself.
class Changelog : public QObject
{
    Q_OBJECT

public:
    // Every field at its initial value: new id, new Config, no releases, no
    // templates.
    explicit Changelog(QObject *parent = nullptr);
    // The designated initialiser: marks the last release head of releases;
    // logs "Initialized Changelog <appName>" (Models, debug).
    Changelog(const QUuid &id, const ConfigPtr &config, const QList<ReleasePtr> &releases,
              const TemplateMap &templates, QObject *parent = nullptr);
    ~Changelog() override;

    static ChangelogPtr create() { return std::make_shared<Changelog>(); }

    // Archived.
    QUuid id() const { return m_id; }
    ConfigPtr config() const { return m_config; }
    void setConfig(const ConfigPtr &config);
    // Stored order (see addRelease); trashed and unreleased ones included.
    const QList<ReleasePtr> &releases() const { return m_releases; }
    void setReleases(const QList<ReleasePtr> &releases);
    // The three new-document templates under their kind names, created ones
    // under their identifier text.
    const TemplateMap &templates() const { return m_templates; }
    void setTemplates(const TemplateMap &templates);
    // The first template (in key order) whose id is `id`, whatever its key.
    TemplatePtr templateWithId(const QUuid &id) const;

    // Not archived.
    const std::optional<QUrl> &documentURL() const { return m_documentURL; }
    void setDocumentURL(const std::optional<QUrl> &url) { m_documentURL = url; }
    QString previewContent() const { return m_previewContent; }
    void setPreviewContent(const QString &text) { m_previewContent = text; }
    const AttributedString &previewContentRTFD() const { return m_previewContentRTFD; }
    void setPreviewContentRTFD(const AttributedString &text) { m_previewContentRTFD = text; }
    // The change-type names loaded when this changelog was made; never null.
    TypeLocalizationsPtr typesLocalizations() const { return m_typesLocalizations; }
    const RichTextContext &currentRichTextContext() const { return m_currentRichTextContext; }
    void setCurrentRichTextContext(const RichTextContext &context);
    // The release that receives imported commits; a new release at first.
    ReleasePtr currentRelease() const { return m_currentRelease; }
    void setCurrentRelease(const ReleasePtr &release);
    bool updatePreviews() const { return m_updatePreviews; }
    void setUpdatePreviews(bool value);
    const QList<GitCommitPtr> &commitList() const { return m_commitList; }
    void setCommitList(const QList<GitCommitPtr> &commits);
    bool showAddReleasePanel() const { return m_showAddReleasePanel; }
    void setShowAddReleasePanel(bool value) { m_showAddReleasePanel = value; }

    // Makes `release` the only head of releases, sorts the earlier releases
    // newest first and appends it. Returns the number of releases.
    int addRelease(const ReleasePtr &release);

    // Turns a commit into a change of currentRelease(). When the commit asks
    // for its category (useCategory() and a non-empty commitCategory()), the
    // category of the configuration titled exactly so is used, or a new one
    // is appended; it becomes the commit's category(). The change (type,
    // message, commit id, the commit's category) is appended to
    // currentRelease(), and every commit with the same commitID() leaves
    // commitList(). When currentRelease() is not one of releases(), nothing
    // changes and an error is logged. The caller emits contentChanged().
    //
    // A template so that the model does not depend on the git import: the
    // commit type needs useCategory(), commitCategory(), category(),
    // setCategory(CategoryPtr), commitType() (a TypeEnum), commitMessage()
    // and commitID().
    template<class Commit = GitCommit>
    void importCommit(const std::shared_ptr<Commit> &commit)
    {
        const auto category = importCommitAsChange(commit->useCategory(), commit->commitCategory(),
                                                   commit->category(), commit->commitType(),
                                                   commit->commitMessage(), commit->commitID());
        if (!category)
            return;
        commit->setCategory(*category);
        const QString commitId = commit->commitID();
        QList<std::shared_ptr<Commit>> kept;
        for (const std::shared_ptr<Commit> &entry : commitList()) {
            if (!entry || entry->commitID() != commitId)
                kept.append(entry);
        }
        setCommitList(kept);
    }

    // Links the category words of the listed commits to the configuration's
    // categories again (see GitCommit::linkCategory; a link without a match
    // stays) and assigns the list to itself, so that views show the links.
    // The category editor calls it when a title field loses focus.
    template<class Commit = GitCommit>
    void linkCommitCategories()
    {
        const QList<CategoryPtr> categories = categoryListForLinking();
        for (const std::shared_ptr<Commit> &commit : commitList()) {
            if (commit)
                commit->linkCategory(categories);
        }
        setCommitList(commitList());
    }

    // The model side of importCommit(): finds or makes the category, appends
    // the change to currentRelease() and returns the category the commit now
    // has (null for none); nothing (and an error log line) when
    // currentRelease() is not one of releases().
    std::optional<CategoryPtr> importCommitAsChange(bool useCategory, const QString &categoryWord,
                                                    const CategoryPtr &commitCategory, TypeEnum type,
                                                    const QString &message, const QString &commitId);

    // The configuration's categories, trashed ones included.
    QList<CategoryPtr> categoryListForLinking() const;

    // Adds a template of a kind ("Text", "Plain", "Custom", "Markdown",
    // "HTML", "Rich Text"; others get the Markdown text) and an optional
    // variant ("grouped") under its identifier text; returns it.
    TemplatePtr createTemplate(const QString &type, const std::optional<QString> &variant = std::nullopt);
    // Removes the entry stored under the template's identifier text; the
    // defaults kept under their kind names are not found and stay. Logs
    // "templateCount1 N templateCount2 M" (debug). Null: only logs.
    void deleteTemplate(const TemplatePtr &templ);

    // Starts refilling commitList() from Config::gitPath() through the
    // installed commit loader (the git import installs it); nothing when none
    // is installed. Reading a document calls it once.
    void loadCommits();
    using CommitLoader = std::function<void(Changelog &)>;
    static void setCommitLoader(CommitLoader loader);

    // Hands every edit still waiting to the document at once, before its
    // window decides about closing and before it is saved: editors write
    // typing they still hold into the model (writeHeldTyping()), then the
    // pauses after typing announce what they wait for
    // (announcePendingEdits()), which emits contentChanged() for each.
    void flushPendingEdits();

signals:
    void contentChanged();
    void viewStateChanged();
    // The two steps of flushPendingEdits(), in this order.
    void writeHeldTyping();
    void announcePendingEdits();

private:
    QUuid m_id;
    ConfigPtr m_config;
    QList<ReleasePtr> m_releases;
    TemplateMap m_templates;
    std::optional<QUrl> m_documentURL;
    QString m_previewContent;
    AttributedString m_previewContentRTFD;
    TypeLocalizationsPtr m_typesLocalizations;
    RichTextContext m_currentRichTextContext;
    ReleasePtr m_currentRelease;
    bool m_updatePreviews = false;
    QList<GitCommitPtr> m_commitList;
    bool m_showAddReleasePanel = false;
};

} // namespace tq
