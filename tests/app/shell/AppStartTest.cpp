/*
 * Start-up tests of the application, run on fake factory and dialogs or on a ready-started app.
 * App builds the application over a temporary recovery folder, and StartedApp gives a started
 * window. Each test then checks the windows made, the log lines, the stored theme, the named
 * colours, fonts and images, the order of first paint and web view creation, and what Return and
 * Enter do. UserDefaults::standard() is shared by every test, so the tests that read it clear it
 * first. Tests that need an active window or keyboard focus skip when the platform gives none.
 */
#include "ShellFakes.h"
#include "StartedApp.h"

#include "LogCapture.h"

#include "style/Appearance.h"
#include "style/ColorRegistry.h"
#include "shell/DocumentController.h"
#include "style/Fonts.h"
#include "style/ImageAssets.h"
#include "shell/TallyquillApp.h"
#include "shell/WelcomeView.h"

#include "platform/UserDefaults.h"
#include "previews/WebViewHost.h"
#include "shell/MenuCommands.h"
#include "shell/ReleaseNotesView.h"
#include "config/VocabularyEditorView.h"

#include <QAction>
#include <QFontInfo>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

namespace tq::test {
namespace {

// Owns one application built on fakes. Members are built in declaration order, so `recovery`
// exists and has its path before the constructor body passes it on. They are destroyed in reverse
// order, so the application goes before its recovery folder is removed.
struct App {
    App()
    {
        auto fakeFactory = std::make_unique<FakeFactory>();
        auto fakeDialogs = std::make_unique<FakeDialogs>();
        // The raw pointers are taken before the moves, which leave the unique_ptrs empty. They
        // stay usable only while `app`, which now owns the fakes, is alive.
        factory = fakeFactory.get();
        dialogs = fakeDialogs.get();
        app = std::make_unique<TallyquillApp>(std::move(fakeFactory), std::move(fakeDialogs), recovery.path());
    }
    QTemporaryDir recovery;
    FakeFactory *factory;
    FakeDialogs *dialogs;
    std::unique_ptr<TallyquillApp> app;
};

// Runs once without and once with the "testing" argument. Defaults are cleared first each time so
// one run's stored settings cannot change the next.
TEST(AppStartTest, LaunchLinesAndTheTestingArgument)
{
    for (bool testing : {false, true}) {
        UserDefaults::standard().clear();
        App app;
        LogCapture log;
        app.app->start(testing ? QStringList{QStringLiteral("testing")} : QStringList{});
        EXPECT_EQ(app.app->controller().windows().size(), 1);
        // The debug line under "Global" must appear only in the testing run. The launch line under
        // "Viewc Cycle" must appear in both.
        EXPECT_EQ(log.texts(QStringLiteral("Global"), LogLevel::Debug).contains(QStringLiteral("✅ testing")), testing);
        EXPECT_TRUE(log.contains(QStringLiteral("Viewc Cycle"), LogLevel::Info,
                                 QStringLiteral("✅ applicationDidFinishLaunching")));
    }
}

TEST(AppStartTest, FileArgumentsOpenDocuments)
{
    // Traced: "testing" and the option "-style" are dropped. "a.tallyquill" stays, because Qt
    // removes an option's value before we see it. The file URL is percent-decoded to "/tmp/b
    // c.tallyquill". After "--", "-odd" is taken as a file name, not an option.
    EXPECT_EQ(TallyquillApp::fileArguments({"testing", "-style", "a.tallyquill", "file:///tmp/b%20c.tallyquill", "--",
                                            "-odd"}),
              (QStringList{"a.tallyquill", "/tmp/b c.tallyquill", "-odd"}));
    // Note: "-style" is an option; its value is Qt's and never reaches us.

    QTemporaryDir dir;
    // A real file must exist at the path the argument names.
    const QString path = dir.filePath(QStringLiteral("x.tallyquill"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("doc:x");
    file.close();
    App app;
    // One path argument gives exactly one window, and that window shows the file, not an untitled
    // one as well.
    app.app->start({path});
    ASSERT_EQ(app.app->controller().windows().size(), 1);
    EXPECT_EQ(app.app->controller().windows().first()->filePath(), path);
}

TEST(AppStartTest, StoredThemeIsAppliedAtLaunch)
{
    // An unset value gives Dark, the known names map to their themes, and an unknown name such as
    // "purple" falls back to System.
    const struct {
        const char *stored;
        Appearance::Theme theme;
    } cases[] = {{nullptr, Appearance::Theme::Dark},
                 {"darkAqua", Appearance::Theme::Dark},
                 {"aqua", Appearance::Theme::Light},
                 {"system", Appearance::Theme::System},
                 {"purple", Appearance::Theme::System}};
    for (const auto &c : cases) {
        UserDefaults::standard().clear();
        if (c.stored)
            UserDefaults::standard().setAppTheme(QString::fromLatin1(c.stored));
        Appearance::instance().applyStoredTheme();
        EXPECT_EQ(Appearance::instance().theme(), c.theme) << (c.stored ? c.stored : "unset");
    }
    // Cleared again so no later test starts with a stored theme.
    UserDefaults::standard().clear();
}

TEST(AppStartTest, EveryNamedColourHasALightAndADarkValue)
{
    // Each named colour must exist and resolve to a valid colour in both the light and the dark
    // scheme.
    const QStringList names = {"OV_Navy",  "OV_Pale",  "OV_Silver", "OV_Indigo",  "OV_Red",       "OV_Gold",
                               "OV_Malachite", "OV_Mint", "OV_Taupe", "OV_Toolbar", "OV_White",  "OV_Black",
                               "TQ_Label", "TQ_State", "KL_Red",    "KL_RedOrange", "KL_Green",  "KL_Orange",
                               "KL_Brown", "Charocal", "Version-Backcolor", "locale-color"};
    for (const QString &name : names) {
        EXPECT_TRUE(ColorRegistry::contains(name)) << qPrintable(name);
        EXPECT_TRUE(ColorRegistry::color(name, ColorScheme::Light).isValid()) << qPrintable(name);
        EXPECT_TRUE(ColorRegistry::color(name, ColorScheme::Dark).isValid()) << qPrintable(name);
    }
    // Text colours stay readable on their scheme's window colour.
    const auto contrast = [](const QColor &a, const QColor &b) {
        const auto luminance = [](const QColor &c) {
            // Turns a gamma-encoded channel in 0..1 into linear light: a straight line below
            // 0.03928, a power curve above it.
            const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const double la = luminance(a), lb = luminance(b);
        return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
    };
    // Each text colour must reach at least 3:1 against the window colour of the palette for its
    // own scheme.
    for (const char *text : {"TQ_Label", "OV_Indigo", "OV_Navy", "OV_Taupe", "locale-color"}) {
        EXPECT_GE(contrast(ColorRegistry::color(text, ColorScheme::Light),
                           Appearance::lightPalette().color(QPalette::Window)), 3.0)
            << text;
        EXPECT_GE(contrast(ColorRegistry::color(text, ColorScheme::Dark), Appearance::darkPalette().color(QPalette::Window)),
                  3.0)
            << text;
    }
    // The description editors show navy on pale and pale on navy.
    for (ColorScheme scheme : {ColorScheme::Light, ColorScheme::Dark})
        EXPECT_GE(contrast(ColorRegistry::color("OV_Navy", scheme), ColorRegistry::color("OV_Pale", scheme)), 3.0);
}

TEST(AppStartTest, NamedFontsAndImagesResolve)
{
    // Fonts must be installed before resolving. QFontInfo reports the family actually matched,
    // which can be a fallback, so each name lists every family it accepts.
    Fonts::install();
    const struct {
        QString name;
        QStringList families;
    } fonts[] = {{Fonts::kTitle, {"EB Garamond", "EB Garamond 12", "DejaVu Serif"}},
                 {Fonts::kGlory, {"Cantarell", "DejaVu Sans"}},
                 {Fonts::kHelvetica, {"Liberation Sans", "DejaVu Sans"}},
                 {Fonts::kMenlo, {"Hack", "DejaVu Sans Mono"}}};
    for (const auto &font : fonts) {
        const QFontInfo info(Fonts::font(font.name, 16));
        EXPECT_TRUE(font.families.contains(info.family())) << qPrintable(font.name) << " -> " << qPrintable(info.family());
    }
    EXPECT_TRUE(Fonts::font(Fonts::kTitle, 24).bold());
    EXPECT_TRUE(Fonts::font(Fonts::kTitle, 24).italic());

    // Every welcome page's image must load as well as the fixed names.
    QStringList images = {"logo", "commit", "Orrin-Vale"};
    images += WelcomeView::pages();
    for (const QString &image : images)
        EXPECT_FALSE(ImageAssets::pixmap(image, QSize(64, 64)).isNull()) << qPrintable(image);
}

// Notes, when `widget` first paints, whether any preview in it had its web
// view by then.
class FirstPaintWatch : public QObject
{
public:
    // Filters its own widget's events. Returning false lets every paint go through unchanged.
    explicit FirstPaintWatch(QWidget *widget) : m_widget(widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        // Only the first paint is recorded. viewAtPaint is true if any preview host already had
        // its web view at that moment.
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            for (const WebViewHost *host : m_widget->findChildren<WebViewHost *>())
                viewAtPaint = viewAtPaint || host->hasWebView();
        }
        return false;
    }
    bool painted = false;
    bool viewAtPaint = false;

private:
    QWidget *m_widget;
};

// "Start" on the welcome page paints the configuration panel first; its
// preview makes its web view (loading the web engine the first time) after
// that frame, by itself, as the previews of the first window do.
TEST(AppStartTest, StartPaintsTheConfigurationPanelBeforeItsPreviewMakesItsWebView)
{
    StartedApp started;
    ASSERT_TRUE(started.window);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(started.window));
    auto *welcome = qobject_cast<WelcomeView *>(started.window->panelWidget());
    ASSERT_TRUE(welcome);

    // The click switches the panel at once, as the assert after it requires. The watch is
    // installed before the event loop runs, so the panel's first paint is still ahead.
    welcome->startButton()->click();
    ASSERT_EQ(started.window->shownPanel(), Panel::Config);
    QWidget *panel = started.window->panelWidget();
    ASSERT_FALSE(panel->findChildren<WebViewHost *>().isEmpty());
    FirstPaintWatch watch(panel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watch.painted; }, 5000));
    EXPECT_FALSE(watch.viewAtPaint);
    // The web view must then appear by itself, with no further input, within 20 seconds, since
    // loading the web engine can be slow.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const QList<WebViewHost *> hosts = panel->findChildren<WebViewHost *>();
            return std::any_of(hosts.cbegin(), hosts.cend(), [](const WebViewHost *host) { return host->hasWebView(); });
        },
        20000));
}

// Return and keypad Enter press the focused button as Space does: "Done" of
// the release-notes sheet, where the focus starts, "Start" on the welcome
// page, and "Add" beside the configuration panel's categories.
TEST(AppStartTest, ReturnAndEnterPressTheFocusedButton)
{
    const struct {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {{"Return", Qt::Key_Return, Qt::NoModifier}, {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier}};
    for (const auto &key : keys) {
        // A fresh app for each key, so the sheet and the panels start from the same state.
        StartedApp started;
        ASSERT_TRUE(started.window);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(started.window));
        QApplication::setActiveWindow(started.window);
        // Reports false when the button cannot take focus, and the asserts turn that into a
        // failure.
        const auto press = [&key](QAbstractButton *button) {
            button->setFocus(Qt::TabFocusReason);
            if (!button->hasFocus())
                return false;
            QTest::keyClick(button, key.key, key.modifiers);
            QCoreApplication::processEvents();
            return true;
        };

        started.app->controller().menuCommands().action(QStringLiteral("releaseNotes"))->trigger();
        ReleaseNotesView *sheet = started.window->releaseNotesView();
        ASSERT_TRUE(sheet) << key.name;
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet)) << key.name;
        QApplication::setActiveWindow(sheet);
        // The sheet must give the Done button focus on its own. If it gets none within two
        // seconds, the platform gives no focus and the test skips.
        if (!QTest::qWaitFor([&] { return QApplication::focusWidget() == sheet->doneButton(); }, 2000))
            GTEST_SKIP() << "the platform gives no keyboard focus";
        QTest::keyClick(sheet->doneButton(), key.key, key.modifiers);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !started.window->releaseNotesView(); }, 2000)) << key.name;
        // Pressing Done through the keyboard must also turn off showing the app's changelog for
        // the document.
        EXPECT_FALSE(started.window->document()->showAppChangelog()) << key.name;
        // A sheet that stayed open is closed so the welcome page can take the keys.
        if (started.window->releaseNotesView())
            started.window->releaseNotesView()->close();

        auto *welcome = qobject_cast<WelcomeView *>(started.window->panelWidget());
        ASSERT_TRUE(welcome);
        QApplication::setActiveWindow(started.window);
        ASSERT_TRUE(press(welcome->startButton())) << key.name;
        EXPECT_EQ(started.window->shownPanel(), Panel::Config) << key.name;

        // The categories editor is found by its object name. One press of its Add button must add
        // exactly one row.
        auto *categories = started.window->panelWidget()->findChild<VocabularyEditorView *>(QStringLiteral("categoryEditor"));
        ASSERT_TRUE(categories) << key.name;
        const qsizetype before = categories->rows().size();
        ASSERT_TRUE(press(categories->addButton())) << key.name;
        EXPECT_EQ(categories->rows().size(), before + 1) << key.name;
    }
}

} // namespace
} // namespace tq::test
