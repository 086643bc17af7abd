// The release editor shows another release with the widgets it already has:
// everything it shows and everything its controls do must then belong to the
// new release, exactly as in an editor made for it.

#include "ReleasesTestSupport.h"

#include "releases/ChangeListRowView.h"
#include "releases/ReleaseEditorView.h"
#include "releases/TQChangeTextEditor.h"
#include "releases/TypeLabelView.h"
#include "releases/VersionEditorView.h"

#include "config/TranslationRow.h"
#include "model/Category.h"
#include "model/Localization.h"
#include "model/Tag.h"
#include "releases/ReleaseEdits.h"

#include <QApplication>
#include <QCheckBox>
#include <QHoverEvent>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTextDocument>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace tq;
using tq::test::ReleasesFixture;
using tq::test::settle;

namespace {

// 1.0.0 gets three changes of other shapes than the unreleased ones: with
// commit, category, tags and translations, one in the trash; 1.1.0 the same
// shapes with other contents, one translation not yet translated.
struct ReuseFixture : ReleasesFixture {
    // tagA and tagB are shared by the changes of both releases, in opposite orders (three has tagB
    // then tagA, tres has tagA then tagB), so rows at the same position hold the same tags in
    // swapped places.
    TagPtr tagA = Tag::create(QStringLiteral("UI"));
    TagPtr tagB = Tag::create(QStringLiteral("Speed"));
    CategoryPtr category = Category::create(QStringLiteral("Editor"));
    // one has every part: type, text, commit, one German translation, tagA and the Editor
    // category.
    ChangePtr one = Change::create(TypeEnum::Feature, QStringLiteral("one"), QStringLiteral("abc1234"),
                                   {Localization::create(QStringLiteral("de"), QStringLiteral("eins"))}, {tagA}, category);
    // two has only a type and text; the constructor puts it in the trash, so it gets a row only
    // while the trash is shown.
    ChangePtr two = Change::create(TypeEnum::Fixed, QStringLiteral("two"));
    ChangePtr three = Change::create(TypeEnum::Security, QStringLiteral("three"), QStringLiteral("def5678"),
                                     {Localization::create(QStringLiteral("de"), QStringLiteral("drei")),
                                      Localization::create(QStringLiteral("fr"), QStringLiteral("trois"))},
                                     {tagB, tagA});

    // uno's category is not one's, so the first row's category differs between 1.0.0 and 1.1.0.
    CategoryPtr otherCategory = Category::create(QStringLiteral("Build"));
    ChangePtr uno = Change::create(TypeEnum::Improvement, QStringLiteral("uno"), QStringLiteral("9999999"),
                                   {Localization::create(QStringLiteral("fr"), QStringLiteral("un"))}, {tagB}, otherCategory);
    ChangePtr dos = Change::create(TypeEnum::Removed, QStringLiteral("dos"));
    // tres has an empty German translation, the one not yet translated, next to a French one that
    // has text.
    ChangePtr tres = Change::create(TypeEnum::Feature, QStringLiteral("tres"), QStringLiteral("8888888"),
                                    {Localization::create(QStringLiteral("fr"), QStringLiteral("trois")),
                                     Localization::create(QStringLiteral("de"), QString())},
                                    {tagA, tagB});

    ReuseFixture()
    {
        // The trashed changes are two and dos, at the same position in both releases.
        two->setTrash(true);
        dos->setTrash(true);
        // tres is hidden; three, at the same position in 1.0.0, stays visible.
        tres->setVisible(false);
        // Leaves tres's second tag marked as hovered; looks() records this through the ink of each
        // tag remove button.
        ReleaseEdits::setTagHover(tres, 1, true);
        v110->setChanges({uno, dos, tres});
        v100->setChanges({one, two, three});
        // Only v100 is given a description translation here, so the editor's translation rows
        // differ between the releases compared.
        v100->setTranslations({Localization::create(QStringLiteral("fr"), QStringLiteral("Le premier"))});
    }
};

// The colour of the most opaque pixel of an icon.
QColor inkOf(const QIcon &icon)
{
    // The icon is rendered at 16×16 with a device pixel ratio of 1, so the image size does not
    // depend on the screen's scale.
    const QImage image = icon.pixmap(QSize(16, 16), 1.0).toImage();
    // Starting from transparent, a fully transparent icon yields transparent. The strict
    // comparison keeps the first pixel, in row order, of the highest alpha: with alphas 0, 200,
    // 200 the first pixel of alpha 200 wins.
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    return best;
}

// What a person sees of a row, in an order that does not depend on when its
// widgets were made.
QStringList looks(ChangeListRowView *row)
{
    // Labels, translation rows and tool buttons are collected through findChildren, whose order
    // follows when the widgets were made; the sort at the end removes that order.
    QStringList seen;
    for (QLabel *label : row->findChildren<QLabel *>()) {
        // isVisibleTo(row) checks visibility relative to the row, so the shown, reused editor and
        // the fresh editor, which is never shown, compare alike. Empty labels are skipped.
        if (label->isVisibleTo(row) && !label->text().isEmpty())
            seen.append(QStringLiteral("label:") + label->text());
    }
    for (TranslationRow *translation : row->findChildren<TranslationRow *>()) {
        if (translation->isVisibleTo(row))
            seen.append(QStringLiteral("translation:") + translation->accessibleName() + QLatin1Char('=')
                        + translation->localization()->locale());
    }
    for (QToolButton *button : row->findChildren<QToolButton *>()) {
        if (button->isVisibleTo(row))
            seen.append(QStringLiteral("button:") + button->accessibleName());
    }
    // Tag remove buttons are recorded whether visible or not, with the colour of their icon, so
    // the hover state of each tag shows up here.
    for (QToolButton *remove : row->tagRemoveButtons())
        seen.append(QStringLiteral("tag remove ink:") + inkOf(remove->icon()).name());
    seen.append(QStringLiteral("type:") + row->typeLabel()->name());
    seen.append(QStringLiteral("selected:%1").arg(row->selectionBox()->isChecked()));
    // A row may have no trash line at all; that reads the same as a hidden one.
    seen.append(QStringLiteral("trash line:%1").arg(row->trashLine() && row->trashLine()->isVisibleTo(row)));
    seen.append(QStringLiteral("editing:%1").arg(row->textEditor()->isEditing()));
    // Only the order within a row is removed. looks(editor) keeps the rows in editor order.
    seen.sort();
    return seen;
}

// Rows are listed in the editor's order, each keyed by its change's text, followed by the
// editor-level state.
QStringList looks(ReleaseEditorView &editor)
{
    QStringList seen;
    for (ChangeListRowView *row : editor.rows())
        seen.append(row->change()->content() + QLatin1Char('=') + looks(row).join(QLatin1Char(',')));
    QStringList translations;
    // translationRows() holds QWidget pointers; only those that are TranslationRows count, each
    // written as locale followed by text.
    for (QWidget *row : editor.translationRows()) {
        if (auto *translation = qobject_cast<TranslationRow *>(row))
            translations.append(translation->localization()->locale() + translation->localization()->translation());
    }
    seen.append(QStringLiteral("translations:") + translations.join(QLatin1Char(',')));
    seen.append(QStringLiteral("description:") + editor.descriptionEditor()->toPlainText());
    seen.append(QStringLiteral("count:") + editor.countLabel()->text());
    seen.append(QStringLiteral("all:%1").arg(editor.allCheckBox()->isChecked()));
    seen.append(QStringLiteral("state:") + editor.stateBar()->toolTip());
    seen.append(QStringLiteral("form:%1").arg(editor.isUnreleasedForm()));
    // Only the released form has a version editor, so the unreleased form has no "version:" entry.
    if (editor.versionEditor())
        seen.append(QStringLiteral("version:%1 %2").arg(editor.versionEditor()->badge()->text()).arg(editor.versionEditor()->isEditing()));
    return seen;
}

} // namespace

TEST(ReleaseEditorReuse, AnotherReleaseLooksAsInAnEditorMadeForIt)
{
    // The whole switching sequence runs once with the trash hidden and once with it shown; each
    // run has its own fixture.
    for (const bool trashShown : {false, true}) {
        ReuseFixture f;
        // The trash state is set before the editor is built, and the fresh editors share it
        // through f.context().
        f.shared.trashShowState.setTrashShow(trashShown);
        ReleaseEditorView editor(f.context(), f.unreleased);
        editor.show();
        // Leave some state behind: a checked "All", a hovered tag, a change in editing.
        editor.allCheckBox()->click();
        editor.rows().first()->textEditor()->startEditing();
        settle();
        // The sequence covers each switch between the unreleased form, 1.0.0 and 1.1.0 in both
        // directions: unreleased→1.0.0, 1.0.0→1.1.0, 1.1.0→unreleased, unreleased→1.1.0,
        // 1.1.0→1.0.0.
        for (const ReleasePtr &next : {f.v100, f.v110, f.unreleased, f.v110, f.v100}) {
            // Puts the version editor, when there is one, into editing just before the switch. The
            // comparison below then requires setRelease to leave it as a freshly made editor has
            // it.
            if (editor.versionEditor())
                editor.versionEditor()->setEditing(true);
            editor.setRelease(next);
            settle();
            // The reference editor is made after the switch, so both see the same model state.
            ReleaseEditorView fresh(f.context(), next);
            settle();
            EXPECT_EQ(editor.release(), next);
            EXPECT_EQ(looks(editor), looks(fresh)) << next->versionString().toStdString() << " trash shown " << trashShown;
            // The description's undo history must not carry text from the release shown before.
            EXPECT_FALSE(editor.descriptionEditor()->document()->isUndoAvailable());
        }
    }
}

TEST(ReleaseEditorReuse, TypingBeforeTheSwitchStaysWithItsChange)
{
    ReuseFixture f;
    ReleaseEditorView editor(f.context(), f.unreleased);
    editor.show();
    // Counts the changelog's announcements of edited content.
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);
    const ChangePtr first = f.unreleased->changes().first();

    TQChangeTextEditor *text = editor.rows().first()->textEditor();
    text->startEditing();
    QTest::keyClicks(text->editor(), QStringLiteral("abc"));
    QTest::keyClicks(editor.descriptionEditor(), QStringLiteral("Notes"));
    // The switch comes before the pause after typing has ended.
    editor.setRelease(f.v100);
    settle();
    // The pause still pending belongs to the texts typed in.
    EXPECT_EQ(first->content(), QStringLiteral("firstabc"));
    EXPECT_EQ(f.unreleased->content(), QStringLiteral("Notes"));
    EXPECT_EQ(f.one->content(), QStringLiteral("one"));
    EXPECT_EQ(f.v100->content(), QStringLiteral("The first one"));
    // Nothing is announced yet: the pause is still pending across the switch.
    EXPECT_EQ(edits.count(), 0);
    // Waiting longer than the pause lets the pending announcements go out: one for the change text
    // and one for the description.
    QTest::qWait(1500);
    EXPECT_EQ(edits.count(), 2);
    // The announcement after the switch wrote nothing into the change now shown.
    EXPECT_EQ(f.one->content(), QStringLiteral("one"));

    // Typing now goes into what the editor shows.
    text = editor.rows().first()->textEditor();
    ASSERT_EQ(editor.rows().first()->change(), f.one);
    // The switch ended the editing begun on the previous release's change.
    EXPECT_FALSE(text->isEditing());
    text->startEditing();
    EXPECT_EQ(text->editor()->toPlainText(), QStringLiteral("one"));
    QTest::keyClicks(text->editor(), QStringLiteral("x"));
    QTest::keyClicks(editor.descriptionEditor(), QStringLiteral("!"));
    EXPECT_EQ(f.one->content(), QStringLiteral("onex"));
    EXPECT_EQ(first->content(), QStringLiteral("firstabc"));
    // After setRelease the description's cursor is at the start, so "!" lands before the existing
    // text.
    EXPECT_EQ(f.v100->content(), QStringLiteral("!The first one"));
    EXPECT_EQ(f.unreleased->content(), QStringLiteral("Notes"));
}

// A translation of a change being edited when another release with the same
// arrangement is shown: the typing stays in the first translation.
TEST(ReleaseEditorReuse, TranslationTypedBeforeTheSwitchStaysWithIt)
{
    ReuseFixture f;
    // The editor starts on v100, so its first row shows one with its single German translation.
    ReleaseEditorView editor(f.context(), f.v100);
    editor.show();
    QApplication::setActiveWindow(&editor);
    QSignalSpy edits(f.changelog.get(), &Changelog::contentChanged);
    // Only the translation rows under the first change row are searched; one has exactly one.
    auto rows = editor.rows().first()->translationsArea()->findChildren<TranslationRow *>();
    ASSERT_EQ(rows.size(), 1);
    TranslationRow *row = rows.first();
    const LocalizationPtr eins = f.one->translations().first();
    row->startEditing();
    ASSERT_TRUE(row->isEditing());
    // textControl() is a QWidget; the test needs it to be a plain text field to type into.
    auto *field = qobject_cast<QPlainTextEdit *>(row->textControl());
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("?"));
    // The typed character reaches the localization at once, before any pause.
    EXPECT_EQ(eins->translation(), QStringLiteral("eins?"));

    // uno also has exactly one translation, and the test keeps using the same TranslationRow
    // pointer. It therefore expects the row widget to be kept and given uno's translation.
    editor.setRelease(f.v110);
    settle();
    ASSERT_EQ(editor.rows().first()->change(), f.uno);
    EXPECT_FALSE(row->isEditing());
    EXPECT_EQ(row->localization(), f.uno->translations().first());
    EXPECT_EQ(f.uno->translations().first()->translation(), QStringLiteral("un"));
    EXPECT_EQ(eins->translation(), QStringLiteral("eins?"));
    QTest::qWait(1500);
    // One announcement, for the text typed into eins before the switch.
    EXPECT_EQ(edits.count(), 1);
    // The pending announcement did not write into the translation now shown.
    EXPECT_EQ(f.uno->translations().first()->translation(), QStringLiteral("un"));

    // Editing again writes into the translation shown now.
    row->startEditing();
    // The text control is looked up again after startEditing.
    field = qobject_cast<QPlainTextEdit *>(row->textControl());
    ASSERT_TRUE(field);
    QTest::keyClicks(field, QStringLiteral("!"));
    EXPECT_EQ(f.uno->translations().first()->translation(), QStringLiteral("un!"));
    EXPECT_EQ(eins->translation(), QStringLiteral("eins?"));
}

TEST(ReleaseEditorReuse, ControlsActOnTheChangeShownNow)
{
    ReuseFixture f;
    // With the trash shown, two, which is in the trash, gets a row, so 1.0.0 shows three rows.
    f.shared.trashShowState.setTrashShow(true);
    ReleaseEditorView editor(f.context(), f.unreleased);
    editor.show();
    // A snapshot of the unreleased changes: the controls below must leave these alone.
    const QList<ChangePtr> before = f.unreleased->changes();
    editor.setRelease(f.v100);
    settle();
    ASSERT_EQ(editor.rows().size(), 3);
    ChangeListRowView *oneRow = editor.rows().at(0);
    ChangeListRowView *twoRow = editor.rows().at(1);
    ChangeListRowView *threeRow = editor.rows().at(2);
    ASSERT_EQ(threeRow->change(), f.three);

    // Hovering the remove button of a tag marks the tag of the shown change.
    ASSERT_EQ(threeRow->tagRemoveButtons().size(), 2);
    // HoverEnter at (4, 4), coming from (-1, -1) outside the button. HoverLeave reverses the two
    // points.
    QHoverEvent enter(QEvent::HoverEnter, QPointF(4, 4), QPointF(4, 4), QPointF(-1, -1));
    // The second remove button of three belongs to its second tag, tagA.
    QCoreApplication::sendEvent(threeRow->tagRemoveButtons().at(1), &enter);
    EXPECT_EQ(f.three->isHoverTagList(), (QList<bool>{false, true}));
    QHoverEvent leave(QEvent::HoverLeave, QPointF(-1, -1), QPointF(-1, -1), QPointF(4, 4));
    QCoreApplication::sendEvent(threeRow->tagRemoveButtons().at(1), &leave);
    EXPECT_EQ(f.three->isHoverTagList(), (QList<bool>{false, false}));

    // The rows were reused from the unreleased release. The clicks must reach the changes of
    // 1.0.0, and the loop below checks that no unreleased change was hidden.
    oneRow->visibilityButton()->click();
    oneRow->selectionBox()->click();
    settle();
    EXPECT_FALSE(f.one->visible());
    EXPECT_EQ(f.one->selected(), !before[0]->selected());
    for (const ChangePtr &change : before)
        EXPECT_TRUE(change->visible());

    // The change in the trash: its own line takes it out for good.
    ASSERT_TRUE(twoRow->trashLine());
    // The permanent delete button is found by its object name inside the trash line.
    auto *remove = twoRow->trashLine()->findChild<QPushButton *>(QStringLiteral("deletePermanently"));
    ASSERT_TRUE(remove);
    remove->click();
    settle();
    // Deleting removes two only from 1.0.0; the unreleased list stays exactly as before.
    EXPECT_EQ(f.v100->changes(), (QList<ChangePtr>{f.one, f.three}));
    EXPECT_EQ(f.unreleased->changes(), before);
    EXPECT_EQ(editor.rows().size(), 2);

    // Removing a tag removes it from the shown change.
    threeRow->tagRemoveButtons().at(0)->click();
    settle();
    EXPECT_EQ(f.three->tags(), QList<TagPtr>{f.tagA});

    // Back on the unreleased release, trashing a row trashes its change there.
    editor.setRelease(f.unreleased);
    settle();
    // The unreleased release again shows its two changes; the second row belongs to before[1].
    ASSERT_EQ(editor.rows().size(), 2);
    editor.rows().at(1)->trashButton()->click();
    settle();
    EXPECT_TRUE(before[1]->trash());
    // Trashing on the unreleased release leaves the changes of 1.0.0 alone.
    EXPECT_FALSE(f.three->trash());
    EXPECT_FALSE(f.one->trash());
}
