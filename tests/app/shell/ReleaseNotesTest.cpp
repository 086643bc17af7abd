/*
 * Tests how the app's release notes are loaded from an RTFD package and shown. ReleaseNotes::load
 * reports one of three states, Loaded, Missing or Unreadable, and always gives a document with
 * either the notes or a one-line notice. Only an unreadable package logs "Global" errors.
 * ReleaseNotesView shows the notes for a ShellDocument, and dismissing it clears the document's
 * showNotes flag.
 */
#include "ShellFakes.h"

#include "LogCapture.h"

#include "shell/ReleaseNotes.h"
#include "shell/ReleaseNotesView.h"

#include "richtext/RtfdPackage.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace tq::test {
namespace {

// With no path given, load finds the notes shipped with the app.
TEST(ReleaseNotesTest, TheShippedNotesAreReadable)
{
    const ReleaseNotes notes = ReleaseNotes::load();
    EXPECT_EQ(notes.status(), ReleaseNotes::Status::Loaded);
    EXPECT_TRUE(notes.document()->toPlainText().contains(QStringLiteral("Tallyquill 1.0")));
}

TEST(ReleaseNotesTest, PresentMissingAndUnreadablePackages)
{
    QTemporaryDir dir;
    const QString present = dir.filePath(QStringLiteral("present.rtfd"));
    ASSERT_TRUE(RtfdPackage::write(AttributedString(QStringLiteral("Version 2 notes")), present));
    const QString unreadable = dir.filePath(QStringLiteral("unreadable.rtfd"));
    ASSERT_TRUE(QDir().mkpath(unreadable)); // a package without its text

    LogCapture log;
    const ReleaseNotes loaded = ReleaseNotes::load(present);
    EXPECT_EQ(loaded.status(), ReleaseNotes::Status::Loaded);
    EXPECT_EQ(loaded.document()->toPlainText(), QStringLiteral("Version 2 notes"));

    // A missing package gives its notice and logs nothing.
    const ReleaseNotes missing = ReleaseNotes::load(dir.filePath(QStringLiteral("missing.rtfd")));
    EXPECT_EQ(missing.status(), ReleaseNotes::Status::Missing);
    EXPECT_EQ(missing.document()->toPlainText(), QStringLiteral("No changelog.rtfd file found"));
    EXPECT_TRUE(log.texts().isEmpty());

    // A package folder without its text logs two errors: the package URL, then the failure with
    // its error.
    const ReleaseNotes broken = ReleaseNotes::load(unreadable);
    EXPECT_EQ(broken.status(), ReleaseNotes::Status::Unreadable);
    EXPECT_EQ(broken.document()->toPlainText(), QStringLiteral("🛑 Loading changelog.rtfd failed"));
    const QStringList errors = log.texts(QStringLiteral("Global"), LogLevel::Error);
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors.at(0), QStringLiteral("fileURL: ") + QUrl::fromLocalFile(unreadable).toString());
    EXPECT_TRUE(errors.at(1).startsWith(QStringLiteral("🛑 Could no load changelog.rtfd, error: ")));
}

TEST(ReleaseNotesTest, DoneAndClosingClearTheFlagWithoutAnEdit)
{
    // Covers both ways out: the Done button and closing the window.
    for (bool useDone : {true, false}) {
        FakeDocument document;
        document.showNotes = true;
        int edits = 0;
        int views = 0;
        QObject::connect(&document, &ShellDocument::edited, [&edits]() { ++edits; });
        QObject::connect(&document, &ShellDocument::viewChanged, [&views]() { ++views; });
        // The nonexistent path makes the view show the missing-package notice.
        ReleaseNotesView view(&document, QStringLiteral("/nonexistent/changelog.rtfd"));
        EXPECT_EQ(view.notes()->toPlainText(), QStringLiteral("No changelog.rtfd file found"));
        EXPECT_EQ(view.doneButton()->text(), QStringLiteral("Done"));
        view.show();
        if (useDone)
            view.doneButton()->click();
        else
            view.close();
        EXPECT_FALSE(view.isVisible());
        // Dismissing clears the flag with exactly one viewChanged and no edited signal, so the
        // document stays clean.
        EXPECT_FALSE(document.showNotes);
        EXPECT_EQ(edits, 0);
        EXPECT_EQ(views, 1);
    }
}

} // namespace
} // namespace tq::test
