#include "ReleasesTestSupport.h"

#include "releases/AddReleaseView.h"
#include "releases/ChangeListRowView.h"
#include "releases/ChangesManagerView.h"
#include "releases/ReleaseEditorView.h"
#include "releases/ReleaseListModel.h"
#include "releases/ReleaseTrashButtons.h"

#include "config/TranslationRow.h"
#include "model/Localization.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewView.h"
#include "releases/ReleaseEdits.h"

#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace tq;
using tq::test::ReleasesFixture;
using tq::test::settle;

namespace {

QString storedId(const ReleasePtr &release) { return release->id().toString(QUuid::WithoutBraces).toUpper(); }

} // namespace

TEST(ChangesManagerView, ListsNewestFirstAndStartsOnTheRememberedRelease)
{
    struct Case {
        const char *name;
        std::function<QString(ReleasesFixture &)> stored;
        std::function<ReleasePtr(ReleasesFixture &)> expected;
    };
    const Case cases[] = {
        {"remembered", [](ReleasesFixture &f) { return storedId(f.v100); }, [](ReleasesFixture &f) { return f.v100; }},
        {"release of another document", [](ReleasesFixture &) { return storedId(Release::create()); },
         [](ReleasesFixture &f) { return f.changelog->releases().first(); }},
        {"nothing stored", [](ReleasesFixture &) { return QString(); },
         [](ReleasesFixture &f) { return f.changelog->releases().first(); }},
    };
    for (const Case &c : cases) {
        ReleasesFixture f;
        UserDefaults::standard().setLastReleaseSelectionForAppear(c.stored(f));
        ChangesManagerView panel(f.context());
        EXPECT_EQ(panel.listModel()->releases(), (QList<ReleasePtr>{f.v110, f.v100, f.unreleased})) << c.name;
        const ReleasePtr expected = c.expected(f);
        EXPECT_EQ(panel.selection(), expected) << c.name;
        EXPECT_EQ(f.shared.releaseState.selectedRelease(), expected) << c.name;
        ASSERT_TRUE(panel.editor());
        EXPECT_EQ(panel.editor()->release(), expected) << c.name;
        EXPECT_EQ(panel.listView()->currentIndex().row(), panel.listModel()->rowOf(expected)) << c.name;
        panel.show();
        settle();
        EXPECT_TRUE(panel.listView()->selectionModel()->isSelected(panel.listView()->currentIndex())) << c.name;
    }
}

TEST(ChangesManagerView, ChoosingARowPublishesAndRemembersIt)
{
    ReleasesFixture f;
    UserDefaults::standard().setLastReleaseSelectionForAppear(QString());
    ChangesManagerView panel(f.context());
    // Shared state empty before (a document that had no release yet).
    f.shared.releaseState.setSelectedRelease(nullptr);
    panel.listView()->setCurrentIndex(panel.listModel()->index(0));
    EXPECT_EQ(panel.selection(), f.v110);
    EXPECT_EQ(f.shared.releaseState.selectedRelease(), f.v110);
    EXPECT_EQ(UserDefaults::standard().lastReleaseSelectionForAppear(), storedId(f.v110));
    EXPECT_EQ(panel.editor()->release(), f.v110);
}

TEST(ChangesManagerView, AChangeOfOneReleaseRedrawsOnlyItsRow)
{
    ReleasesFixture f;
    ChangesManagerView panel(f.context());
    settle();
    QSignalSpy resets(panel.listModel(), &QAbstractItemModel::modelReset);
    QSignalSpy changed(panel.listModel(), &QAbstractItemModel::dataChanged);
    f.v100->setContent(QStringLiteral("new words"));
    emit f.changelog->contentChanged();
    settle();
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), panel.listModel()->rowOf(f.v100));

    // A new version order re-lists.
    ReleaseEdits::stepVersion(*f.changelog, f.v100, ReleaseEdits::VersionField::Major, +1);
    settle();
    EXPECT_EQ(panel.listModel()->releases(), (QList<ReleasePtr>{f.v100, f.v110, f.unreleased}));
}

TEST(ChangesManagerView, TrashedSelectionMovesAndTheEditorFollows)
{
    ReleasesFixture f;
    UserDefaults::standard().setLastReleaseSelectionForAppear(storedId(f.v110));
    ChangesManagerView panel(f.context());
    ASSERT_EQ(panel.selection(), f.v110);

    ReleaseEdits::trashRelease(*f.changelog, f.v110);
    settle();
    EXPECT_EQ(panel.listModel()->releases(), (QList<ReleasePtr>{f.v100, f.unreleased}));
    EXPECT_EQ(panel.selection(), f.unreleased);
    EXPECT_EQ(panel.editor()->release(), f.unreleased);

    // The unreleased release itself: nothing listed is left to edit.
    ReleaseEdits::trashRelease(*f.changelog, f.unreleased);
    settle();
    EXPECT_EQ(panel.selection(), nullptr);
    EXPECT_EQ(panel.editor(), nullptr);

    // With the trash shown the trashed releases come back with their buttons.
    f.shared.trashShowState.setTrashShow(true);
    settle();
    EXPECT_EQ(panel.listModel()->rowCount(), 3);
    const int row = panel.listModel()->rowOf(f.v110);
    auto *buttons = qobject_cast<ReleaseTrashButtons *>(panel.listView()->indexWidget(panel.listModel()->index(row)));
    ASSERT_TRUE(buttons);
    buttons->undoButton()->click();
    settle();
    EXPECT_FALSE(f.v110->trash());
    EXPECT_EQ(panel.listView()->indexWidget(panel.listModel()->index(panel.listModel()->rowOf(f.v110))), nullptr);
}

TEST(ChangesManagerView, TabGoesFromTheListIntoAnEditorMadeLater)
{
    ReleasesFixture f;
    ChangesManagerView panel(f.context());
    panel.resize(1400, 800);
    panel.show();
    QApplication::setActiveWindow(&panel);
    settle();
    // An editor made once the window is up, after the previews.
    panel.setSelection(nullptr);
    settle();
    ASSERT_EQ(panel.editor(), nullptr);
    panel.setSelection(f.unreleased);
    settle();
    ASSERT_TRUE(panel.editor());
    panel.listView()->setFocus(Qt::TabFocusReason);
    if (!panel.listView()->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    QTest::keyClick(panel.listView(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), panel.editor()->convertButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(panel.editor()->isAncestorOf(QApplication::focusWidget()));
}

namespace {

// What a control Tab reached belongs to, as the eye reads the panel: the
// description, the rest of the editor above the changes, change N, change
// N's translation to a language, the previews.
QString partOf(ChangesManagerView &panel, QWidget *focus)
{
    ReleaseEditorView *editor = panel.editor();
    if (!focus)
        return QStringLiteral("nothing");
    if (panel.previews()->isAncestorOf(focus))
        return QStringLiteral("previews");
    if (!editor || !editor->isAncestorOf(focus))
        return QStringLiteral("outside the editor");
    if (focus == editor->descriptionEditor())
        return QStringLiteral("description");
    const QList<ChangeListRowView *> rows = editor->rows();
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (!rows[i]->isAncestorOf(focus))
            continue;
        for (QWidget *w = focus; w != rows[i]; w = w->parentWidget()) {
            if (auto *translation = qobject_cast<TranslationRow *>(w))
                return QStringLiteral("change %1 %2").arg(i).arg(translation->localization()->locale());
        }
        return QStringLiteral("change %1").arg(i);
    }
    return QStringLiteral("editor");
}

// The parts Tab (or Shift+Tab) goes through from the focused control, each
// part once however many of its controls it reaches, until `last` (or after
// 200 keys).
QStringList partsReached(ChangesManagerView &panel, Qt::Key key, const QString &last)
{
    QStringList parts;
    for (int i = 0; i < 200; ++i) {
        const QString part = partOf(panel, QApplication::focusWidget());
        if (parts.isEmpty() || parts.last() != part)
            parts.append(part);
        if (part == last && parts.size() > 1)
            break;
        QTest::keyClick(QApplication::focusWidget(), key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        settle();
    }
    return parts;
}

} // namespace

// Tab goes through the releases panel as it is read: the description before
// the changes; a change's own controls, then its translations, then the next
// change; after the last change the previews. Shift+Tab goes the same way
// back. Rows, translations and controls made after the window came up take
// their places too.
TEST(ChangesManagerView, TabAndShiftTabFollowThePanelAsItIsRead)
{
    struct Case {
        const char *name;
        // Before the panel is made, and once it is shown; then the control
        // Tab starts from.
        std::function<void(ReleasesFixture &)> before;
        std::function<void(ReleasesFixture &, ChangesManagerView &)> shown;
        std::function<QWidget *(ChangesManagerView &)> start;
    };
    const auto translate = [](ReleasesFixture &f) {
        const ChangePtr first = f.unreleased->changes().first();
        first->addTranslation(QStringLiteral("de"), *f.changelog);
        first->addTranslation(QStringLiteral("fr"), *f.changelog);
    };
    const auto description = [](ChangesManagerView &panel) -> QWidget * { return panel.editor()->descriptionEditor(); };
    const auto nothing = [](ReleasesFixture &, ChangesManagerView &) {};
    const Case cases[] = {
        {"translations made with the rows", translate, nothing, description},
        {"translations added once shown", [](ReleasesFixture &) {},
         [&](ReleasesFixture &f, ChangesManagerView &) {
             translate(f);
             f.unreleased->changes().first()->objectWillChange.send();
         },
         description},
        {"rows shown again for another release", translate,
         [](ReleasesFixture &f, ChangesManagerView &panel) {
             // The rows of the other release's changes take the first
             // release's changes when it is chosen again.
             f.v110->setChanges({Change::create(TypeEnum::Docs, QStringLiteral("docs")),
                                 Change::create(TypeEnum::Chore, QStringLiteral("chore"))});
             panel.setSelection(f.v110);
             settle();
             panel.setSelection(f.unreleased);
         },
         description},
        {"from a translation being edited", translate, nothing,
         [](ChangesManagerView &panel) -> QWidget * {
             auto *translation = panel.editor()->rows().first()->translationsArea()->findChild<TranslationRow *>();
             translation->startEditing();
             return translation->textControl();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReleasesFixture f;
        UserDefaults::standard().setLastReleaseSelectionForAppear(storedId(f.unreleased));
        c.before(f);
        ChangesManagerView panel(f.context());
        panel.resize(1400, 900);
        panel.show();
        QApplication::setActiveWindow(&panel);
        settle();
        c.shown(f, panel);
        settle();
        ASSERT_EQ(panel.editor()->release(), f.unreleased);
        QWidget *start = c.start(panel);
        start->setFocus(Qt::TabFocusReason);
        settle();
        if (!start->hasFocus())
            GTEST_SKIP() << "the platform gives no keyboard focus";

        QStringList read{QStringLiteral("description"), QStringLiteral("editor"), QStringLiteral("change 0")};
        for (const LocalizationPtr &translation : f.unreleased->changes().first()->translations())
            read.append(QStringLiteral("change 0 ") + translation->locale());
        read << QStringLiteral("change 1") << QStringLiteral("previews");

        const auto text = [](const QStringList &parts) { return parts.join(QStringLiteral(" → ")).toStdString(); };
        EXPECT_EQ(text(partsReached(panel, Qt::Key_Tab, QStringLiteral("previews"))),
                  text(read.mid(read.indexOf(partOf(panel, start)))));
        QStringList back = read;
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(text(partsReached(panel, Qt::Key_Backtab, QStringLiteral("description"))), text(back));
    }
    UserDefaults::standard().setLastReleaseSelectionForAppear(QString());
}

TEST(ChangesManagerView, AddReleaseRequestOpensTheSheetAndAddsTheChoice)
{
    ReleasesFixture f;
    ChangesManagerView panel(f.context());
    settle();
    f.changelog->setShowAddReleasePanel(true);
    emit f.changelog->viewStateChanged();
    EXPECT_FALSE(f.changelog->showAddReleasePanel());
    AddReleaseView *sheet = panel.addReleaseSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->lastVersionText(), QStringLiteral("1.1"));
    EXPECT_EQ(sheet->nextVersionType(), NextVersion::Cancelled);
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);
    sheet->candidateButtons().first()->click(); // next patch
    settle();
    ASSERT_EQ(f.changelog->releases().size(), 4);
    const ReleasePtr added = f.changelog->releases().last();
    EXPECT_EQ(added->versionString(), QStringLiteral("1.1.1"));
    EXPECT_TRUE(added->isHeadOfReleases());
    EXPECT_GE(edits.count(), 1);
    // The selection does not move to the new release.
    EXPECT_NE(panel.selection(), added);

    // Opened again, the sheet starts cancelled: Escape adds nothing.
    panel.openAddRelease();
    sheet = panel.addReleaseSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->nextVersionType(), NextVersion::Cancelled);
    QTest::keyClick(sheet, Qt::Key_Escape);
    settle();
    EXPECT_EQ(f.changelog->releases().size(), 4);
}

TEST(AddReleaseView, CardsFollowTheLastVersion)
{
    struct Case {
        VersionPtr last;
        QStringList buttons;
    };
    const Case cases[] = {
        {Version::create(1, 2, 3, true, 4), {"Create Next Beta Version", "Create Next Final Version"}},
        {Version::create(1, 2, 0),
         {"Create Next Patch Version", "Create Next Minor Version", "Create New Minor Beta Version",
          "Create Next Major Version", "Create New Major Beta Version"}},
    };
    for (const Case &c : cases) {
        auto changelog = std::make_shared<Changelog>();
        auto release = Release::create();
        release->setVersion(c.last);
        changelog->setReleases({release});
        AddReleaseView sheet(changelog);
        QStringList names;
        for (QPushButton *button : sheet.candidateButtons())
            names.append(button->accessibleName());
        EXPECT_EQ(names, c.buttons);
    }
}
