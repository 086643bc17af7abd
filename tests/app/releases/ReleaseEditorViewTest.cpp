/*
 * Drives the release editor, its change rows, the version editor and the change text editor
 * through their widgets. Each test checks what the controls write into the shared Changelog model,
 * how many contentChanged announcements that produces, and what the widgets show afterwards. Every
 * test builds its own ReleasesFixture, whose unreleased release starts with two changes, the first
 * with the text "first". settle() runs after most steps so that queued updates land before the
 * checks. Typing tests wait past the editor's pause before counting announcements, and the focus
 * tests skip themselves when the platform gives no keyboard focus.
 */
#include "ReleasesTestSupport.h"
#include "TabChain.h"

#include "releases/AddReleaseView.h"
#include "releases/ChangeListRowView.h"
#include "releases/ReleaseEditorView.h"
#include "releases/TQChangeTextEditor.h"
#include "releases/VersionEditorView.h"

#include "releases/ReleaseEdits.h"
#include "config/TrashedEntryBar.h"
#include "config/TranslationRow.h"
#include "model/Localization.h"
#include "shell/ModelDocument.h"
#include "style/ColorRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tq;
using tq::test::ReleasesFixture;
using tq::test::settle;

TEST(ReleaseEditorView, FormFollowsTheUnreleasedFlag)
{
    ReleasesFixture f;
    ReleaseEditorView unreleased(f.context(), f.unreleased);
    // The unreleased form has a convert button but no version editor; released forms have it the
    // other way round.
    EXPECT_TRUE(unreleased.isUnreleasedForm());
    EXPECT_TRUE(unreleased.convertButton());
    EXPECT_FALSE(unreleased.versionEditor());
    EXPECT_EQ(unreleased.stateBar()->toolTip(), QStringLiteral("Unreleased"));
    EXPECT_EQ(unreleased.rows().size(), 2);
    EXPECT_EQ(unreleased.countLabel()->text(), QStringLiteral("2 changes"));
    // Changing the model, not the editor, updates the count label after settling, with a singular
    // for one change.
    f.unreleased->setChanges({f.unreleased->changes().first()});
    settle();
    EXPECT_EQ(unreleased.countLabel()->text(), QStringLiteral("1 change"));

    ReleaseEditorView head(f.context(), f.v110);
    EXPECT_FALSE(head.isUnreleasedForm());
    ASSERT_TRUE(head.versionEditor());
    // v110 is the newest release and unpublished.
    EXPECT_EQ(head.stateBar()->toolTip(), QStringLiteral("Unpublished Head of Releases"));
    f.v110->setUnpublished(false);
    f.v110->setContent(QStringLiteral("published"));
    settle();
    // Once v110 is published and the editor has settled, its tooltip drops the "Unpublished" part.
    EXPECT_EQ(head.stateBar()->toolTip(), QStringLiteral("Head of Releases"));
    ReleaseEditorView other(f.context(), f.v100);
    // v100 is neither unreleased nor head, so its state bar has no tooltip.
    EXPECT_TRUE(other.stateBar()->toolTip().isEmpty());
}

TEST(ReleaseEditorView, AddsChangesByTypeAndFromTheMenuCommand)
{
    ReleasesFixture f;
    ReleaseEditorView editor(f.context(), f.unreleased);
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);
    // The add action is found by its object name; the checks below expect it to append an empty
    // Fixed change.
    QAction *fixed = editor.addMenuButton()->menu()->findChild<QAction *>(QStringLiteral("addChange_5"));
    ASSERT_TRUE(fixed);
    fixed->trigger();
    settle();
    ASSERT_EQ(f.unreleased->changes().size(), 3);
    EXPECT_EQ(f.unreleased->changes().last()->type(), TypeEnum::Fixed);
    EXPECT_TRUE(f.unreleased->changes().last()->content().isEmpty());
    ASSERT_EQ(editor.rows().size(), 3);
    EXPECT_EQ(editor.rows().last()->change(), f.unreleased->changes().last());
    // Adding a change is one announced edit.
    EXPECT_EQ(edits.count(), 1);

    // The Changelog menu's "Add change" goes through the document.
    ModelDocument document{TallyquillDocument(f.changelog)};
    document.appendChange(f.unreleased, TypeEnum::Security);
    settle();
    ASSERT_EQ(editor.rows().size(), 4);
    EXPECT_EQ(editor.rows().last()->change()->type(), TypeEnum::Security);
    EXPECT_EQ(editor.countLabel()->text(), QStringLiteral("4 changes"));
}

TEST(ReleaseEditorView, TypingIsAnnouncedOncePerPause)
{
    ReleasesFixture f;
    ReleaseEditorView editor(f.context(), f.unreleased);
    editor.show();
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);

    TQChangeTextEditor *text = editor.rows().first()->textEditor();
    text->startEditing();
    ASSERT_TRUE(text->isEditing());
    QTest::keyClicks(text->editor(), QStringLiteral("abc"));
    // Each keystroke is written into the model at once; only the announcement waits for the pause.
    EXPECT_EQ(f.unreleased->changes().first()->content(), QStringLiteral("firstabc"));
    QTest::keyClicks(editor.descriptionEditor(), QStringLiteral("Notes"));
    EXPECT_EQ(f.unreleased->content(), QStringLiteral("Notes"));
    EXPECT_EQ(edits.count(), 0);
    // Previews are not marked for update until the announcements go out.
    EXPECT_FALSE(f.changelog->updatePreviews());
    QTest::qWait(1500);
    // One announcement per text: the change's and the description's.
    EXPECT_EQ(edits.count(), 2);
    EXPECT_TRUE(f.changelog->updatePreviews());
}

TEST(ReleaseEditorView, ChangeTextShowsAPlaceholderWhenEmpty)
{
    ReleasesFixture f;
    f.unreleased->changes().first()->setContent(QString());
    ReleaseEditorView editor(f.context(), f.unreleased);
    TQChangeTextEditor *text = editor.rows().first()->textEditor();
    // The placeholder is only shown. Entering editing gives an empty field and writes nothing into
    // the change.
    EXPECT_EQ(text->display()->text(), QStringLiteral("No release change content"));
    text->startEditing();
    EXPECT_TRUE(text->editor()->toPlainText().isEmpty());
    EXPECT_TRUE(f.unreleased->changes().first()->content().isEmpty());
}

TEST(ReleaseEditorView, ConvertsTheSelectedChangesOfThisRelease)
{
    ReleasesFixture f;
    f.unreleased->setContent(QStringLiteral("Coming soon"));
    const QList<ChangePtr> changes = f.unreleased->changes();
    ReleaseEditorView editor(f.context(), f.unreleased);
    // Clear the second change's checkbox: it stays behind.
    editor.rows().at(1)->selectionBox()->click();
    EXPECT_FALSE(changes[1]->selected());

    editor.convertButton()->click();
    AddReleaseView *sheet = editor.convertSheet();
    ASSERT_TRUE(sheet);
    // Per the comment, the second candidate is the next minor version. With 1.1 as the newest
    // release, that gives 1.2.
    sheet->candidateButtons().at(1)->click(); // next minor
    settle();
    const ReleasePtr made = f.changelog->releases().last();
    EXPECT_EQ(made->versionString(), QStringLiteral("1.2"));
    // Only the selected change moves, and the unreleased description moves with it. The unreleased
    // release keeps the deselected change and an empty description, and the editor follows with
    // one row.
    EXPECT_EQ(made->changes(), QList<ChangePtr>{changes[0]});
    EXPECT_EQ(made->content(), QStringLiteral("Coming soon"));
    EXPECT_EQ(f.unreleased->changes(), QList<ChangePtr>{changes[1]});
    EXPECT_TRUE(f.unreleased->content().isEmpty());
    EXPECT_TRUE(made->isHeadOfReleases());
    EXPECT_EQ(editor.rows().size(), 1);
    EXPECT_TRUE(editor.descriptionEditor()->toPlainText().isEmpty());
}

TEST(ReleaseEditorView, SelectionIsNotAnEdit)
{
    ReleasesFixture f;
    ReleaseEditorView editor(f.context(), f.unreleased);
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);
    // The first click checks All and the second unchecks it, leaving every change and every row
    // box unselected.
    editor.allCheckBox()->click();
    editor.allCheckBox()->click();
    settle();
    for (const ChangePtr &change : f.unreleased->changes())
        EXPECT_FALSE(change->selected());
    for (ChangeListRowView *row : editor.rows())
        EXPECT_FALSE(row->selectionBox()->isChecked());
    editor.rows().first()->selectionBox()->click();
    // Neither the All box nor a row box counts as an edit.
    EXPECT_EQ(edits.count(), 0);
}

TEST(ChangeListRowView, VisibilityTrashAndDeletion)
{
    ReleasesFixture f;
    // With the trash shown, a trashed change keeps its row, so its trash line appears.
    f.shared.trashShowState.setTrashShow(true);
    ReleaseEditorView editor(f.context(), f.unreleased);
    ChangeListRowView *row = editor.rows().first();
    const ChangePtr change = row->change();
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);

    row->visibilityButton()->click();
    settle();
    EXPECT_FALSE(change->visible());
    // The tooltip now offers the opposite action.
    EXPECT_EQ(row->visibilityButton()->toolTip(), QStringLiteral("Set the change as visible"));
    EXPECT_EQ(edits.count(), 1);

    row->trashButton()->click();
    settle();
    EXPECT_TRUE(change->trash());
    ASSERT_TRUE(row->trashLine());
    EXPECT_FALSE(row->trashLine()->isHidden());
    auto *remove = row->trashLine()->findChild<QPushButton *>(QStringLiteral("deletePermanently"));
    ASSERT_TRUE(remove);
    remove->click();
    settle();
    EXPECT_EQ(f.unreleased->changes().size(), 1);
    EXPECT_FALSE(f.unreleased->changes().contains(change));
    EXPECT_EQ(editor.rows().size(), 1);
    // Three announcements: one each for hiding, trashing and deleting for good.
    EXPECT_EQ(edits.count(), 3);
}

namespace {

// The translations a row lists, in order, and whether a trash line shows.
QStringList listedTranslations(ChangeListRowView *row)
{
    QStringList codes;
    // The layout is walked by index rather than through findChildren, so the list follows
    // on-screen order. Hidden rows are skipped, and "*" marks a trashed translation.
    QLayout *layout = row->translationsArea()->layout();
    for (int i = 0; i < layout->count(); ++i) {
        auto *translation = qobject_cast<TranslationRow *>(layout->itemAt(i)->widget());
        if (translation && !translation->isHidden())
            codes.append(translation->localization()->locale() + (translation->localization()->trash() ? "*" : ""));
    }
    return codes;
}

// The listed translations once they match `expected`, or as they stand
// when the row's queued rebuilds and shows have all run without matching.
QStringList listedOnceSettled(ChangeListRowView *row, const QStringList &expected)
{
    // Waits up to five seconds for the rows to match. The result is ignored because the caller
    // compares the returned list, which then shows what was actually listed.
    [[maybe_unused]] const bool settled = QTest::qWaitFor([&]() { return listedTranslations(row) == expected; }, 5000);
    return listedTranslations(row);
}

TrashedEntryBar *shownTrashLine(ChangeListRowView *row)
{
    // Returns the first trash line that is not hidden, or null when none shows.
    for (TrashedEntryBar *bar : row->translationsArea()->findChildren<TrashedEntryBar *>()) {
        if (!bar->isHidden())
            return bar;
    }
    return nullptr;
}

void trashThroughItsRow(ChangeListRowView *row, const QString &code)
{
    // Only shown rows count. A row is opened for editing before its trash button is clicked.
    for (TranslationRow *translation : row->translationsArea()->findChildren<TranslationRow *>()) {
        if (!translation->isHidden() && translation->localization()->locale() == code) {
            translation->startEditing();
            translation->trashButton()->click();
            settle();
            return;
        }
    }
    // A non-fatal failure: the test continues, and its later checks report what follows.
    ADD_FAILURE() << "no row for " << code.toStdString();
}

} // namespace

TEST(ChangeListRowView, FollowsTheTrashOfItsTranslations)
{
    ReleasesFixture f;
    const ChangePtr change = f.unreleased->changes().first();
    // The first change gets German and French translations, listed French first.
    change->addTranslation(QStringLiteral("de"), *f.changelog);
    change->addTranslation(QStringLiteral("fr"), *f.changelog);
    const LocalizationPtr de = firstWithLocale(change->translations(), QStringLiteral("de"));
    const LocalizationPtr fr = firstWithLocale(change->translations(), QStringLiteral("fr"));
    f.shared.trashShowState.setTrashShow(true);
    ReleaseEditorView editor(f.context(), f.unreleased);
    editor.show();
    ChangeListRowView *row = editor.rows().first();
    // Ordered by the languages' English names.
    ASSERT_EQ(listedTranslations(row), QStringList({"fr", "de"}));

    // Shown trash: the trashed translation stays with its own trash line.
    trashThroughItsRow(row, QStringLiteral("de"));
    EXPECT_TRUE(de->trash());
    // With the trash shown, the trashed translation keeps its place, marked as trashed, and gets a
    // trash line.
    EXPECT_EQ(listedOnceSettled(row, QStringList({"fr", "de*"})), QStringList({"fr", "de*"}));
    TrashedEntryBar *line = shownTrashLine(row);
    ASSERT_TRUE(line);
    // The trash line's undo button takes the translation back out of the trash, and the line goes
    // away.
    line->undoButton()->click();
    settle();
    EXPECT_FALSE(de->trash());
    EXPECT_EQ(listedOnceSettled(row, QStringList({"fr", "de"})), QStringList({"fr", "de"}));
    EXPECT_FALSE(shownTrashLine(row));

    // Hidden trash: the trashed translation leaves the list.
    f.shared.trashShowState.setTrashShow(false);
    settle();
    // With the trash hidden, trashing French removes it from the list entirely.
    trashThroughItsRow(row, QStringLiteral("fr"));
    EXPECT_TRUE(fr->trash());
    EXPECT_EQ(listedOnceSettled(row, QStringList({"de"})), QStringList({"de"}));
    // Taken back elsewhere (the trash shown in another window), it returns.
    ReleaseEdits::restoreTranslation(*f.changelog, fr);
    settle();
    EXPECT_EQ(listedOnceSettled(row, QStringList({"fr", "de"})), QStringList({"fr", "de"}));
}

TEST(VersionEditorView, EditsMarkTheDocumentAndRedrawTheBadge)
{
    ReleasesFixture f;
    f.v110->version()->setBetaVersion(true);
    // A beta version of 0: the badge below shows no beta part.
    f.v110->version()->setBeta(0);
    VersionEditorView view(f.changelog, f.v110);
    EXPECT_EQ(view.badge()->text(), QStringLiteral(" 1.1 "));
    view.pencilButton()->click();
    ASSERT_TRUE(view.isEditing());
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);
    // Per the comments, stepper 2 is the patch and stepper 3 the beta. Down at beta 0 changes
    // nothing, so only the patch step and the beta step count, giving two announcements.
    view.stepper(2)->upButton()->click(); // patch
    view.stepper(3)->downButton()->click(); // beta 0 stays 0
    view.stepper(3)->upButton()->click();   // beta 1
    settle();
    EXPECT_EQ(f.v110->versionString(), QStringLiteral("1.1.1 beta 1"));
    EXPECT_EQ(view.badge()->text(), QStringLiteral(" 1.1.1 beta 1 "));
    EXPECT_EQ(edits.count(), 2);
    // Turning the beta switch off drops "beta 1" from the version string.
    view.betaSwitch()->click();
    QTest::keyClicks(view.aliasField(), QStringLiteral("Ai"));
    settle();
    EXPECT_EQ(f.v110->versionString(), QStringLiteral("1.1.1"));
    EXPECT_EQ(f.v110->version()->alias(), QStringLiteral("Ai"));
    // Five in all: the two steps, the switch, and one for each of the two typed characters "A" and
    // "i".
    EXPECT_EQ(edits.count(), 5);
}

TEST(TQChangeTextEditor, KeyboardStartsAndEndsEditing)
{
    // Return, Enter and Space each start editing from the focused display, each in its own
    // fixture.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space}) {
        ReleasesFixture f;
        ReleaseEditorView editor(f.context(), f.unreleased);
        editor.show();
        QApplication::setActiveWindow(&editor);
        TQChangeTextEditor *text = editor.rows().first()->textEditor();
        text->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(text->hasFocus()) << key;
        EXPECT_EQ(text->accessibleName(), QStringLiteral("Change text"));
        // The key goes to whichever widget has focus, which must be the change text editor itself.
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(text->isEditing()) << key;
        EXPECT_TRUE(text->editor()->hasFocus()) << key;
        QTest::keyClicks(text->editor(), QStringLiteral("!"));
        // Escape ends editing, keeps the typed text and returns focus to the display widget.
        QTest::keyClick(text->editor(), Qt::Key_Escape);
        EXPECT_FALSE(text->isEditing()) << key;
        EXPECT_TRUE(text->hasFocus()) << key;
        EXPECT_EQ(text->display()->text(), QStringLiteral("first!"));
    }
}

namespace {

// The editor in a window that has the keyboard focus, or null when the
// platform gives none.
bool focusable(ReleaseEditorView &editor)
{
    // Sized and shown so the window can be activated and the description field can take focus.
    editor.resize(1000, 800);
    editor.show();
    QApplication::setActiveWindow(&editor);
    editor.descriptionEditor()->setFocus(Qt::OtherFocusReason);
    // True only when the description actually received focus; callers skip their test otherwise.
    return editor.descriptionEditor()->hasFocus();
}

} // namespace

TEST(ReleaseEditorView, TabLeavesTheDescriptionAndTheChangeText)
{
    struct Case {
        const char *name;
        QList<QPair<Qt::Key, Qt::KeyboardModifiers>> keys;
    };
    // Each case is a sequence of keys; the last case leaves editing with Escape first and then
    // moves on with Tab.
    const Case cases[] = {
        {"Tab", {{Qt::Key_Tab, Qt::NoModifier}}},
        {"Ctrl+Tab", {{Qt::Key_Tab, Qt::ControlModifier}}},
        {"Escape, Tab", {{Qt::Key_Escape, Qt::NoModifier}, {Qt::Key_Tab, Qt::NoModifier}}},
    };
    for (const Case &c : cases) {
        ReleasesFixture f;
        ReleaseEditorView editor(f.context(), f.unreleased);
        if (!focusable(editor))
            GTEST_SKIP() << "the platform gives no keyboard focus";
        QPlainTextEdit *description = editor.descriptionEditor();
        QTest::keyClicks(description, QStringLiteral("Notes"));
        // Each key goes to the widget focused at that moment, so after Escape the Tab starts from
        // wherever Escape left focus.
        for (const auto &[key, modifiers] : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // Tab is not typed into the text: the content stays exactly "Notes".
        EXPECT_EQ(f.unreleased->content(), QStringLiteral("Notes")) << c.name;
        EXPECT_FALSE(description->hasFocus()) << c.name;

        TQChangeTextEditor *text = editor.rows().first()->textEditor();
        text->startEditing();
        ASSERT_TRUE(text->editor()->hasFocus()) << c.name;
        for (const auto &[key, modifiers] : c.keys)
            QTest::keyClick(QApplication::focusWidget(), key, modifiers);
        // The change text keeps "first" with no tab character, and editing has ended.
        EXPECT_EQ(f.unreleased->changes().first()->content(), QStringLiteral("first")) << c.name;
        EXPECT_FALSE(text->isEditing()) << c.name;
        EXPECT_FALSE(text->hasFocus() || text->editor()->hasFocus()) << c.name;
        // On to the row's next control, not to the end of the window.
        EXPECT_EQ(QApplication::focusWidget(), editor.rows().first()->categoryMenuButton()) << c.name;
    }
}

TEST(ReleaseEditorView, TabFollowsTheScreenAlsoForRowsAddedLater)
{
    ReleasesFixture f;
    ReleaseEditorView editor(f.context(), f.unreleased);
    if (!focusable(editor))
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // A translation of the description and a change, added once the window is up.
    f.unreleased->addTranslation(QStringLiteral("de"), *f.changelog);
    // The release is announced as changed after addTranslation; the test then expects one
    // description translation row.
    f.unreleased->objectWillChange.send();
    settle();
    editor.addMenuButton()->menu()->findChild<QAction *>(QStringLiteral("addChange_5"))->trigger();
    settle();
    ASSERT_EQ(editor.translationRows().size(), 1);
    ASSERT_EQ(editor.rows().size(), 3);

    editor.convertButton()->setFocus(Qt::TabFocusReason);
    // Tab is pressed repeatedly from the convert button, and the widgets reached are recorded in
    // order.
    const QList<QWidget *> visited = test::tabChain(80);
    // Where Tab first reached `widget` or a control in it.
    const auto at = [&](QWidget *widget) { return test::firstReached(visited, widget); };
    const QList<QWidget *> shown{editor.convertButton(),      editor.descriptionEditor(), editor.translationRows().first(),
                                 editor.allCheckBox(),        editor.rows().at(0),        editor.rows().at(1),
                                 editor.rows().at(2)->textEditor()};
    // last keeps the highest position seen. If the positions run 3, 7, -1, the unreached widget
    // fails its check but last stays 7, so later widgets are still compared against 7.
    qsizetype last = -1;
    for (QWidget *widget : shown) {
        const qsizetype position = at(widget);
        EXPECT_GT(position, last) << qPrintable(widget->objectName() + QLatin1Char(' ') + widget->accessibleName());
        last = std::max(last, position);
    }
}

TEST(ReleaseEditorView, TabGoesThroughEveryControlOfAChangeRowInOrder)
{
    ReleasesFixture f;
    ReleaseEditorView editor(f.context(), f.unreleased);
    if (!focusable(editor))
        GTEST_SKIP() << "the platform gives no keyboard focus";
    const QList<QWidget *> visited = test::tabChain(80);
    ChangeListRowView *first = editor.rows().at(0);
    ChangeListRowView *second = editor.rows().at(1);
    // The first row's controls are listed in screen order. The second row is checked only for its
    // box and its text, to show that Tab goes on to the next row after the trash button.
    const QList<QWidget *> expected{editor.descriptionEditor(), first->selectionBox(), first->typeMenuButton(),
                                    first->textEditor(), first->categoryMenuButton(), first->tagMenuButton(),
                                    first->visibilityButton(), first->trashButton(), second->selectionBox(),
                                    second->textEditor()};
    qsizetype last = -1;
    for (QWidget *widget : expected) {
        // A widget that Tab never reached gives -1, which fails the check.
        const qsizetype at = visited.indexOf(widget);
        EXPECT_GT(at, last) << qPrintable(widget->objectName() + QLatin1Char(' ') + widget->accessibleName());
        last = std::max(last, at);
    }
}

TEST(ReleaseEditorView, ANewChangeIsReadyForItsText)
{
    ReleasesFixture f;
    ReleaseEditorView editor(f.context(), f.unreleased);
    if (!focusable(editor))
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // From the "+" menu, and from the Changelog menu through the document.
    editor.addMenuButton()->menu()->findChild<QAction *>(QStringLiteral("addChange_5"))->trigger();
    settle();
    TQChangeTextEditor *text = editor.rows().last()->textEditor();
    // A new change opens in editing with its field focused, so typing to the focus widget writes
    // its text.
    ASSERT_TRUE(text->isEditing());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Fixed it"));
    EXPECT_EQ(f.unreleased->changes().last()->content(), QStringLiteral("Fixed it"));

    ModelDocument document{TallyquillDocument(f.changelog)};
    // The change added through the document gets the focus, and the previous new change keeps its
    // text.
    document.appendChange(f.unreleased, TypeEnum::Security);
    settle();
    ASSERT_EQ(f.unreleased->changes().size(), 4);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Safer"));
    EXPECT_EQ(f.unreleased->changes().last()->content(), QStringLiteral("Safer"));
    EXPECT_EQ(f.unreleased->changes().at(2)->content(), QStringLiteral("Fixed it"));

    // Typing on a change's shown text starts editing it with what was typed.
    TQChangeTextEditor *firstText = editor.rows().first()->textEditor();
    firstText->setFocus(Qt::TabFocusReason);
    // The first key typed on a display starts editing and is kept as the first character typed.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("!"));
    EXPECT_TRUE(firstText->isEditing());
    EXPECT_EQ(f.unreleased->changes().first()->content(), QStringLiteral("first!"));
}

// A long release comes on screen with the rows in view; the others are made
// once it has been painted, in their places, with their texts, and Tab goes
// through them in order even though widgets made after the editor (a preview
// beside it) came before them.
TEST(ReleaseEditorView, RowsMadeAfterThePaintTakeTheirPlaceTextAndTabOrder)
{
    ReleasesFixture f;
    QList<ChangePtr> changes;
    // Forty changes, so that some rows are made only after the first paint.
    for (int i = 0; i < 40; ++i)
        changes.append(Change::create(TypeEnum::Feature, QStringLiteral("change %1").arg(i)));
    f.unreleased->setChanges(changes);
    QWidget window;
    auto *layout = new QHBoxLayout(&window);
    auto *editor = new ReleaseEditorView(f.context(), f.unreleased, &window);
    layout->addWidget(editor);
    // The line edit is made after the editor and sits after it in the layout, standing for a
    // preview beside the editor.
    layout->addWidget(new QLineEdit(&window));
    window.resize(1000, 700);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Waits up to five seconds for all forty rows to exist.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChildren<ChangeListRowView *>().size() == 40; }, 5000));

    QList<ChangeListRowView *> rows = window.findChildren<ChangeListRowView *>();
    // The rows are sorted by their vertical position, which is the order on screen.
    std::sort(rows.begin(), rows.end(), [](QWidget *a, QWidget *b) { return a->y() < b->y(); });
    QList<QWidget *> chain;
    // The window's focus chain is walked until it returns to the window, with a limit in case it
    // does not.
    for (QWidget *w = window.nextInFocusChain(); w != &window && chain.size() < 5000; w = w->nextInFocusChain())
        chain.append(w);
    qsizetype before = -1;
    for (int i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i]->change(), changes[i]) << i;
        EXPECT_EQ(rows[i]->textEditor()->display()->text(), QStringLiteral("change %1").arg(i));
        const qsizetype box = chain.indexOf(rows[i]->selectionBox());
        const qsizetype trash = chain.indexOf(rows[i]->trashButton());
        EXPECT_GT(box, before) << i;
        EXPECT_GT(trash, box) << i;
        // before becomes this row's trash button, so the next row's box must come after it in the
        // chain.
        before = trash;
    }
    // The editor's own list of rows must already be in screen order.
    EXPECT_EQ(editor->rows(), rows);
}

// A row redraws what its change shows after each edit of it: the eye of a
// hidden change, and the dashed outline of a change in the trash, both ways.
TEST(ChangeListRowView, IconsAndOutlineFollowTheChange)
{
    ReleasesFixture f;
    f.shared.trashShowState.setTrashShow(true);
    ReleaseEditorView editor(f.context(), f.unreleased);
    editor.resize(1000, 800);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    ChangeListRowView *row = editor.rows().first();
    const ChangePtr change = row->change();
    // The colour expected for the dashed outline.
    const QColor outline = ColorRegistry::color(QStringLiteral("KL_RedOrange"));
    auto outlined = [&] {
        settle();
        const QImage image = row->grab().toImage();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                // A pixel matches when its summed channel distance from the outline colour is
                // under 24. Differences of 10, 8 and 5 add up to 23 and match; 10, 8 and 6 add up
                // to 24 and do not.
                const QColor c = image.pixelColor(x, y);
                if (std::abs(c.red() - outline.red()) + std::abs(c.green() - outline.green())
                        + std::abs(c.blue() - outline.blue()) < 24)
                    return true;
            }
        }
        return false;
    };
    // Icons are compared by cache key: the key changes when the button gets a different icon.
    const qint64 shownEye = row->visibilityButton()->icon().cacheKey();
    EXPECT_FALSE(outlined());

    change->setVisible(false);
    change->setTrash(true);
    EXPECT_TRUE(outlined());
    const qint64 hiddenEye = row->visibilityButton()->icon().cacheKey();
    EXPECT_NE(hiddenEye, shownEye);

    // An edit that does not touch visibility or trash keeps the outline and leaves the icon as it
    // is.
    change->setContent(QStringLiteral("first, edited"));
    EXPECT_TRUE(outlined());
    EXPECT_EQ(row->visibilityButton()->icon().cacheKey(), hiddenEye);

    change->setVisible(true);
    change->setTrash(false);
    EXPECT_FALSE(outlined());
    // Back to visible and out of the trash: the outline goes and the eye icon is replaced again.
    EXPECT_NE(row->visibilityButton()->icon().cacheKey(), hiddenEye);
}
