/*
 * Checks that each named logger reports its own category and the app identifier as subsystem, that
 * a test::LogCapture records the category, level and exact text of lines logged while it lives,
 * and that text is never read as a format. Lazy text is built only when its line can reach a sink,
 * and debug reaches one only while a capture exists. HeldLogLines keeps lines logged on the
 * calling thread inside hold() and emits them, in order, only when send() is called.
 */
#include "LogCapture.h"
#include "platform/AppIdentity.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>

#include <thread>

using namespace tq;

TEST(Logger, CategoriesAreNamedExactly)
{
    // Holding a reference makes each entry the logger singleton itself, so one loop checks all
    // seven categories.
    struct Case { Logger &logger; const char *category; };
    const Case cases[] = {
        {Logger::global(), "Global"},        {Logger::viewCycle(), "Viewc Cycle"},
        {Logger::models(), "Models"},        {Logger::templateView(), "Template View"},
        {Logger::previews(), "Previews"},    {Logger::publish(), "Publish"},
        {Logger::richText(), "Rich Text"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logger.category(), QString::fromUtf8(c.category));
        // Every category shares the same subsystem.
        EXPECT_EQ(c.logger.subsystem(), AppIdentity::identifier());
    }
}

TEST(Logger, CaptureSeesCategoryLevelAndExactTextAtEveryLevel)
{
    test::LogCapture capture;
    // Debug is recorded here only because the capture is alive; the emoji checks that non-ASCII
    // text comes back unchanged.
    Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    Logger::publish().info(QStringLiteral("info line"));
    Logger::richText().error(QStringLiteral("🛑 failed"));

    const auto records = capture.records();
    // ASSERT stops the test before indexing when the count differs.
    ASSERT_EQ(records.size(), 3);
    EXPECT_EQ(records[0].category, QStringLiteral("Global"));
    EXPECT_EQ(records[0].level, LogLevel::Debug);
    EXPECT_EQ(records[0].text, QStringLiteral("📡 changelog objectWillChange send"));
    EXPECT_TRUE(capture.contains(QStringLiteral("Publish"), LogLevel::Info, QStringLiteral("info line")));
    EXPECT_TRUE(capture.contains(QStringLiteral("Rich Text"), LogLevel::Error, QStringLiteral("🛑 failed")));
}

TEST(Logger, UserTextIsNeverTakenAsAFormat)
{
    test::LogCapture capture;
    // This holds both printf-style and QString::arg-style placeholders, so passing it through
    // either formatter would change the recorded text.
    const QString hostile = QStringLiteral("%s %n %1 %%");
    Logger::global().error(hostile);
    ASSERT_EQ(capture.texts().size(), 1);
    EXPECT_EQ(capture.texts().first(), hostile);
}

TEST(Logger, LazyTextIsBuiltOnlyWhenTheLineGoesSomewhere)
{
    int built = 0;
    auto make = [&] { ++built; return QStringLiteral("expensive"); };
    // Debug is off by default and nothing captures.
    ASSERT_FALSE(Logger::models().isEnabled(LogLevel::Debug));
    // With debug off and no capture, the builder must not run, so built stays 0.
    Logger::models().debug(make);
    EXPECT_EQ(built, 0);

    test::LogCapture capture;
    // With a capture alive, debug lines reach it, so the builder runs exactly once.
    Logger::models().debug(make);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(capture.texts(), QStringList{QStringLiteral("expensive")});
}

TEST(Logger, HeldLinesWaitAndGoOutInTheirOrder)
{
    test::LogCapture capture;
    HeldLogLines first;
    HeldLogLines second;
    first.hold([] {
        Logger::global().debug(QStringLiteral("first 1"));
        // Lines logged on another thread meanwhile are not held.
        std::thread([] { Logger::publish().info(QStringLiteral("elsewhere")); }).join();
    });
    second.hold([&] {
        Logger::global().error(QStringLiteral("second 1"));
        // A hold inside a hold takes the lines while it lasts.
        HeldLogLines inner;
        // The inner hold takes "inner" while it lasts; its send below runs inside second's hold,
        // so "inner" is appended to second after "second 2".
        inner.hold([] { Logger::richText().info(QStringLiteral("inner")); });
        Logger::global().error(QStringLiteral("second 2"));
        inner.send();
    });
    // A later hold on the same holder appends to it, so "first 2" follows "first 1", and a lazy
    // line can be held too.
    first.hold([] { Logger::global().debug([] { return QStringLiteral("first 2"); }); });
    // So far only the other thread's line has reached the capture.
    EXPECT_EQ(capture.texts(), QStringList{QStringLiteral("elsewhere")});

    // This line goes out at once, ahead of every held line sent afterwards.
    Logger::global().info(QStringLiteral("not held"));
    first.send();
    second.send();
    // send empties the holder, so repeating it emits nothing.
    first.send(); // nothing is left to send
    EXPECT_EQ(capture.texts(), (QStringList{QStringLiteral("elsewhere"), QStringLiteral("not held"),
                                            QStringLiteral("first 1"), QStringLiteral("first 2"),
                                            QStringLiteral("second 1"), QStringLiteral("second 2"),
                                            QStringLiteral("inner")}));
    // Held lines keep their own category and level.
    EXPECT_TRUE(capture.contains(QStringLiteral("Rich Text"), LogLevel::Info, QStringLiteral("inner")));
    EXPECT_TRUE(capture.contains(QStringLiteral("Global"), LogLevel::Error, QStringLiteral("second 2")));
}

TEST(Logger, HeldLinesThatWouldGoNowhereAreNotKept)
{
    // Without a sink, debug lines are off: holding them would keep texts
    // nobody reads, and a lazy text is not even made.
    ASSERT_FALSE(Logger::global().isEnabled(LogLevel::Debug));
    bool made = false;
    HeldLogLines held;
    held.hold([&] {
        Logger::global().debug([&] {
            made = true;
            return QStringLiteral("off");
        });
    });
    // Enablement is checked when the line is logged, so the disabled debug line was dropped at
    // hold time and its text never built.
    EXPECT_FALSE(made);
    test::LogCapture capture;
    held.send();
    EXPECT_TRUE(capture.texts().isEmpty());
}
