// A change row as a screen reader reads it: the controls that set a value
// say it, and the controls every row repeats say which change they belong to.

#include "ReleasesTestSupport.h"
#include "TabChain.h"

#include "releases/ChangeListRowView.h"
#include "releases/ChangesManagerView.h"
#include "releases/ReleaseEditorView.h"

#include "model/Category.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Tag.h"
#include "releases/ReleaseEdits.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QToolButton>

#include <gtest/gtest.h>

#include <map>

using namespace tq;
using tq::test::ReleasesFixture;
using tq::test::settle;

namespace {

QAccessibleInterface *nodeOf(QWidget *widget) { return QAccessible::queryAccessibleInterface(widget); }

// What is read at a control: its name, value and description.
QString readAt(QWidget *widget)
{
    QAccessibleInterface *node = nodeOf(widget);
    if (!node)
        return QString();
    return QStringList{node->text(QAccessible::Name), node->text(QAccessible::Value), node->text(QAccessible::Description)}
        .join(QLatin1Char('|'));
}

// What is read at a control and around it: the names of the groups it lies
// in, up to `top`.
QString readAround(QWidget *widget, QWidget *top)
{
    QString text = readAt(widget);
    for (QWidget *group = widget->parentWidget(); group && group != top; group = group->parentWidget()) {
        if (QAccessibleInterface *node = nodeOf(group); node && !node->text(QAccessible::Name).isEmpty())
            text += QStringLiteral(" < ") + node->text(QAccessible::Name);
    }
    return text;
}

struct Vocabulary {
    CategoryPtr security = Category::create(QStringLiteral("Security fixes"));
    CategoryPtr interface = Category::create(QStringLiteral("User interface"));
    TagPtr linux = Tag::create(QStringLiteral("Linux"));
    TagPtr windows = Tag::create(QStringLiteral("Windows"));

    explicit Vocabulary(Changelog &changelog)
    {
        changelog.config()->setCategoryList({security, interface});
        changelog.config()->setTagList({linux, windows});
    }
};

QAction *menuItem(QToolButton *button, const QString &text)
{
    QMenu *menu = button->findChild<QMenu *>();
    if (!menu)
        return nullptr;
    emit menu->aboutToShow();
    for (QAction *action : menu->actions()) {
        if (action->text().contains(text))
            return action;
    }
    return nullptr;
}

} // namespace

// The type, category and tag controls say the type, the category and each
// tag, as a combo box says its choice, and follow when the choice changes
// through their menus.
TEST(ChangeRowReading, ValueControlsSayTheirValueAndFollowIt)
{
    ReleasesFixture f;
    Vocabulary words(*f.changelog);
    const ChangePtr change = f.unreleased->changes().first();
    change->setCategory(words.security);
    change->addTag(words.linux);
    change->addTag(words.windows);
    ChangeListRowView row(f.changelog, change, f.unreleased, &f.shared.trashShowState);

    QAccessibleInterface *type = nodeOf(row.typeMenuButton());
    QAccessibleInterface *category = nodeOf(row.categoryMenuButton());
    ASSERT_TRUE(type && category);
    EXPECT_EQ(type->text(QAccessible::Name), QStringLiteral("Type: Feature"));
    EXPECT_EQ(type->text(QAccessible::Value), QStringLiteral("Feature"));
    EXPECT_EQ(category->text(QAccessible::Name), QStringLiteral("Category: Security fixes"));
    ASSERT_EQ(row.tagRemoveButtons().size(), 2);
    EXPECT_TRUE(nodeOf(row.tagRemoveButtons().at(0))->text(QAccessible::Name).contains(QStringLiteral("Linux")));
    EXPECT_TRUE(nodeOf(row.tagRemoveButtons().at(1))->text(QAccessible::Name).contains(QStringLiteral("Windows")));
    // The menus are on the tree with the buttons that open them.
    EXPECT_EQ(type->role(), QAccessible::ButtonMenu);
    EXPECT_EQ(type->childCount(), 1);

    const struct {
        const char *name;
        QToolButton *button;
        const char *item;
        const char *expected;
    } choices[] = {
        {"type", row.typeMenuButton(), "Breaking", "Type: Breaking"},
        {"type again", row.typeMenuButton(), "Removed", "Type: Removed"},
        {"category", row.categoryMenuButton(), "User interface", "Category: User interface"},
        {"no category", row.categoryMenuButton(), "None", "Category: None"},
    };
    for (const auto &c : choices) {
        QAction *item = menuItem(c.button, QString::fromUtf8(c.item));
        ASSERT_TRUE(item) << c.name;
        item->trigger();
        settle();
        EXPECT_EQ(nodeOf(c.button)->text(QAccessible::Name), QString::fromUtf8(c.expected)) << c.name;
    }
    // Removing the first tag leaves the remove button of the second.
    row.tagRemoveButtons().at(0)->click();
    settle();
    ASSERT_EQ(row.tagRemoveButtons().size(), 1);
    EXPECT_TRUE(nodeOf(row.tagRemoveButtons().at(0))->text(QAccessible::Name).contains(QStringLiteral("Windows")));
}

// Rows of changes with the same type and no category, tag or translation of
// their own: each of the controls they repeat reads differently from row to
// row, and in the releases panel (with two releases in the trash, each with
// its buttons in the list) every Tab stop can be told from the others by what
// is read at it or around it.
TEST(ChangeRowReading, RepeatedControlsSayTheirChange)
{
    ReleasesFixture f;
    // German and French in use; each change and the description lack French.
    f.v100->addTranslation(QStringLiteral("fr"), *f.changelog);
    QList<ChangePtr> changes;
    for (const char *text : {"Faster start", "Dark theme", "Fewer crashes"}) {
        changes.append(Change::create(TypeEnum::Feature, QString::fromLatin1(text)));
        changes.last()->addTranslation(QStringLiteral("de"), *f.changelog);
    }
    f.unreleased->setChanges(changes);
    f.unreleased->addTranslation(QStringLiteral("de"), *f.changelog);

    ReleaseEditorView editor(f.context(), f.unreleased);
    settle();
    ASSERT_EQ(editor.rows().size(), 3);
    for (const auto &[name, control] : std::map<std::string, QWidget *(*)(ChangeListRowView *)>{
             {"selection", [](ChangeListRowView *r) -> QWidget * { return r->selectionBox(); }},
             {"type", [](ChangeListRowView *r) -> QWidget * { return r->typeMenuButton(); }},
             {"category", [](ChangeListRowView *r) -> QWidget * { return r->categoryMenuButton(); }},
             {"tag", [](ChangeListRowView *r) -> QWidget * { return r->tagMenuButton(); }},
             {"visibility", [](ChangeListRowView *r) -> QWidget * { return r->visibilityButton(); }},
             {"trash", [](ChangeListRowView *r) -> QWidget * { return r->trashButton(); }},
         }) {
        QStringList read;
        for (ChangeListRowView *row : editor.rows())
            read.append(readAt(control(row)));
        read.removeDuplicates();
        EXPECT_EQ(read.size(), 3) << name << ": " << read.join(QStringLiteral(" / ")).toStdString();
    }

    // Typing in a change's text keeps its row's controls saying it.
    changes.at(1)->setContent(QStringLiteral("Light theme"));
    changes.at(1)->objectWillChange.send();
    settle();
    EXPECT_TRUE(readAt(editor.rows().at(1)->selectionBox()).contains(QStringLiteral("Light theme")));

    // Two releases in the trash, shown with their buttons in the list.
    f.v100->setTrash(true);
    f.v110->setTrash(true);
    f.shared.trashShowState.setTrashShow(true);
    ChangesManagerView panel(f.context());
    panel.resize(1400, 900);
    panel.show();
    QApplication::setActiveWindow(&panel);
    panel.setSelection(f.unreleased);
    settle();
    ASSERT_TRUE(panel.editor());
    std::map<QString, QList<QWidget *>> byReading;
    for (QWidget *stop : test::tabStopsOf(&panel))
        byReading[readAround(stop, &panel)].append(stop);
    for (const auto &[reading, stops] : byReading)
        EXPECT_EQ(stops.size(), 1) << reading.toStdString() << ": " << test::described(stops);
}
