// A menu item styled as a button is drawn taller, with its text in the
// appearance's primary colour.

#include "style/Appearance.h"
#include "style/MenuButtonStyling.h"

#include <QAction>
#include <QImage>
#include <QMenu>

#include <gtest/gtest.h>

using namespace tq;

TEST(MenuButtonStyling, TheStyledItemHasItsPaddingAndPrimaryTextInBothAppearances)
{
    for (const Appearance::Theme theme : {Appearance::Theme::Dark, Appearance::Theme::Light}) {
        Appearance::instance().chooseTheme(theme);
        QMenu menu;
        QAction *help = menu.addAction(QStringLiteral("Tallyquill Help"));
        QAction *notes = menu.addAction(QStringLiteral("Release Notes"));
        QAction *welcome = menu.addAction(QStringLiteral("Show Welcome"));
        MenuButtonStyling::apply(notes);
        EXPECT_TRUE(MenuButtonStyling::isApplied(notes));
        EXPECT_FALSE(MenuButtonStyling::isApplied(welcome));
        menu.ensurePolished();
        menu.adjustSize();

        const int plain = menu.actionGeometry(help).height();
        EXPECT_EQ(menu.actionGeometry(welcome).height(), plain);
        EXPECT_EQ(menu.actionGeometry(notes).height(),
                  plain + MenuButtonStyling::kTopPadding + MenuButtonStyling::kBottomPadding);

        // Its text is drawn in the primary colour (the darkest pixel in light
        // appearance, the brightest in dark).
        const QImage image = menu.grab().toImage();
        const QRect item = menu.actionGeometry(notes);
        const QColor primary = menu.palette().color(QPalette::WindowText);
        int closest = 255 * 3;
        for (int y = item.top(); y <= item.bottom(); ++y) {
            for (int x = item.left(); x <= item.right(); ++x) {
                const QColor pixel = image.pixelColor(QPoint(x, y) * image.devicePixelRatio());
                closest = std::min(closest, std::abs(pixel.red() - primary.red()) + std::abs(pixel.green() - primary.green())
                                                + std::abs(pixel.blue() - primary.blue()));
            }
        }
        EXPECT_LE(closest, 12) << (theme == Appearance::Theme::Dark ? "dark" : "light");
    }
}
