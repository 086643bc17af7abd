// Every named colour pair the views draw reaches WCAG AA in both
// appearances: 4.5:1 for text, 3:1 for symbols and control outlines.

#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "style/ControlStyle.h"
#include "style/FocusRing.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <variant>

using namespace tq;

namespace {

constexpr double kText = 4.5;
constexpr double kGraphic = 3.0;

QPalette paletteOf(ColorScheme scheme)
{
    return scheme == ColorScheme::Dark ? Appearance::darkPalette() : Appearance::lightPalette();
}

// A colour by registry name, by palette role, or a registry colour taken
// from one scheme whatever the appearance.
struct Named
{
    QString name;
    std::optional<ColorScheme> fixedScheme;
};
using Source = std::variant<Named, QPalette::ColorRole>;

QColor resolve(const Source &source, ColorScheme scheme)
{
    if (const auto *role = std::get_if<QPalette::ColorRole>(&source))
        return paletteOf(scheme).color(*role);
    const Named &named = std::get<Named>(source);
    return ColorRegistry::color(named.name, named.fixedScheme.value_or(scheme));
}

// The plate of a publish target row: white of brightness 0.3 (dark) or 0.85
// (light) at half opacity over the window.
QColor rowPlate(ColorScheme scheme)
{
    const QColor window = paletteOf(scheme).color(QPalette::Window);
    const double white = scheme == ColorScheme::Dark ? 0.3 : 0.85;
    return QColor::fromRgbF(float(0.5 * white + 0.5 * window.redF()), float(0.5 * white + 0.5 * window.greenF()),
                            float(0.5 * white + 0.5 * window.blueF()));
}

struct Pair
{
    const char *what;
    Source foreground;
    std::variant<Source, decltype(&rowPlate)> background;
    double minimum;
};

Named n(const char *name) { return {QString::fromLatin1(name), std::nullopt}; }
Named light(const char *name) { return {QString::fromLatin1(name), ColorScheme::Light}; }

} // namespace

TEST(ContrastTest, NamedPairsOfTheViewsReachAA)
{
    const Pair pairs[] = {
        // The palettes themselves.
        {"window text", QPalette::WindowText, Source(QPalette::Window), kText},
        {"field text", QPalette::Text, Source(QPalette::Base), kText},
        {"button text", QPalette::ButtonText, Source(QPalette::Button), kText},
        {"selected text", QPalette::HighlightedText, Source(QPalette::Highlight), kText},
        {"placeholder", QPalette::PlaceholderText, Source(QPalette::Base), kText},
        {"tool tip", QPalette::ToolTipText, Source(QPalette::ToolTipBase), kText},
        {"link", QPalette::Link, Source(QPalette::Base), kText},
        // Publisher.
        {"panel and toolbar titles", n("TQ_Label"), Source(QPalette::Window), kText},
        {"Max Releases", n("OV_Taupe"), Source(QPalette::Window), kText},
        {"release limit", n("KL_RedOrange"), Source(QPalette::Base), kText},
        {"release limit beside the field", n("KL_RedOrange"), Source(QPalette::Window), kText},
        {"message plates", light("OV_Indigo"), Source(light("OV_Pale")), kText},
        {"row labels", QPalette::WindowText, &rowPlate, kText},
        {"row publish symbol", n("TQ_Label"), &rowPlate, kGraphic},
        {"row trash symbol", n("OV_Taupe"), &rowPlate, kGraphic},
        {"HTML badge", n("OV_Malachite"), &rowPlate, kGraphic},
        {"Markdown badge", n("OV_Gold"), &rowPlate, kGraphic},
        {"Text badge", n("OV_Indigo"), &rowPlate, kGraphic},
        {"other kinds' badge", n("Charocal"), &rowPlate, kGraphic},
        // Welcome page.
        {"welcome title", n("OV_Indigo"), Source(QPalette::Window), kText},
        {"current page dot", n("OV_Navy"), Source(QPalette::Window), kGraphic},
        // Text fields while edited.
        {"edited field (dark)", n("OV_Pale"), Source(QPalette::Base), kText},
        {"edited field (light)", n("OV_Navy"), Source(QPalette::Base), kText},
    };
    // Colours that serve on backgrounds of either brightness are made
    // readable where they are drawn: the welcome page's navy text and
    // symbols, the rich-text badge on a row.
    const struct
    {
        const char *what;
        const char *name;
        std::variant<QPalette::ColorRole, decltype(&rowPlate)> background;
        double minimum;
    } adjusted[] = {
        {"welcome name and toolbar buttons", "OV_Navy", QPalette::Window, kText},
        {"picture arrows", "OV_Navy", QPalette::Window, kGraphic},
        {"Rich Text badge", "OV_Navy", &rowPlate, kGraphic},
        {"Plain badge", "OV_Silver", &rowPlate, kGraphic},
        {"Custom badge", "OV_White", &rowPlate, kGraphic},
    };
    for (const ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
        for (const auto &a : adjusted) {
            const QColor bg = std::holds_alternative<QPalette::ColorRole>(a.background)
                                  ? paletteOf(scheme).color(std::get<QPalette::ColorRole>(a.background))
                                  : std::get<1>(a.background)(scheme);
            const QColor fg = ColorRegistry::readable(ColorRegistry::color(QString::fromLatin1(a.name), scheme), bg, a.minimum);
            EXPECT_GE(ColorRegistry::contrast(fg, bg), a.minimum) << a.what;
        }
    }
    // Readable colours move no further than needed.
    EXPECT_EQ(ColorRegistry::readable(Qt::black, Qt::white), QColor(Qt::black));
    EXPECT_LT(ColorRegistry::contrast(ColorRegistry::readable(QColor(0x77, 0x77, 0x77), Qt::white), Qt::white), 6.0);
    for (const ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark}) {
        const char *schemeName = scheme == ColorScheme::Dark ? "dark" : "light";
        for (const Pair &pair : pairs) {
            if ((QByteArray(pair.what).endsWith("(dark)") && scheme != ColorScheme::Dark)
                || (QByteArray(pair.what).endsWith("(light)") && scheme != ColorScheme::Light))
                continue;
            const QColor fg = resolve(pair.foreground, scheme);
            const QColor bg = std::holds_alternative<Source>(pair.background)
                                  ? resolve(std::get<Source>(pair.background), scheme)
                                  : std::get<1>(pair.background)(scheme);
            EXPECT_GE(ControlStyle::contrast(fg, bg), pair.minimum)
                << schemeName << ": " << pair.what << " " << fg.name().toStdString() << " on " << bg.name().toStdString();
        }
    }
}

TEST(ContrastTest, ControlOutlinesStandOutFromTheirWindow)
{
    // The two appearances, and the welcome page's start bar.
    QPalette startBar = Appearance::darkPalette();
    startBar.setColor(QPalette::Window, ColorRegistry::color(QStringLiteral("OV_Navy"), ColorScheme::Dark));
    QPalette startBarLight = Appearance::lightPalette();
    startBarLight.setColor(QPalette::Window, ColorRegistry::color(QStringLiteral("OV_Navy"), ColorScheme::Light));
    for (const QPalette &palette : {Appearance::darkPalette(), Appearance::lightPalette(), startBar, startBarLight}) {
        const QColor outline = ControlStyle::outlineColor(palette);
        EXPECT_GE(ControlStyle::contrast(outline, palette.color(QPalette::Window)), kGraphic)
            << outline.name().toStdString() << " on " << palette.color(QPalette::Window).name().toStdString();
    }
    EXPECT_DOUBLE_EQ(ControlStyle::contrast(Qt::black, Qt::white), 21.0);
    EXPECT_DOUBLE_EQ(ControlStyle::contrast(Qt::red, Qt::red), 1.0);
}

TEST(ContrastTest, ACheckBoxIsDrawnWithItsOutline)
{
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    QCheckBox box(QStringLiteral("Publish"));
    box.resize(box.sizeHint());
    const QImage image = box.grab().toImage();
    const QColor outline = ControlStyle::outlineColor(box.palette());
    const QColor window = box.palette().color(QPalette::Window);
    // Somewhere in the (unchecked) indicator a pixel stands out 3:1 from
    // the window.
    QStyleOptionButton option;
    option.initFrom(&box);
    const QRect indicator = box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box)
                                .intersected(image.rect());
    ASSERT_FALSE(indicator.isEmpty());
    double best = 1;
    for (int y = indicator.top(); y <= indicator.bottom(); ++y)
        for (int x = indicator.left(); x <= indicator.right(); ++x)
            best = std::max(best, ControlStyle::contrast(image.pixelColor(x, y), window));
    EXPECT_GE(best, kGraphic) << "outline " << outline.name().toStdString();
}

TEST(ContrastTest, TheFocusRingStandsOutFromTheWindowAndTheControlInBothAppearances)
{
    QPalette startBar = Appearance::darkPalette();
    startBar.setColor(QPalette::Window, ColorRegistry::color(QStringLiteral("OV_Navy"), ColorScheme::Dark));
    for (const QPalette &palette : {Appearance::darkPalette(), Appearance::lightPalette(), startBar}) {
        const QColor ring = ControlStyle::focusRingColor(palette);
        for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button}) {
            EXPECT_GE(ControlStyle::contrast(ring, palette.color(role)), kGraphic)
                << ring.name().toStdString() << " on " << palette.color(role).name().toStdString();
        }
    }
}

TEST(ContrastTest, TheFocusedControlIsRingedEvenWithoutAFrame)
{
    // A frameless field and a flat icon button, the two that showed next to
    // nothing of their focus.
    for (const Appearance::Theme theme : {Appearance::Theme::Dark, Appearance::Theme::Light}) {
        Appearance::instance().chooseTheme(theme);
        QWidget window;
        auto *layout = new QHBoxLayout(&window);
        layout->setContentsMargins(20, 20, 20, 20);
        layout->setSpacing(20);
        auto *field = new QLineEdit(QStringLiteral("Changelog"), &window);
        field->setFrame(false);
        auto *button = new QToolButton(&window);
        button->setAutoRaise(true);
        button->setText(QStringLiteral("+"));
        layout->addWidget(field);
        layout->addWidget(button);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        for (QWidget *control : {static_cast<QWidget *>(field), static_cast<QWidget *>(button)}) {
            control->setFocus(Qt::TabFocusReason);
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::focusWidget(), control);
            const QImage image = window.grab().toImage();
            const QColor surround = window.palette().color(QPalette::Window);
            // Just outside each edge of the control, in the ring's band.
            const QRect edge = control->geometry();
            const int out = FocusRing::kMargin - FocusRing::kWidth / 2;
            const QPoint probes[] = {{edge.center().x(), edge.top() - out},
                                     {edge.center().x(), edge.bottom() + out},
                                     {edge.left() - out, edge.center().y()},
                                     {edge.right() + out, edge.center().y()}};
            for (const QPoint &probe : probes) {
                const QColor pixel = image.pixelColor(probe * image.devicePixelRatio());
                EXPECT_GE(ControlStyle::contrast(pixel, surround), kGraphic)
                    << (theme == Appearance::Theme::Dark ? "dark " : "light ")
                    << control->metaObject()->className() << " at " << probe.x() << "," << probe.y() << " "
                    << pixel.name().toStdString() << " on " << surround.name().toStdString();
            }
        }
    }
}
