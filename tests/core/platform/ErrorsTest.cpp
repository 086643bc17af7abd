#include "model/Panel.h"
#include "platform/GlobalError.h"
#include "platform/TQError.h"

#include <gtest/gtest.h>

using namespace tq;

TEST(Errors, DescriptionsAreTheUserFacingTexts)
{
    EXPECT_EQ(GlobalError::misc(QStringLiteral("Could not start accessing security scoped resource getStoredUrl (nil)")).description(),
              QStringLiteral("🛑 Could not start accessing security scoped resource getStoredUrl (nil)"));
    EXPECT_EQ(GlobalError::misc(QString()).description(), QStringLiteral("🛑 "));
    EXPECT_EQ(GlobalError::undefined().description(), QStringLiteral("Something is wrong here."));
    EXPECT_EQ(description(TQError::Undefined), QStringLiteral("Something is wrong here."));
    EXPECT_EQ(description(TQError::NoTemplate), QStringLiteral("Template not found"));
    EXPECT_EQ(description(TQError::BookmarkingFailed), QStringLiteral("Bookmarking Failed"));
}

TEST(Panel, OnlyTheSevenNumbersNameAPanel)
{
    EXPECT_EQ(panelFromRawValue(0), Panel::Welcome);
    EXPECT_EQ(panelFromRawValue(4), Panel::Publish);
    EXPECT_EQ(panelFromRawValue(6), Panel::CommitSelector);
    for (int bad : {-1, 7, 100})
        EXPECT_EQ(panelOrWelcome(bad), Panel::Welcome) << bad;
}
