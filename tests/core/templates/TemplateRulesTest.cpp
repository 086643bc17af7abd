/*
 * Checks the TemplateRules functions against changelog documents: the order and trash filtering of
 * the listing, which templates may be trashed or deleted, which template gets selected when a view
 * appears, after a trash and after a deletion, and the symbol chosen for each kind. The default
 * changelog supplies three templates and createTemplate adds more. The two helpers turn a listing
 * into comparable titles and make a template count as published.
 */
#include "templates/TemplateRules.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/NewDocument.h"
#include "model/PublishTarget.h"
#include "model/Template.h"

#include <gtest/gtest.h>

using namespace tq;

namespace {

// Keeps the listing's order, so a whole listing compares as one string list.
QStringList titles(const QList<TemplatePtr> &list)
{
    QStringList result;
    for (const TemplatePtr &templ : list)
        result.append(templ->title());
    return result;
}

// Edits a local copy of the config's target list and stores it back with setTargets; the new
// target refers to the template only by its id.
void addTargetFor(Changelog &changelog, const TemplatePtr &templ)
{
    auto target = std::make_shared<PublishTarget>();
    target->setTemplateID(templ->id());
    QList<PublishTargetPtr> targets = changelog.config()->targets();
    targets.append(target);
    changelog.config()->setTargets(targets);
}

} // namespace

TEST(TemplateRules, ListSortsByKindStablyAndHidesTheTrash)
{
    const ChangelogPtr changelog = newDefaultChangelog();
    // The default document's three templates, compared by title.
    EXPECT_EQ(titles(TemplateRules::listedTemplates(*changelog, false)),
              (QStringList{"HTML", "Markdown", "Rich Text"}));

    const TemplatePtr text = changelog->createTemplate("Text");
    const TemplatePtr markdown = changelog->createTemplate("Markdown", QStringLiteral("grouped"));
    const TemplatePtr custom = changelog->createTemplate("Custom");
    // Differs from "Markdown" only by case, so the expected order below shows the sort is
    // case-sensitive.
    const TemplatePtr lower = changelog->createTemplate("markdown");

    const QList<TemplatePtr> listed = TemplateRules::listedTemplates(*changelog, false);
    QStringList kinds;
    for (const TemplatePtr &templ : listed)
        kinds.append(templ->type());
    // Plain code-point order: upper case before lower case.
    EXPECT_EQ(kinds, (QStringList{"Custom", "HTML", "Markdown", "Markdown", "Rich Text", "Text", "markdown"}));
    // Within one kind the document's order stays: the default ("Markdown"
    // key) and the created one (identifier key) in key order.
    QList<TemplatePtr> markdowns;
    for (const TemplatePtr &templ : changelog->templates()) {
        if (templ->type() == "Markdown")
            markdowns.append(templ);
    }
    // After "Custom" and "HTML", positions 2 and 3 hold the two "Markdown" templates; they must
    // match the order of templates() filtered to that kind.
    EXPECT_EQ(listed.mid(2, 2), markdowns);

    markdown->setTrash(true);
    EXPECT_FALSE(TemplateRules::listedTemplates(*changelog, false).contains(markdown));
    EXPECT_TRUE(TemplateRules::listedTemplates(*changelog, true).contains(markdown));
    // 3 default templates plus 4 created ones, with the trashed one counted.
    EXPECT_EQ(TemplateRules::listedTemplates(*changelog, true).size(), 7);
    // These templates only shape the listing above.
    Q_UNUSED(text);
    Q_UNUSED(custom);
    Q_UNUSED(lower);
}

TEST(TemplateRules, TrashAndDeleteRules)
{
    const ChangelogPtr changelog = newDefaultChangelog();
    // The default template is stored under its kind as the key.
    const TemplatePtr builtIn = changelog->templates().value("Markdown");
    const TemplatePtr created = changelog->createTemplate("HTML");
    const TemplatePtr published = changelog->createTemplate("Text");
    addTargetFor(*changelog, published);
    // Made on its own and never added to this changelog.
    const TemplatePtr foreign = Template::create("Markdown", "md", "Elsewhere", "", {});

    struct Case {
        const char *name;
        TemplatePtr templ;
        bool trash;
        bool remove;
    };
    // Only the created template that no target uses may be trashed or deleted.
    const Case cases[] = {
        {"default stored under its kind", builtIn, false, false},
        {"created", created, true, true},
        {"used by a target", published, false, false},
        {"not in the document", foreign, false, false},
    };
    for (const Case &c : cases) {
        // Names the failing case in gtest's output.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TemplateRules::canMoveToTrash(*changelog, *c.templ), c.trash);
        EXPECT_EQ(TemplateRules::canDelete(*changelog, *c.templ), c.remove);
    }
}

TEST(TemplateRules, SelectionOnAppear)
{
    const ChangelogPtr changelog = newDefaultChangelog();
    const TemplatePtr created = changelog->createTemplate("Text");
    const TemplatePtr first = changelog->templates().first();
    // A default-constructed template that the document does not hold.
    const TemplatePtr placeholder = std::make_shared<Template>();

    // The current selection wins when the document still has it.
    EXPECT_EQ(TemplateRules::selectionOnAppear(*changelog, created, first->idText()), created);
    // Else the remembered identifier, trashed or not.
    created->setTrash(true);
    // The placeholder is not in the document, so the remembered identifier decides, even though
    // that template is in the trash.
    EXPECT_EQ(TemplateRules::selectionOnAppear(*changelog, placeholder, created->idText()), created);
    // An identifier of another document falls through to the first template.
    EXPECT_EQ(TemplateRules::selectionOnAppear(*changelog, placeholder, QUuid::createUuid().toString()), first);
    // A null selection with an empty identifier also falls back to the first template.
    EXPECT_EQ(TemplateRules::selectionOnAppear(*changelog, nullptr, QString()), first);

    const ChangelogPtr empty = Changelog::create();
    // A document with no templates has nothing to fall back on.
    EXPECT_EQ(TemplateRules::selectionOnAppear(*empty, placeholder, created->idText()), nullptr);
}

TEST(TemplateRules, SelectionAfterTrash)
{
    const ChangelogPtr changelog = Changelog::create();
    const TemplatePtr a = changelog->createTemplate("Text");
    const TemplatePtr b = changelog->createTemplate("HTML");
    // Which of a and b comes first depends on their keys, so the other one is worked out here.
    const TemplatePtr firstInMap = changelog->templates().first();
    const TemplatePtr other = firstInMap == a ? b : a;

    firstInMap->setTrash(true);
    // The selected template went to the trash while the trash is hidden, so the selection moves to
    // the remaining one.
    EXPECT_EQ(TemplateRules::selectionAfterTrash(*changelog, firstInMap, false), other);
    // Shown trash, or a selection that is not in the trash: no move.
    EXPECT_EQ(TemplateRules::selectionAfterTrash(*changelog, firstInMap, true), nullptr);
    EXPECT_EQ(TemplateRules::selectionAfterTrash(*changelog, other, false), nullptr);
    // The last template outside the trash went there too: it stays selected.
    other->setTrash(true);
    EXPECT_EQ(TemplateRules::selectionAfterTrash(*changelog, other, false), nullptr);
}

TEST(TemplateRules, SelectionAfterDeletion)
{
    // Three distinct templates; the rules compare them by pointer.
    const auto a = std::make_shared<Template>();
    const auto b = std::make_shared<Template>();
    const auto c = std::make_shared<Template>();
    const QList<TemplatePtr> list{a, b, c};
    // Deleting a selects the next one; deleting the last, c, selects the one before it.
    EXPECT_EQ(TemplateRules::selectionAfterDeletion(list, a), b);
    EXPECT_EQ(TemplateRules::selectionAfterDeletion(list, b), c);
    EXPECT_EQ(TemplateRules::selectionAfterDeletion(list, c), b);
    // Nothing is left after deleting the only entry, and a template outside the list gives nothing
    // too.
    EXPECT_EQ(TemplateRules::selectionAfterDeletion({a}, a), nullptr);
    EXPECT_EQ(TemplateRules::selectionAfterDeletion(list, std::make_shared<Template>()), nullptr);
}

TEST(TemplateRules, KindSymbols)
{
    // Kinds match by exact case: "markdown" and "JSON" both get "doc.text.fill", while "Custom",
    // "Text" and "Plain" share one symbol.
    const std::pair<const char *, const char *> cases[] = {
        {"Custom", "doc.plaintext.fill"},    {"Text", "doc.plaintext.fill"},
        {"Plain", "doc.plaintext.fill"},     {"HTML", "chart.bar.doc.horizontal.fill"},
        {"Markdown", "doc.append.fill"},     {"Rich Text", "doc.richtext.fill"},
        {"markdown", "doc.text.fill"},       {"JSON", "doc.text.fill"},
    };
    for (const auto &[kind, symbol] : cases)
        EXPECT_EQ(TemplateRules::kindSymbol(kind), symbol) << kind;
}
