#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/ImageAssets.h"
#include "style/SymbolIcon.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace tq;

namespace {

// The colour of the most opaque pixel of an icon.
QColor inkOf(const QIcon &icon)
{
    const QImage image = icon.pixmap(QSize(32, 32), 1.0).toImage();
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    best.setAlpha(255);
    return best;
}

struct ThemeGuard
{
    ~ThemeGuard() { Appearance::instance().chooseTheme(Appearance::Theme::Dark); }
};

} // namespace

TEST(AppearanceTest, ThemedIconsFollowTheSchemeWithoutBeingSetAgain)
{
    ThemeGuard guard;
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    const QIcon named = SymbolIcon::themed(QStringLiteral("gear"), QStringLiteral("OV_Navy"));
    const QIcon role = SymbolIcon::themed(QStringLiteral("gear"));
    const QIcon fixed = SymbolIcon::icon(QStringLiteral("gear"), QColor(0x12, 0x34, 0x56));
    ASSERT_FALSE(named.isNull());
    EXPECT_TRUE(SymbolIcon::themed(QStringLiteral("no.such.symbol")).isNull());

    for (const ColorScheme scheme : {ColorScheme::Dark, ColorScheme::Light, ColorScheme::Dark}) {
        Appearance::instance().chooseTheme(scheme == ColorScheme::Dark ? Appearance::Theme::Dark : Appearance::Theme::Light);
        EXPECT_EQ(inkOf(named), ColorRegistry::color(QStringLiteral("OV_Navy"), scheme));
        const QPalette palette = scheme == ColorScheme::Dark ? Appearance::darkPalette() : Appearance::lightPalette();
        EXPECT_EQ(inkOf(role), palette.color(QPalette::ButtonText));
        EXPECT_EQ(inkOf(fixed), QColor(0x12, 0x34, 0x56));
    }
}

TEST(AppearanceTest, WidgetsHoldTheNewPaletteWhenTheSchemeChangeIsAnnounced)
{
    ThemeGuard guard;
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    QWidget window;
    auto *button = new QPushButton(QStringLiteral("x"), &window);
    window.show();
    QColor seen;
    const auto connection = QObject::connect(&Appearance::instance(), &Appearance::schemeChanged, button,
                                             [&]() { seen = button->palette().color(QPalette::ButtonText); });
    Appearance::instance().chooseTheme(Appearance::Theme::Light);
    EXPECT_EQ(seen, Appearance::lightPalette().color(QPalette::ButtonText));
    QObject::disconnect(connection);
}

TEST(AppearanceTest, SymbolsAskedAgainKeepTheirOwnColourAndSize)
{
    struct Case {
        QColor color;
        QSize size;
        qreal ratio;
    };
    const Case cases[] = {
        {QColor(0x12, 0x34, 0x56), QSize(16, 16), 1.0},
        {QColor(0xd0, 0x20, 0x20), QSize(16, 16), 1.0},
        {QColor(0xd0, 0x20, 0x20), QSize(24, 24), 1.0},
        {QColor(0xd0, 0x20, 0x20), QSize(16, 16), 2.0},
    };
    // Twice over: the second round is served from what the first one drew.
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases) {
            const QPixmap pixmap = SymbolIcon::pixmap(QStringLiteral("gear"), c.color, c.size, c.ratio);
            EXPECT_EQ(pixmap.size(), c.size * c.ratio) << round;
            EXPECT_EQ(pixmap.devicePixelRatio(), c.ratio) << round;
            EXPECT_EQ(inkOf(QIcon(pixmap)), c.color) << round;
            const QIcon icon = SymbolIcon::icon(QStringLiteral("gear"), c.color);
            EXPECT_EQ(inkOf(icon), c.color) << round;
            EXPECT_EQ(icon.pixmap(c.size, 1.0).size(), c.size) << round;
            // Disabled, the same symbol is drawn faded, not from the normal one.
            const QImage faded = icon.pixmap(c.size, 1.0, QIcon::Disabled).toImage();
            int strongest = 0;
            for (int y = 0; y < faded.height(); ++y)
                for (int x = 0; x < faded.width(); ++x)
                    strongest = std::max(strongest, faded.pixelColor(x, y).alpha());
            EXPECT_LT(strongest, 200) << round;
        }
    }
}

TEST(AppearanceTest, ImagesAskedAgainKeepTheirOwnTintAndSize)
{
    struct Case {
        QColor tint;
        QSize size;
        qreal ratio;
    };
    const Case cases[] = {
        {QColor(0x12, 0x34, 0x56), QSize(24, 24), 1.0},
        {QColor(0xd0, 0x20, 0x20), QSize(24, 24), 1.0},
        {QColor(0xd0, 0x20, 0x20), QSize(32, 32), 1.0},
        {QColor(0xd0, 0x20, 0x20), QSize(24, 24), 2.0},
    };
    for (int round = 0; round < 2; ++round) {
        for (const Case &c : cases) {
            const QPixmap pixmap = ImageAssets::pixmap(QStringLiteral("commit"), c.size, c.ratio, c.tint);
            EXPECT_EQ(pixmap.devicePixelRatio(), c.ratio) << round;
            EXPECT_LE(pixmap.width(), int(c.size.width() * c.ratio)) << round;
            EXPECT_TRUE(pixmap.width() == int(c.size.width() * c.ratio) || pixmap.height() == int(c.size.height() * c.ratio))
                << round;
            EXPECT_EQ(inkOf(QIcon(pixmap)), c.tint) << round;
        }
    }
}
