/*
 * Tests a single translation row, LocalizationView for plain text and LocalizationRTFDView for
 * rich text, each placed in a window of its own by RowWindow. A row shows a label until it is
 * clicked or startEditing is called, then an editor that takes the focus and shows the trash
 * button, and it returns to the label when the focus goes elsewhere. Plain-text keystrokes reach
 * the Localization at once, rich text only at the pause. The changelog's contentChanged comes
 * after the pause, also when the editor or the row is gone before it ends. The cases also check
 * log lines and the changelog's updatePreviews flag.
 */
#include "config/GrowingTextField.h"
#include "config/LocalizationRTFDView.h"
#include "config/LocalizationView.h"

#include "model/Changelog.h"
#include "model/Localization.h"

#include "LogCapture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tq;

namespace {

// A row in a window of its own, shown and active so that it takes focus.
struct RowWindow
{
    QWidget window;
    // A second control that can take the focus, so a test can end editing by moving the focus to
    // it.
    QLineEdit *elsewhere = nullptr;

    RowWindow() { window.resize(400, 200); }

    template<class Row>
    Row *show(Row *row)
    {
        // Parented so the window owns and shows the row.
        row->setParent(&window);
        row->setGeometry(0, 0, 400, 120);
        // Placed below the row's area, so it never covers a click on the row.
        elsewhere = new QLineEdit(&window);
        elsewhere->setGeometry(0, 150, 100, 24);
        window.show();
        // Focus only reaches widgets of the active window, and the tests wait for the editor's
        // focus.
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        return row;
    }
};

bool labelShows(const QWidget &row, const QString &text)
{
    // Only visible labels count, so the result reflects what the row shows now.
    for (const QLabel *label : row.findChildren<QLabel *>()) {
        if (label->isVisible() && label->text() == text)
            return true;
    }
    return false;
}

} // namespace

TEST(LocalizationView, ClickEditsTypingIsAnnouncedOnceAfterThePause)
{
    struct Case
    {
        const char *name;
        LocalizationView::Form form;
        const char *controlName;
        // contentChanged signals expected from one pause: 1 for the text field, 2 for the text
        // editor.
        int sent;
        // The log line written when the focus leaves, which differs between the two forms.
        QString focusLine;
    };
    const Case cases[] = {
        {"text field", LocalizationView::Form::TextField, "The-translation-field", 1,
         QStringLiteral("TextField focus removed")},
        {"text editor", LocalizationView::Form::TextEditor, "The-translation-texteditor", 2,
         QStringLiteral("LocalizationView TextField focus removed")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        test::LogCapture log;
        auto changelog = std::make_shared<Changelog>();
        // An empty translation, so the row shows its not-translated text.
        auto translation = Localization::create(QStringLiteral("de"), QString());
        RowWindow window;
        auto *row = window.show(new LocalizationView(changelog, translation, c.form, {}));

        EXPECT_TRUE(labelShows(*row, QStringLiteral("Not translated. Click to edit.")));
        EXPECT_FALSE(row->trashButton()->isVisible());
        // A click inside the row starts editing.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, 10));
        ASSERT_TRUE(row->isEditing());
        // Both forms edit in a GrowingTextField and differ only by its object name.
        auto *field = qobject_cast<GrowingTextField *>(row->textControl());
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->objectName(), QString::fromLatin1(c.controlName));
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 2000));
        EXPECT_TRUE(row->trashButton()->isVisible());
        EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug,
                                 QStringLiteral("LocalizationView onTapGesture isFocused")));

        QSignalSpy content(changelog.get(), &Changelog::contentChanged);
        QTest::keyClicks(field, QStringLiteral("Hal"));
        // Each keystroke is in the translation at once.
        EXPECT_EQ(translation->translation(), QStringLiteral("Hal"));
        // No signal while typing; only the pause sends one.
        EXPECT_EQ(content.count(), 0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return content.count() > 0; }, 3000));
        QTest::qWait(100);
        // The extra 100 ms lets any further signals arrive, so the text editor's second signal is
        // counted.
        EXPECT_EQ(content.count(), c.sent);
        EXPECT_TRUE(changelog->updatePreviews());
        // One log line for the three keystrokes Hal.
        EXPECT_EQ(log.texts().count(QStringLiteral("localization translation  changed.")), 1);

        // The focus leaves: back to display mode, showing the text.
        window.elsewhere->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !row->isEditing(); }, 2000));
        EXPECT_TRUE(labelShows(*row, QStringLiteral("Hal")));
        EXPECT_FALSE(row->trashButton()->isVisible());
        EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug, c.focusLine));
    }
}

TEST(LocalizationView, AnEditIsAnnouncedAfterTheRowIsGone)
{
    auto changelog = std::make_shared<Changelog>();
    auto translation = Localization::create(QStringLiteral("de"), QStringLiteral("Hallo"));
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    {
        RowWindow window;
        // Editing is started directly rather than by a click.
        auto *row = window.show(new LocalizationView(changelog, translation, LocalizationView::Form::TextField, {}));
        row->startEditing();
        auto *field = qobject_cast<GrowingTextField *>(row->textControl());
        ASSERT_NE(field, nullptr);
        // The window and row go at the end of this block, within the pause.
        QTest::keyClicks(field, QStringLiteral(" Welt"));
        // The editor closes within the second.
    }
    EXPECT_EQ(translation->translation(), QStringLiteral("Hallo Welt"));
    // The signal still arrives once after the row is destroyed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content.count() == 1; }, 3000));
    EXPECT_TRUE(changelog->updatePreviews());
}

TEST(LocalizationView, TrashButtonCallsTheEditorsActionThenSignals)
{
    test::LogCapture log;
    auto changelog = std::make_shared<Changelog>();
    auto translation = Localization::create(QStringLiteral("fr"), QStringLiteral("Bonjour"));
    LocalizationPtr trashed;
    RowWindow window;
    auto *row = window.show(new LocalizationView(changelog, translation, LocalizationView::Form::TextField,
                                                 [&trashed](const LocalizationPtr &t) {
                                                     trashed = t;
                                                     t->setTrash(true);
                                                 }));
    EXPECT_TRUE(labelShows(*row, QStringLiteral("Bonjour")));
    row->startEditing();
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    QTest::mouseClick(row->trashButton(), Qt::LeftButton);
    // The action receives the row's own Localization.
    EXPECT_EQ(trashed, translation);
    EXPECT_TRUE(translation->trash());
    EXPECT_EQ(content.count(), 1);
    // The row keeps editing after the trash click.
    EXPECT_TRUE(row->isEditing());
    EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug, QStringLiteral("📡 changelog objectWillChange send")));
    EXPECT_EQ(row->trashButton()->objectName(), QStringLiteral("delete-translation-button"));
}

TEST(LocalizationView, TheTextFieldGrowsToFourLines)
{
    auto changelog = std::make_shared<Changelog>();
    auto translation = Localization::create(QStringLiteral("de"), QStringLiteral("Eine Zeile"));
    RowWindow window;
    auto *row = window.show(new LocalizationView(changelog, translation, LocalizationView::Form::TextField, {}));
    row->startEditing();
    auto *field = qobject_cast<GrowingTextField *>(row->textControl());
    ASSERT_NE(field, nullptr);
    // The height of a single line.
    const int oneLine = field->height();
    field->setText(QStringLiteral("1\n2\n3"));
    const int threeLines = field->height();
    field->setText(QStringLiteral("1\n2\n3\n4\n5\n6\n7"));
    const int manyLines = field->height();
    field->setText(QStringLiteral("1\n2\n3\n4"));
    EXPECT_GT(threeLines, oneLine);
    EXPECT_GT(manyLines, threeLines);
    // Four lines are as tall as seven: the field grows up to four lines and then stops growing.
    EXPECT_EQ(manyLines, field->height());
}

TEST(LocalizationRTFDView, TypingWritesRichTextAndSignalsWithoutUpdatingPreviews)
{
    test::LogCapture log;
    auto changelog = std::make_shared<Changelog>();
    // An empty rich text, so the row shows its not-translated text.
    auto translation = Localization::create(QStringLiteral("de"), AttributedString());
    RowWindow window;
    auto *row = window.show(new LocalizationRTFDView(changelog, translation, {}));
    EXPECT_TRUE(labelShows(*row, QStringLiteral("Not translated. Click to edit.")));
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(200, 10));
    auto *editor = qobject_cast<QTextEdit *>(row->textControl());
    ASSERT_NE(editor, nullptr);
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    QTest::keyClicks(editor, QStringLiteral("Neu"));
    // Converted at the pause, not per keystroke.
    EXPECT_TRUE(translation->translationRTFD().text().isEmpty());
    ASSERT_TRUE(QTest::qWaitFor([&] { return content.count() > 0; }, 3000));
    EXPECT_EQ(translation->translationRTFD().text(), QStringLiteral("Neu"));
    QTest::qWait(100);
    // One signal per pause.
    EXPECT_EQ(content.count(), 1);
    // Rich-text edits leave updatePreviews unset, unlike plain-text edits.
    EXPECT_FALSE(changelog->updatePreviews());
    EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug, QStringLiteral("change rich text")));
}

// Typing is never lost to the pause: leaving the editor or losing the row
// within it writes the text at once, and the document still hears of it.
TEST(LocalizationRTFDView, TypingIsWrittenWhenTheEditorGoesWithinThePause)
{
    // Covers the two ways editing can end within the pause: the focus moves elsewhere, or the
    // whole row is destroyed.
    for (const bool rowGoes : {false, true}) {
        auto changelog = std::make_shared<Changelog>();
        auto translation = Localization::create(QStringLiteral("de"), AttributedString(QStringLiteral("Alt")));
        QSignalSpy content(changelog.get(), &Changelog::contentChanged);
        {
            RowWindow window;
            auto *row = window.show(new LocalizationRTFDView(changelog, translation, {}));
            row->startEditing();
            auto *editor = qobject_cast<QTextEdit *>(row->textControl());
            ASSERT_NE(editor, nullptr);
            ASSERT_TRUE(QTest::qWaitFor([&] { return editor->hasFocus(); }, 2000));
            // The cursor is put at the end so the typed text is appended: Alt becomes Alt neu.
            editor->moveCursor(QTextCursor::End);
            QTest::keyClicks(editor, QStringLiteral(" neu"));
            if (!rowGoes) {
                window.elsewhere->setFocus();
                EXPECT_TRUE(QTest::qWaitFor([&] { return !row->isEditing(); }, 2000));
                // Leaving the editor writes the text at once, without waiting for the pause.
                EXPECT_EQ(translation->translationRTFD().text(), QStringLiteral("Alt neu"));
            }
        }
        // Written in both cases by the time the row is gone.
        EXPECT_EQ(translation->translationRTFD().text(), QStringLiteral("Alt neu")) << rowGoes;
        // Exactly one signal in both cases.
        EXPECT_TRUE(QTest::qWaitFor([&] { return content.count() == 1; }, 3000)) << rowGoes;
    }
}
