/*
 * Tests the shared UserDefaults::standard() store: fresh values, setters read back through getters
 * and raw keys, fallback for integers that do not parse, where the file lives, and when changes
 * reach disk. Because the store is a singleton, the fixture clears it around every test.
 */
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include <gtest/gtest.h>

using namespace tq;

class UserDefaultsTest : public ::testing::Test
{
protected:
    // Clearing before and after keeps values from one test out of the next.
    void SetUp() override { UserDefaults::standard().clear(); }
    void TearDown() override { UserDefaults::standard().clear(); }
};

TEST_F(UserDefaultsTest, FreshDefaultsHaveTheDocumentedValues)
{
    auto &d = UserDefaults::standard();
    EXPECT_EQ(d.defaultLangLocale(), QStringLiteral("en"));
    EXPECT_EQ(d.lastUsedPanel(), 0);
    EXPECT_EQ(d.lastUsedAppBuild(), 0);
    EXPECT_EQ(d.appTheme(), QStringLiteral("darkAqua"));
    EXPECT_EQ(d.editFontFamily(), QStringLiteral("Helvetica"));
    EXPECT_EQ(d.editFontSize(), 14);
    // The colours have no default: they are absent, not an empty string.
    EXPECT_FALSE(d.editFontColor().has_value());
    EXPECT_FALSE(d.editBackColor().has_value());
    EXPECT_FALSE(d.templateEditorAndPreviewBackgroundWhite());
    EXPECT_EQ(d.previewViewSelectedTab(), QStringLiteral("Markdown"));
    EXPECT_EQ(d.lastTemplateSelection(), QString());
    EXPECT_EQ(d.lastReleaseSelectionForAppear(), QString());
    EXPECT_TRUE(d.typesLocalizations().isEmpty());
}

TEST_F(UserDefaultsTest, StoredValuesReadBackUnderTheirKeys)
{
    auto &d = UserDefaults::standard();
    d.setDefaultLangLocale(QStringLiteral("de"));
    d.setLastUsedPanel(4);
    d.setAppTheme(QStringLiteral("aqua"));
    d.setTypesLocalizations(QByteArrayLiteral("{\"list\":[]}"));
    d.setValue(UserDefaults::kEditFontColor, QStringLiteral("OV_Navy"));
    // Reading by the literal key shows which key the setter writes; the raw setValue below is read
    // back through the typed getter.
    EXPECT_EQ(d.value(QStringLiteral("defaultLangLocale")).toString(), QStringLiteral("de"));
    EXPECT_EQ(d.lastUsedPanel(), 4);
    EXPECT_EQ(d.appTheme(), QStringLiteral("aqua"));
    EXPECT_EQ(d.typesLocalizations(), QByteArrayLiteral("{\"list\":[]}"));
    EXPECT_EQ(d.editFontColor(), std::optional<QString>(QStringLiteral("OV_Navy")));
}

TEST_F(UserDefaultsTest, GarbageIntegersFallBackToTheirDefaults)
{
    auto &d = UserDefaults::standard();
    // A value that cannot be read as an integer gives the getter's default, not the conversion's
    // zero: the empty font size reads 14.
    d.setValue(UserDefaults::kLastUsedPanel, QStringLiteral("not a number"));
    d.setValue(UserDefaults::kEditFontSize, QStringLiteral(""));
    EXPECT_EQ(d.lastUsedPanel(), 0);
    EXPECT_EQ(d.editFontSize(), 14);
}

TEST_F(UserDefaultsTest, TestsNeverTouchTheUsersSettings)
{
    // The test build must point the store away from the user's own configuration folder while
    // keeping the same folder and file name.
    const QString home = QDir::homePath() + QStringLiteral("/.config/Tallyquill");
    EXPECT_FALSE(UserDefaults::standard().fileName().startsWith(home)) << qPrintable(UserDefaults::standard().fileName());
    // The file the README names: <config folder>/Tallyquill/Tallyquill.ini.
    EXPECT_TRUE(UserDefaults::standard().fileName().endsWith(QStringLiteral("/Tallyquill/Tallyquill.ini")))
        << qPrintable(UserDefaults::standard().fileName());
}

// A change is written a moment after it is made, not at the event loop's
// next turn (a file write within a selection's frame), and it is written:
// after the pause, or at once by sync().
TEST_F(UserDefaultsTest, ChangesReachTheFileAfterAPauseOrAtSync)
{
    auto &d = UserDefaults::standard();
    // Syncing first writes anything left pending, such as the clear from SetUp, before the checks
    // begin.
    d.sync();
    const auto onDisk = [&d] {
        QFile file(d.fileName());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Polls for up to 10 seconds, processing events in 50 ms slices so a delayed write can fire.
    const auto waitForDisk = [&](const QByteArray &text) {
        QElapsedTimer waited;
        waited.start();
        while (!onDisk().contains(text) && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        return onDisk().contains(text);
    };

    d.setLastReleaseSelectionForAppear(QStringLiteral("FIRST-RELEASE"));
    QCoreApplication::processEvents();
    // One turn of the event loop is not enough to write the change.
    EXPECT_FALSE(onDisk().contains("FIRST-RELEASE"));
    // The in-memory value changes at once, whatever the file holds.
    EXPECT_EQ(d.lastReleaseSelectionForAppear(), QStringLiteral("FIRST-RELEASE"));
    EXPECT_TRUE(waitForDisk("FIRST-RELEASE"));

    // Once written, the next change is written in its turn.
    d.setLastReleaseSelectionForAppear(QStringLiteral("SECOND-RELEASE"));
    // Writing a second change after the first has been written shows that the delayed write can be
    // triggered again.
    EXPECT_TRUE(waitForDisk("SECOND-RELEASE"));

    d.setLastReleaseSelectionForAppear(QStringLiteral("THIRD-RELEASE"));
    // sync writes at once, without any event processing.
    d.sync();
    EXPECT_TRUE(onDisk().contains("THIRD-RELEASE"));
}
