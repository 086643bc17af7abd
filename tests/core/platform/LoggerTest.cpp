#include "LogCapture.h"
#include "platform/AppIdentity.h"
#include "platform/Logger.h"

#include <gtest/gtest.h>

using namespace tq;

TEST(Logger, CategoriesAreNamedExactly)
{
    struct Case { Logger &logger; const char *category; };
    const Case cases[] = {
        {Logger::global(), "Global"},        {Logger::viewCycle(), "Viewc Cycle"},
        {Logger::models(), "Models"},        {Logger::templateView(), "Template View"},
        {Logger::previews(), "Previews"},    {Logger::publish(), "Publish"},
        {Logger::richText(), "Rich Text"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.logger.category(), QString::fromUtf8(c.category));
        EXPECT_EQ(c.logger.subsystem(), AppIdentity::identifier());
    }
}

TEST(Logger, CaptureSeesCategoryLevelAndExactTextAtEveryLevel)
{
    test::LogCapture capture;
    Logger::global().debug(QStringLiteral("📡 changelog objectWillChange send"));
    Logger::publish().info(QStringLiteral("info line"));
    Logger::richText().error(QStringLiteral("🛑 failed"));

    const auto records = capture.records();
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
    Logger::models().debug(make);
    EXPECT_EQ(built, 0);

    test::LogCapture capture;
    Logger::models().debug(make);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(capture.texts(), QStringList{QStringLiteral("expensive")});
}
