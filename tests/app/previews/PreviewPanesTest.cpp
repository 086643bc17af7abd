/*
 * Tests the preview panes built over a changelog document: how PreviewView orders its tabs and
 * picks a pane class for each template, how the chosen tab and preview language are kept, how
 * content and view-state signals turn into delayed regenerations, and what each pane kind shows.
 * Tests build a document with makeDocument and add templates through addTemplate. They measure
 * regeneration by counting "updatePreviewContent " debug lines captured by a LogCapture. They use
 * real timers, so each pause is chosen against the delays asserted here: at least 950 ms for most
 * panes and at least 1400 ms for the HTML pane. The fixture pins the locale and clears the stored
 * tab before each test, so every test starts from the same state.
 */
#include "PreviewFixtures.h"

#include "LogCapture.h"
#include "model/BuiltInTemplates.h"
#include "model/LanguageInfo.h"
#include "model/Localization.h"
#include "platform/UserDefaults.h"
#include "previews/BrowserView.h"
#include "previews/PreviewCustomView.h"
#include "previews/PreviewJSONView.h"
#include "previews/PreviewLanguageChooser.h"
#include "previews/MarkdownView.h"
#include "previews/PreviewMarkdownView.h"
#include "previews/PreviewRtfView.h"
#include "previews/PreviewView.h"
#include "previews/WebView.h"
#include "releases/ReleaseStyle.h"
#include "style/Appearance.h"
#include "style/SymbolIcon.h"

#include <QElapsedTimer>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextCursor>
#include <QTest>
#include <QVBoxLayout>
#include <QWebEnginePage>

#include <gtest/gtest.h>

namespace tq {
namespace {

using test::makeDocument;
using test::templateOfKind;

// Makes a template of the given kind with the "txt" extension, using the same text as plain and
// attributed content. It adds the template by copying the changelog's map, inserting under idText
// and setting the whole map back, so the changelog sees one template set.
TemplatePtr addTemplate(Changelog &changelog, const QString &kind, const QString &title, const QString &content)
{
    auto templ = Template::create(kind, QStringLiteral("txt"), title, content, AttributedString(content));
    TemplateMap templates = changelog.templates();
    templates.insert(templ->idText(), templ);
    changelog.setTemplates(templates);
    return templ;
}

// Only lines starting with "updatePreviewContent " (trailing space included) in the Previews debug
// category count. Only lines captured by this LogCapture since it was made are seen, so a capture
// made mid-test counts fills from that point on.
int regenerations(const test::LogCapture &log)
{
    int count = 0;
    for (const QString &line : log.texts(QStringLiteral("Previews"), LogLevel::Debug))
        count += line.startsWith(QStringLiteral("updatePreviewContent ")) ? 1 : 0;
    return count;
}

class PreviewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fixed English locale keeps language display names and their sorted order the same on
        // every machine; TearDown puts back the system locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // Without this, a tab stored by an earlier test would be restored by the next PreviewView
        // and shift every index the tests use.
        UserDefaults::standard().remove(UserDefaults::kPreviewViewSelectedTab);
    }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

// Tabs ------------------------------------------------------------------

TEST_F(PreviewsTest, TabsFollowTitlesLeaveOutTheTrashAndPickThePaneByKind)
{
    // Emptying the templates leaves only the ones added below as possible tabs.
    ChangelogPtr changelog = makeDocument(1);
    changelog->setTemplates({});
    struct Expected {
        QString title;
        QString kind;
        const char *pane;
    };
    // Each entry pairs a template title and kind with the class name of the pane expected for it.
    // Kinds match case-sensitively, so lower-case "markdown" falls back to the custom pane like
    // "Text" and "Plain".
    const QList<Expected> kinds = {
        {QStringLiteral("b Markdown"), QStringLiteral("Markdown"), "tq::PreviewMarkdownView"},
        {QStringLiteral("B HTML"), QStringLiteral("HTML"), "tq::PreviewHtmlView"},
        {QStringLiteral("a Rich"), QStringLiteral("Rich Text"), "tq::PreviewRtfView"},
        {QStringLiteral("c Custom"), QStringLiteral("Custom"), "tq::PreviewCustomView"},
        {QStringLiteral("d Text"), QStringLiteral("Text"), "tq::PreviewCustomView"},
        {QStringLiteral("e Plain"), QStringLiteral("Plain"), "tq::PreviewCustomView"},
        {QStringLiteral("f JSON"), QStringLiteral("JSON"), "tq::PreviewJSONView"},
        {QStringLiteral("g other"), QStringLiteral("markdown"), "tq::PreviewCustomView"},
    };
    QMap<QString, TemplatePtr> byTitle;
    for (const Expected &e : kinds)
        byTitle.insert(e.title, addTemplate(*changelog, e.kind, e.title, QStringLiteral("x")));
    // This template is trashed before the view is made, so it is left out and the view has exactly
    // the eight tabs of the list.
    TemplatePtr trashed = addTemplate(*changelog, QStringLiteral("Markdown"), QStringLiteral("0 trashed"), QString());
    trashed->setTrash(true);

    PreviewView view(changelog);
    // Plain code-point order: upper case before lower case.
    const QStringList order = {QStringLiteral("B HTML"), QStringLiteral("a Rich"), QStringLiteral("b Markdown"),
                               QStringLiteral("c Custom"), QStringLiteral("d Text"), QStringLiteral("e Plain"),
                               QStringLiteral("f JSON"), QStringLiteral("g other")};
    // Tabs are sorted by title, not by the order the templates were added, so the list order
    // differs from `kinds`.
    ASSERT_EQ(view.tabs()->count(), order.size());
    for (int i = 0; i < order.size(); ++i) {
        EXPECT_EQ(view.tabs()->tabText(i), order[i]);
        EXPECT_EQ(view.templateAt(i), byTitle.value(order[i]));
        // The expected pane class is found by title, because tab order and list order differ.
        const auto it = std::find_if(kinds.begin(), kinds.end(), [&](const Expected &e) { return e.title == order[i]; });
        EXPECT_STREQ(view.tabs()->widget(i)->metaObject()->className(), it->pane) << order[i].toStdString();
    }

    // The trash flag is looked at again on the next change.
    QPointer<QWidget> htmlPane = view.tabs()->widget(0);
    trashed->setTrash(false);
    byTitle.value(QStringLiteral("a Rich"))->setTrash(true);
    byTitle.value(QStringLiteral("c Custom"))->setTitle(QStringLiteral("A Custom"));
    // One contentChanged re-reads trash flags and titles after three changes. "0 trashed" comes
    // back, "a Rich" goes, and "c Custom" becomes "A Custom". Digit first, then upper case, then
    // lower case gives the order checked below, with "B HTML" moved from index 0 to 2.
    emit changelog->contentChanged();
    QStringList titles;
    for (int i = 0; i < view.tabs()->count(); ++i)
        titles << view.tabs()->tabText(i);
    EXPECT_EQ(titles, (QStringList{QStringLiteral("0 trashed"), QStringLiteral("A Custom"), QStringLiteral("B HTML"),
                                   QStringLiteral("b Markdown"), QStringLiteral("d Text"), QStringLiteral("e Plain"),
                                   QStringLiteral("f JSON"), QStringLiteral("g other")}));
    // A pane stays as long as its template keeps a tab.
    EXPECT_EQ(view.tabs()->widget(2), htmlPane.data());
}

TEST_F(PreviewsTest, SelectedTabIsStoredAndRestored)
{
    ChangelogPtr changelog = makeDocument(1);
    // tabTemplates gives the tab templates in display order without a view; the document here
    // yields three.
    const QList<TemplatePtr> tabs = PreviewView::tabTemplates(*changelog);
    ASSERT_EQ(tabs.size(), 3);

    {
        // The default "Markdown" names no tab: nothing is chosen for the user.
        PreviewView view(changelog);
        EXPECT_EQ(UserDefaults::standard().previewViewSelectedTab(), QStringLiteral("Markdown"));
        // Changing the tab writes that template's idText to the user defaults at once, not when
        // the view closes.
        view.tabs()->setCurrentIndex(2);
        EXPECT_EQ(UserDefaults::standard().previewViewSelectedTab(), tabs[2]->idText());
    }

    // The spies are attached after the first view is gone and before the second is made, so they
    // see any signal from restoring the tab or changing it.
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    QSignalSpy viewState(changelog.get(), &Changelog::viewStateChanged);
    PreviewView again(changelog);
    // The second view finds the idText stored by the first and selects index 2 again.
    EXPECT_EQ(again.tabs()->currentIndex(), 2);
    again.tabs()->setCurrentIndex(1);
    EXPECT_EQ(UserDefaults::standard().previewViewSelectedTab(), tabs[1]->idText());
    // Choosing a tab is not an edit of the document.
    EXPECT_EQ(content.count(), 0);
    EXPECT_EQ(viewState.count(), 0);
}

// Language menu ---------------------------------------------------------

QStringList menuLabels(PreviewLanguageChooser &chooser)
{
    // Emitting aboutToShow makes the chooser build its items as it would when the menu opens. Each
    // label joins the item text and its locale data, for example "German=de".
    emit chooser.menu()->aboutToShow();
    QStringList labels;
    for (QAction *action : chooser.menu()->actions())
        labels << action->text() + QLatin1Char('=') + action->data().toString();
    return labels;
}

TEST_F(PreviewsTest, LanguageMenuListsLanguagesInUseByEnglishName)
{
    ChangelogPtr changelog = makeDocument(0);
    const ConfigPtr config = changelog->config();
    // Turning translation off everywhere means only the three locales enabled below, plus the
    // default language, can appear.
    for (const LanguageInfoPtr &info : config->languages())
        info->setTranslate(false);
    config->setDefaultLangLocale(QStringLiteral("en"));
    config->languages().value(QStringLiteral("de"))->setTranslate(true);
    config->languages().value(QStringLiteral("ja"))->setTranslate(true);
    config->languages().value(QStringLiteral("zh_TW"))->setTranslate(true);
    // French is current but not enabled, so it is missing from the menu, yet the tooltip still
    // names it.
    config->setCurrentLanguageLocale(QStringLiteral("fr"));

    // Items come sorted by their English names. The default language "en" is listed although its
    // translate flag is off.
    PreviewLanguageChooser chooser(changelog);
    // English names: "Chinesisch (traditionell)", English, German, Japanese.
    EXPECT_EQ(menuLabels(chooser), (QStringList{QStringLiteral("Chinese (Taiwan)=zh_TW"), QStringLiteral("English=en"),
                                                QStringLiteral("German=de"), QStringLiteral("Japanese=ja")}));
    // The current language need not be offered; the label names it anyway.
    EXPECT_EQ(chooser.toolTip(), QStringLiteral("French"));

    // Nothing in use and a base language missing from the table: no items.
    for (const LanguageInfoPtr &info : config->languages())
        info->setTranslate(false);
    // "xx" is not in the language table, so with no language in use there is nothing left to list.
    config->setDefaultLangLocale(QStringLiteral("xx"));
    EXPECT_TRUE(menuLabels(chooser).isEmpty());
    // A code with no known name gives "Script not found" rather than an empty label.
    EXPECT_EQ(PreviewLanguageChooser::displayName(QStringLiteral("qqq")), QStringLiteral("Script not found"));
}

TEST_F(PreviewsTest, ChoosingALanguageRestartsThePanesWithoutEditingTheDocument)
{
    ChangelogPtr changelog = makeDocument(0);
    struct Case {
        PreviewLanguageChooser::Placement placement;
        QString logLine;
    };
    // Both placements change the current language the same way. Only the debug line differs:
    // standalone logs the chosen locale, while the tab placement logs the changelog
    // objectWillChange line. In both cases exactly one viewStateChanged is sent and no
    // contentChanged.
    for (const Case &c : {Case{PreviewLanguageChooser::Placement::Standalone, QStringLiteral("Set other preview language de")},
                          Case{PreviewLanguageChooser::Placement::PreviewTabs, QStringLiteral("📡 changelog objectWillChange send")}}) {
        // Resetting to "en" on each pass makes choosing "de" a real change for both placements.
        changelog->config()->setCurrentLanguageLocale(QStringLiteral("en"));
        PreviewLanguageChooser chooser(changelog, c.placement);
        QSignalSpy content(changelog.get(), &Changelog::contentChanged);
        QSignalSpy viewState(changelog.get(), &Changelog::viewStateChanged);
        // The capture starts after the chooser is made, so its single expected Global line comes
        // from choose alone.
        test::LogCapture log;
        chooser.choose(QStringLiteral("de"));
        EXPECT_EQ(changelog->config()->currentLanguageLocale(), QStringLiteral("de"));
        EXPECT_EQ(log.texts(QStringLiteral("Global"), LogLevel::Debug), QStringList{c.logLine});
        EXPECT_EQ(viewState.count(), 1);
        EXPECT_EQ(content.count(), 0);
        EXPECT_EQ(chooser.toolTip(), QStringLiteral("German"));
        // The language already current is announced again.
        chooser.choose(QStringLiteral("de"));
        EXPECT_EQ(viewState.count(), 2);
        EXPECT_EQ(content.count(), 0);
    }
}

// Regeneration ----------------------------------------------------------

TEST_F(PreviewsTest, BurstOfChangesRegeneratesOnceAfterTheLastOne)
{
    ChangelogPtr changelog = makeDocument(2);
    // For this document "{{appName}}" fills to "MyApp", the text checked at the end.
    TemplatePtr templ = addTemplate(*changelog, QStringLiteral("Plain"), QStringLiteral("Plain"),
                                    QStringLiteral("{{appName}}"));
    PreviewCustomView pane(changelog, templ);
    // The template has no stored preview yet, so the pane starts on the "Generate Content"
    // placeholder.
    EXPECT_EQ(pane.previewText(), QStringLiteral("Generate Content"));
    QSignalSpy updated(&pane, &PreviewPane::previewUpdated);
    // The pane must be on screen; later tests show a hidden pane does not fill.
    pane.show();

    test::LogCapture log;
    QElapsedTimer clock;
    // Signals at about 0, 300 and 600 ms: each one restarts the wait. So the single fill comes at
    // least 950 ms after the last signal, around 1.6 s after the first, rather than after the
    // first signal.
    for (int i = 0; i < 3; ++i) {
        if (i > 0)
            QTest::qWait(300);
        emit changelog->contentChanged();
    }
    clock.start();
    ASSERT_TRUE(updated.wait(3000));
    const qint64 afterLast = clock.elapsed();
    EXPECT_GE(afterLast, 950);
    // The extra 300 ms would catch a second, late fill left over from an earlier signal.
    QTest::qWait(300);
    EXPECT_EQ(updated.count(), 1);
    EXPECT_EQ(regenerations(log), 1);
    EXPECT_EQ(pane.previewText(), QStringLiteral("MyApp"));
    EXPECT_TRUE(log.contains(QStringLiteral("Previews"), LogLevel::Debug,
                             QStringLiteral("📶 Text Preview, receive changelog objectWillChange 1 sec")));
}

TEST_F(PreviewsTest, OtherPreviewLanguageRegeneratesInThatLanguage)
{
    ChangelogPtr changelog = makeDocument(0);
    auto release = Release::create();
    release->setVersion(Version::create(2, 0, 0));
    // The change reads "Hello" in the base language and carries a German localization "Hallo". The
    // template prints the content of every change of every release, so the pane shows just that
    // one text.
    release->appendChange(Change::create(TypeEnum::Feature, QStringLiteral("Hello"), QString(),
                                         {Localization::create(QStringLiteral("de"), QStringLiteral("Hallo"))}));
    changelog->addRelease(release);
    // With the document's templates removed, the Markdown template is the only tab, at index 0.
    changelog->setTemplates({});
    TemplatePtr templ = addTemplate(*changelog, QStringLiteral("Markdown"), QStringLiteral("M"),
                                    QStringLiteral("{{#releases}}{{#changes}}{{content}}{{/changes}}{{/releases}}"));
    PreviewView view(changelog);
    view.show();
    auto *pane = qobject_cast<PreviewMarkdownView *>(view.tabs()->widget(0));
    ASSERT_TRUE(pane);
    QSignalSpy updated(pane, &PreviewPane::previewUpdated);
    // Showing the view is enough for a first fill; no change signal is sent.
    ASSERT_TRUE(updated.wait(3000));
    EXPECT_EQ(pane->markdownText(), QStringLiteral("Hello"));

    // Choosing German fills the pane again, still after the one-second wait, now with the German
    // localization.
    view.languageChooser()->choose(QStringLiteral("de"));
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(updated.wait(3000));
    EXPECT_GE(clock.elapsed(), 950);
    EXPECT_EQ(pane->markdownText(), QStringLiteral("Hallo"));
}

TEST_F(PreviewsTest, ChangeSignalsFillOnlyThePaneOnScreenOncePerPause)
{
    // Five tabs of the built-in templates.
    ChangelogPtr changelog = makeDocument(3);
    addTemplate(*changelog, QStringLiteral("Text"), QStringLiteral("Text"), builtInTextTemplate());
    addTemplate(*changelog, QStringLiteral("Markdown"), QStringLiteral("Markdown grouped"), builtInMarkdownTemplateGrouped());
    PreviewView view(changelog);
    ASSERT_EQ(view.tabs()->count(), 5);
    ASSERT_EQ(view.tabs()->tabText(1), QStringLiteral("Markdown"));
    ASSERT_EQ(view.tabs()->tabText(3), QStringLiteral("Rich Text"));
    // Selecting the Markdown tab before showing makes it the pane on screen, so the first fill
    // belongs to it.
    view.tabs()->setCurrentIndex(1);
    auto *markdown = qobject_cast<PreviewMarkdownView *>(view.tabs()->widget(1));
    ASSERT_TRUE(markdown);

    test::LogCapture log;
    // Waits up to 4 s for the regeneration count to reach `fills`. The count covers every pane, so
    // a fill of a hidden pane would also show up here.
    auto fillsReach = [&](int fills) { return QTest::qWaitFor([&] { return regenerations(log) >= fills; }, 4000); };
    view.show();
    ASSERT_TRUE(fillsReach(1));
    EXPECT_NE(markdown->markdownText(), QStringLiteral("Generate Content"));

    // Twenty edits in a burst: one fill of the pane on screen.
    for (int i = 0; i < 20; ++i) {
        // Twenty signals 20 ms apart span about 400 ms, less than the wait, so the timer keeps
        // restarting and fires once.
        emit changelog->contentChanged();
        QTest::qWait(20);
    }
    ASSERT_TRUE(fillsReach(2));

    // View state that changes nothing shown fills nothing.
    for (int i = 0; i < 3; ++i)
        emit changelog->viewStateChanged();
    // 1300 ms is past the wait with margin, so any fill started by view-state signals would have
    // been logged.
    QTest::qWait(1300);
    EXPECT_EQ(regenerations(log), 2);

    // A hidden pane fills when it is shown, once; an up-to-date one not again.
    view.tabs()->setCurrentIndex(3);
    ASSERT_TRUE(fillsReach(3));
    view.tabs()->setCurrentIndex(1);
    QTest::qWait(1300);
    EXPECT_EQ(regenerations(log), 3);

    // Another preview language: the pane on screen fills in it; the hidden
    // rich-text pane when it comes back.
    view.languageChooser()->choose(QStringLiteral("de"));
    // The language change makes every pane out of date, but only the Markdown pane on screen fills
    // now.
    ASSERT_TRUE(fillsReach(4));
    view.tabs()->setCurrentIndex(3);
    ASSERT_TRUE(fillsReach(5));
    QTest::qWait(1300);
    EXPECT_EQ(regenerations(log), 5);
    // Rich Text filled exactly twice: once when first shown and once on return after the language
    // change.
    EXPECT_EQ(log.texts(QStringLiteral("Previews"), LogLevel::Debug).count(QStringLiteral("updatePreviewContent Rich Text")), 2);
}

TEST_F(PreviewsTest, AFillPendingWhenThePreviewsGoOutOfViewWaitsUntilTheyAreBack)
{
    // Previews hidden with their panel (a panel kept while another is shown)
    // fill nothing meanwhile, and catch up once shown again.
    ChangelogPtr changelog = makeDocument(2);
    // The view sits inside a parent panel, so hiding the panel hides the previews without changing
    // the selected tab.
    QWidget panel;
    auto *layout = new QVBoxLayout(&panel);
    auto *view = new PreviewView(changelog, &panel);
    layout->addWidget(view);
    ASSERT_GE(view->tabs()->count(), 1);
    test::LogCapture log;
    auto fillsReach = [&](int fills) { return QTest::qWaitFor([&] { return regenerations(log) >= fills; }, 4000); };
    panel.show();
    ASSERT_TRUE(fillsReach(1));

    // The same sequence runs once after an edit and once after a preview language change, which
    // arrives as view state.
    for (const bool viewState : {false, true}) {
        SCOPED_TRACE(viewState ? "another preview language" : "an edit");
        const int before = regenerations(log);
        if (viewState)
            view->languageChooser()->choose(QStringLiteral("de"));
        else
            emit changelog->contentChanged();
        // 100 ms is well inside the wait, so the fill is still pending when the panel hides.
        QTest::qWait(100);
        panel.hide();
        // 1800 ms is past the wait, so a fill that ignored the hidden panel would have been logged
        // by now.
        QTest::qWait(1800);
        EXPECT_EQ(regenerations(log), before);
        panel.show();
        ASSERT_TRUE(fillsReach(before + 1));
        // After catching up there is no second fill for the same pending change.
        QTest::qWait(1800);
        EXPECT_EQ(regenerations(log), before + 1);
    }
}

TEST_F(PreviewsTest, HtmlPaneWaitsLongerAndLogsEverySignal)
{
    ChangelogPtr changelog = makeDocument(1);
    changelog->config()->setCurrentLanguageLocale(QStringLiteral("de"));
    // The HTML pane over the document's HTML template, with German current so the log line names
    // "de".
    BrowserView pane(changelog, templateOfKind(*changelog, Template::kHTML));
    QSignalSpy updated(&pane, &PreviewPane::previewUpdated);
    pane.show();
    test::LogCapture log;
    QElapsedTimer clock;
    clock.start();
    emit changelog->contentChanged();
    QTest::qWait(500);
    // View state alone neither fills nor restarts the wait.
    emit changelog->viewStateChanged();
    ASSERT_TRUE(updated.wait(4000));
    // The fill comes at least 1.4 s after the edit, longer than the roughly one-second wait of the
    // other panes. Sending view state at 500 ms did not push it back.
    EXPECT_GE(clock.elapsed(), 1400);
    EXPECT_EQ(regenerations(log), 1);
    // Both signals log an onReceive line, two in all, though only the edit led to a fill.
    EXPECT_EQ(log.texts(QStringLiteral("Global"), LogLevel::Debug).count(QStringLiteral("PreviewView onReceive HTML, lang: de")), 2);
}

TEST_F(PreviewsTest, ClosedPaneNeverRegenerates)
{
    ChangelogPtr changelog = makeDocument(1);
    const TemplatePtr markdown = templateOfKind(*changelog, Template::kMarkdown);
    const TemplatePtr rich = templateOfKind(*changelog, Template::kRichText);
    const TemplatePtr html = templateOfKind(*changelog, Template::kHTML);
    test::LogCapture log;
    {
        PreviewView view(changelog);
        view.show();
        auto *custom = new PreviewCustomView(changelog, markdown);
        custom->show();
        emit changelog->contentChanged();
        // The custom pane is deleted right after the signal and the view when the block ends, so
        // each fill they had scheduled must be dropped with them.
        delete custom;
    }
    // 1800 ms is longer than any wait asserted in these tests.
    QTest::qWait(1800);
    EXPECT_EQ(regenerations(log), 0);
    // Each stored template preview still holds "Custom Template", so no fill ran and wrote back
    // into the templates.
    EXPECT_EQ(markdown->previewContent(), QStringLiteral("Custom Template"));
    EXPECT_EQ(html->previewContent(), QStringLiteral("Custom Template"));
    EXPECT_EQ(rich->previewContentRTFD().text(), QStringLiteral("Custom Template"));
}

TEST_F(PreviewsTest, PanesStartFromTheirOwnTemplate)
{
    ChangelogPtr changelog = makeDocument(1);
    // Previews stored on the changelog itself belong to no particular template; the panes must not
    // show them.
    changelog->setPreviewContent(QStringLiteral("another template's preview"));
    changelog->setPreviewContentRTFD(AttributedString(QStringLiteral("another rich preview")));
    const TemplatePtr html = templateOfKind(*changelog, Template::kHTML);
    const TemplatePtr rich = templateOfKind(*changelog, Template::kRichText);
    TemplatePtr plain = addTemplate(*changelog, QStringLiteral("Plain"), QStringLiteral("Plain"), QStringLiteral("x"));

    // With no stored preview of its own, each pane kind starts on "Generate Content".
    EXPECT_EQ(PreviewCustomView(changelog, plain).previewText(), QStringLiteral("Generate Content"));
    EXPECT_EQ(BrowserView(changelog, html).previewText(), QStringLiteral("Generate Content"));
    EXPECT_EQ(PreviewRtfView(changelog, rich).previewPlainText(), QStringLiteral("Generate Content"));
    EXPECT_EQ(PreviewMarkdownView(changelog, templateOfKind(*changelog, Template::kMarkdown)).markdownText(),
              QStringLiteral("Generate Content"));

    // Once the template holds its own preview, a new pane shows it at construction, before any
    // fill.
    plain->setPreviewContent(QStringLiteral("own earlier preview"));
    rich->setPreviewContentRTFD(AttributedString(QStringLiteral("own rich preview")));
    EXPECT_EQ(PreviewCustomView(changelog, plain).previewText(), QStringLiteral("own earlier preview"));
    EXPECT_EQ(PreviewRtfView(changelog, rich).previewPlainText(), QStringLiteral("own rich preview"));
}

// Pane contents ---------------------------------------------------------

TEST_F(PreviewsTest, MarkdownPaneRendersTablesTaskListsAndStrikethrough)
{
    ChangelogPtr changelog = makeDocument(1);
    // Markdown with a table, a task list, strikethrough, and a quote holding inline code, to check
    // these extensions in the rendered page.
    TemplatePtr templ = addTemplate(*changelog, QStringLiteral("Markdown"), QStringLiteral("M"),
                                    QStringLiteral("| App | Note |\n|---|---|\n| {{appName}} | ok |\n\n"
                                                   "- [ ] open\n- [x] done\n\n~~old~~ new\n\n> quoted `code`\n"));
    PreviewMarkdownView pane(changelog, templ);
    QSignalSpy updated(&pane, &PreviewPane::previewUpdated);
    pane.show();
    emit changelog->contentChanged();
    ASSERT_TRUE(updated.wait(3000));

    // pageHtml is the full HTML page built from the rendered Markdown; the checks match its exact
    // markup.
    const QString page = pane.pageHtml();
    EXPECT_TRUE(page.contains(QStringLiteral("<td>MyApp</td>"))) << page.toStdString();
    EXPECT_TRUE(page.contains(QStringLiteral("<li class=\"task\"><input type=\"checkbox\" disabled=\"\" /> open</li>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<li class=\"task\"><input type=\"checkbox\" checked=\"\" disabled=\"\" /> done</li>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<del>old</del> new")));
    EXPECT_TRUE(page.contains(QStringLiteral("<blockquote>\n<p>quoted <code>code</code></p>\n</blockquote>")));
    // The web view receives exactly the page text that pageHtml returns.
    EXPECT_EQ(qobject_cast<WebView *>(pane.webView())->htmlText(), page);
}

TEST_F(PreviewsTest, MarkdownThemeFollowsTheDesign)
{
    // Theme fields are set by hand, and each must reach the stylesheet unchanged.
    MarkdownTheme theme;
    theme.fontFamily = QStringLiteral("Cantarell");
    theme.monoFamily = QStringLiteral("Hack");
    theme.text = Qt::white;
    theme.link = Qt::cyan;
    theme.codeText = QColor(0x4B, 0x3F, 0xB5);
    theme.codeBackground = QColor(0xA8, 0x7A, 0x08);
    theme.quoteBar = QColor(0x0B, 0x8A, 0x4E);
    const QString css = theme.styleSheet();
    EXPECT_TRUE(css.contains(QStringLiteral("html, body { background: transparent; }")));
    EXPECT_TRUE(css.contains(QStringLiteral("font-family: \"Cantarell\", sans-serif; font-size: 12px;")));
    // Code background and quote background are drawn at half alpha, so (168, 122, 8) becomes
    // rgba(168, 122, 8, 0.5). Full colours carry alpha 1.
    EXPECT_TRUE(css.contains(QStringLiteral("code { font-family: \"Hack\", monospace; font-size: 0.85em; "
                                            "color: rgba(75, 63, 181, 1); background: rgba(168, 122, 8, 0.5);")));
    EXPECT_TRUE(css.contains(QStringLiteral("border-left: 4px solid rgba(11, 138, 78, 1); background: rgba(11, 138, 78, 0.5); "
                                            "font-variant-caps: small-caps; font-weight: 600;")));
}

TEST_F(PreviewsTest, HtmlPaneRunsNoScriptOfTheTemplate)
{
    ChangelogPtr changelog = makeDocument(1);
    TemplatePtr templ = addTemplate(*changelog, QStringLiteral("HTML"), QStringLiteral("H"),
                                    QStringLiteral("<html><head><title>{{appName}}</title></head><body>"
                                                   "<script>document.title = 'script ran';</script>"
                                                   "<h1>{{changelogTitle}}</h1></body></html>"));
    BrowserView pane(changelog, templ);
    // A real size gives the page room to lay out once it loads.
    pane.resize(400, 300);
    QSignalSpy updated(&pane, &PreviewPane::previewUpdated);
    ASSERT_NE(qobject_cast<WebView *>(pane.webView()), nullptr); // loaded on first use
    // The spy is attached before the fill, so it also sees the load of the regenerated page.
    QSignalSpy loaded(qobject_cast<WebView *>(pane.webView())->page(), &QWebEnginePage::loadFinished);
    pane.show();
    emit changelog->contentChanged();
    ASSERT_TRUE(updated.wait(4000));
    EXPECT_TRUE(pane.previewText().contains(QStringLiteral("<title>MyApp</title>")));
    // Either a load ends within 20 s, or one had already ended before the wait began.
    ASSERT_TRUE(loaded.wait(20000) || !loaded.isEmpty());
    // Wait until the regenerated page (not the first one) has loaded.
    (void)QTest::qWaitFor([&] { return qobject_cast<WebView *>(pane.webView())->title() == QStringLiteral("MyApp"); }, 5000);
    // The extra 200 ms gives a page script time to change the title. The title must stay "MyApp"
    // from the template's <title>.
    QTest::qWait(200);
    EXPECT_EQ(qobject_cast<WebView *>(pane.webView())->title(), QStringLiteral("MyApp"));
}

TEST_F(PreviewsTest, RichTextPaneShowsTheFilledStyledText)
{
    ChangelogPtr changelog = makeDocument(1);
    TextAttributes bold;
    bold.bold = true;
    // The plain content is empty; only the bold attributed text carries the template, so the pane
    // must fill from the attributed text.
    auto templ = Template::create(Template::kRichText, QStringLiteral("rtfd"), QStringLiteral("R"), QString(),
                                  AttributedString(QStringLiteral("Product {{appName}}"), bold));
    TemplateMap templates = changelog->templates();
    templates.insert(templ->idText(), templ);
    changelog->setTemplates(templates);

    PreviewRtfView pane(changelog, templ);
    QSignalSpy updated(&pane, &PreviewPane::previewUpdated);
    pane.show();
    emit changelog->contentChanged();
    ASSERT_TRUE(updated.wait(3000));
    EXPECT_EQ(pane.previewPlainText(), QStringLiteral("Product MyApp"));
    EXPECT_TRUE(pane.textView()->isReadOnly());
    QTextCursor cursor(pane.textView()->document());
    // "Product " takes positions 0 to 7, so position 10 lies inside "MyApp". Bold there shows the
    // filled text kept the template's style.
    cursor.setPosition(10);
    EXPECT_EQ(cursor.charFormat().fontWeight(), QFont::Bold);

    // A click shows the scroll bars, a second one hides them.
    EXPECT_FALSE(pane.showsIndicators());
    QTest::mouseClick(pane.textView()->viewport(), Qt::LeftButton);
    EXPECT_TRUE(pane.showsIndicators());
    QTest::mouseClick(pane.textView()->viewport(), Qt::LeftButton);
    EXPECT_FALSE(pane.showsIndicators());
}

// Colours meant for white paper stay legible on a dark window; the white
// paper setting shows them as they are.
TEST_F(PreviewsTest, RichTextPaneKeepsDarkTextLegibleOnADarkWindow)
{
    ChangelogPtr changelog = makeDocument(0);
    TextAttributes navy;
    // A dark navy meant for white paper, nearly unreadable on the dark window below.
    navy.foregroundColor = QColor(0x22, 0x30, 0x5F);
    auto templ = Template::create(Template::kRichText, QStringLiteral("rtfd"), QStringLiteral("R"), QString(),
                                  AttributedString(QStringLiteral("{{appName}}"), navy));
    // The stored preview is shown at construction, so no fill or wait is needed.
    templ->setPreviewContentRTFD(AttributedString(QStringLiteral("Navy"), navy));
    auto shownColor = [](const PreviewRtfView &pane) {
        QTextCursor cursor(pane.textView()->document());
        // The cursor at position 1 reports the format of the first character.
        cursor.setPosition(1);
        return cursor.charFormat().foreground().color();
    };

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x28, 0x2A, 0x30));
    dark.setColor(QPalette::WindowText, Qt::white);
    QPalette light;
    light.setColor(QPalette::Window, QColor(0xF2, 0xF2, 0xF4));
    light.setColor(QPalette::WindowText, Qt::black);

    // With white paper off, the navy on a dark palette is shown lightened past 0.6 lightness. With
    // it on, the navy shows as stored. On the light palette it always shows as stored.
    for (const bool white : {false, true}) {
        UserDefaults::standard().setTemplateEditorAndPreviewBackgroundWhite(white);
        PreviewRtfView pane(changelog, templ);
        pane.setPalette(dark);
        const QColor onDark = shownColor(pane);
        if (white)
            EXPECT_EQ(onDark, QColor(0x22, 0x30, 0x5F));
        else
            EXPECT_GT(onDark.lightnessF(), 0.6) << onDark.name().toStdString();
        pane.setPalette(light);
        EXPECT_EQ(shownColor(pane), QColor(0x22, 0x30, 0x5F));
        // The stored preview is never touched.
        EXPECT_EQ(templ->previewContentRTFD().attributesAt(0).foregroundColor, QColor(0x22, 0x30, 0x5F));
    }
    // Resets the setting so later tests start with white paper off.
    UserDefaults::standard().setTemplateEditorAndPreviewBackgroundWhite(false);
}

// The panes built from Qt's own widgets (text, rich text, the JSON notice, the
// language menu) repaint in the new appearance as soon as it changes, and the
// Markdown page takes the new text colour.
TEST_F(PreviewsTest, PanesFollowAnAppearanceChangeAtOnce)
{
    // The destructor puts back the dark theme even when a failed assertion leaves the test early.
    struct ThemeGuard {
        ~ThemeGuard() { Appearance::instance().chooseTheme(Appearance::Theme::Dark); }
    } guard;
    // The strongest contrast any pixel of the widget has against `background`:
    // readable text reaches 4.5:1 with the pixels at the heart of its strokes.
    auto inkContrast = [](QWidget *widget, const QColor &background) {
        const QImage image = widget->grab().toImage();
        // The search starts at 1.0, the contrast of a colour with itself, so a grab showing only
        // background yields 1.
        double best = 1.0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                best = std::max(best, ReleaseStyle::contrast(image.pixelColor(x, y), background));
        return best;
    };

    ChangelogPtr changelog = makeDocument(1);
    TemplatePtr custom = addTemplate(*changelog, QStringLiteral("Custom"), QStringLiteral("C"), QStringLiteral("Custom"));
    custom->setPreviewContent(QStringLiteral("Plain preview text\nof several lines"));
    TemplatePtr rich = addTemplate(*changelog, Template::kRichText, QStringLiteral("R"), QStringLiteral("Rich"));
    rich->setPreviewContentRTFD(AttributedString(QStringLiteral("Rich preview text")));

    // Each pass switches to the other theme: dark to light first, then light to dark.
    for (const Appearance::Theme from : {Appearance::Theme::Dark, Appearance::Theme::Light}) {
        Appearance::instance().chooseTheme(from);
        const Appearance::Theme to = from == Appearance::Theme::Dark ? Appearance::Theme::Light : Appearance::Theme::Dark;
        const QPalette after = to == Appearance::Theme::Dark ? Appearance::darkPalette() : Appearance::lightPalette();

        struct Pane {
            const char *name;
            QWidget *widget;
        };
        PreviewCustomView customPane(changelog, custom);
        PreviewRtfView richPane(changelog, rich);
        PreviewJSONView jsonPane(changelog);
        PreviewLanguageChooser chooser(changelog);
        const QList<Pane> panes = {{"custom", &customPane}, {"rich text", &richPane}, {"JSON", &jsonPane},
                                   {"language menu", &chooser}};
        for (const Pane &pane : panes) {
            pane.widget->resize(300, 120);
            pane.widget->show();
        }
        // The Markdown pane is not grabbed; it is checked through the colour written into its
        // page.
        PreviewMarkdownView markdownPane(changelog, addTemplate(*changelog, QStringLiteral("Markdown"), QStringLiteral("M"),
                                                                QStringLiteral("text")));
        // Processing events lets every pane paint in the starting theme, so the checks after the
        // switch see a repaint.
        QApplication::processEvents();

        // The checks run straight after chooseTheme with no wait, which is what "at once" means
        // here.
        Appearance::instance().chooseTheme(to);
        for (const Pane &pane : panes) {
            const QColor background = pane.widget->palette().color(QPalette::Window);
            EXPECT_EQ(background, after.color(QPalette::Window)) << pane.name;
            EXPECT_GE(inkContrast(pane.widget, background), 4.5) << pane.name << " after switching to " << int(to);
        }
        const QColor text = after.color(QPalette::WindowText);
        // The page must carry the new window text colour at full alpha.
        EXPECT_TRUE(markdownPane.pageHtml().contains(
            QStringLiteral("color: rgba(%1, %2, %3, 1)").arg(text.red()).arg(text.green()).arg(text.blue())));
    }
}

} // namespace
} // namespace tq
