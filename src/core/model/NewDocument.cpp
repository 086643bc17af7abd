/*
 * Builds the content of a new document. newDefaultChangelog makes an empty changelog holding one
 * unreleased release, then hands it to applyNewDocumentDefaults. That function sets the app name,
 * title and subtitle, adds the three built-in templates and appends one category and one tag. Both
 * functions hold a QSignalBlocker on the changelog while they edit it, so the changelog's own
 * signals stay quiet until the finished document is returned.
 */
#include "NewDocument.h"

#include "BuiltInTemplates.h"
#include "Category.h"
#include "Changelog.h"
#include "Config.h"
#include "Release.h"
#include "Tag.h"
#include "Template.h"

namespace tq {

ChangelogPtr newDefaultChangelog()
{
    auto changelog = Changelog::create();
    auto release = Release::create();
    release->setUnreleased(true);
    release->setContent(QString());
    // Appended directly: the first release of a new document is not head.
    QList<ReleasePtr> releases = changelog->releases();
    releases.append(release);
    // The blocker lives until the function returns, so it also covers the call to
    // applyNewDocumentDefaults below.
    QSignalBlocker blocker(changelog.get());
    changelog->setReleases(releases);
    return applyNewDocumentDefaults(changelog);
}

ChangelogPtr applyNewDocumentDefaults(const ChangelogPtr &changelog)
{
    QSignalBlocker blocker(changelog.get());
    const ConfigPtr config = changelog->config();
    config->setAppName(QStringLiteral("MyApp"));
    config->setChangelogTitle(QStringLiteral("Changelog"));
    config->setChangelogSubtitle(QStringLiteral("New updates and improvements to 'MyApp'"));

    // QMap::insert replaces an entry under an existing key, so a second call still leaves three
    // templates, while the category and tag below are appended and would appear twice.
    TemplateMap templates = changelog->templates();
    templates.insert(Template::kMarkdown, Template::create(Template::kMarkdown, QStringLiteral("md"), Template::kMarkdown,
                                                           builtInMarkdownTemplate(), AttributedString()));
    templates.insert(Template::kHTML, Template::create(Template::kHTML, QStringLiteral("html"), Template::kHTML,
                                                       builtInHTMLTemplate(), AttributedString()));
    // The rich-text template carries its body as an attributed string with an empty plain text,
    // the reverse of the two templates above.
    templates.insert(Template::kRichText, Template::create(Template::kRichText, QStringLiteral("rtfd"),
                                                           Template::kRichText, QString(),
                                                           loadBuiltInRichTextTemplate()));
    changelog->setTemplates(templates);

    QList<CategoryPtr> categories = config->categoryList();
    categories.append(Category::create(QStringLiteral("Localization")));
    config->setCategoryList(categories);
    QList<TagPtr> tags = config->tagList();
    tags.append(Tag::create(QStringLiteral("User")));
    config->setTagList(tags);
    return changelog;
}

} // namespace tq
