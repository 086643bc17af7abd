#include "platform/EnglishPlurals.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace tq;

TEST(EnglishPlurals, CountedTextsTakeTheFormOfTheirNumber)
{
    EnglishPlurals::install();
    EnglishPlurals::install();
    const struct {
        int n;
        const char *expected;
    } cases[] = {{0, "0 changes"}, {1, "1 change"}, {2, "2 changes"}, {21, "21 changes"}};
    for (const auto &c : cases) {
        EXPECT_EQ(QCoreApplication::translate("ReleaseEditorView", "%n change(s)", nullptr, c.n),
                  QString::fromUtf8(c.expected))
            << c.n;
    }
    EXPECT_EQ(QCoreApplication::translate("X", "%n file(s) in %n folder(s)", nullptr, 1),
              QStringLiteral("1 file in 1 folder"));
    // Texts that are not counted stay as written.
    EXPECT_EQ(QCoreApplication::translate("X", "Tag(s)"), QStringLiteral("Tag(s)"));
    EXPECT_EQ(QCoreApplication::translate("X", "Add change"), QStringLiteral("Add change"));
}
