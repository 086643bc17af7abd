#include "ReleasesTestSupport.h"

#include "releases/AddReleaseView.h"
#include "releases/ChangesManagerView.h"
#include "releases/ReleaseEditorView.h"
#include "releases/ReleaseListModel.h"
#include "releases/ReleaseTrashButtons.h"

#include "platform/UserDefaults.h"
#include "releases/ReleaseEdits.h"

#include <QApplication>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>

#include <gtest/gtest.h>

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
