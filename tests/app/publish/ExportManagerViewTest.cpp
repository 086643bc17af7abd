/*
 * Tests the publishing panel ExportManagerView, together with its TargetListRowView rows, its
 * ReleaseLimitStepper and the PublishSession behind it, against a real Changelog and Publisher.
 * The fixture stands in for the file dialog with Chooser, which gives preset answers and counts
 * how often it was asked, and for notifications with Sender, which counts them. Templates and
 * targets go into the changelog's config before makePanel builds a panel, which reads them at
 * construction; later changes reach an existing panel only when the test emits
 * Changelog::contentChanged. Publishing, removal and the clearing of row messages happen later on
 * the event loop, so many checks wait about 700 ms first.
 */
#include "publish/ExportManagerView.h"
#include "publish/ReleaseLimitStepper.h"
#include "publish/TargetListRowView.h"
#include "style/Appearance.h"
#include "style/FocusRing.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/PublishTarget.h"
#include "model/Release.h"
#include "model/Template.h"
#include "publish/BookmarkStore.h"
#include "publish/FileChooser.h"
#include "publish/NotificationSender.h"
#include "publish/Publisher.h"
#include "publish/PublishSession.h"

#include <QAbstractButton>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <memory>

using namespace tq;

namespace {

// Stands in for the file dialogs. A nullopt answer acts as a cancelled dialog.
class Chooser : public FileChooser
{
public:
    std::optional<QUrl> folder;
    std::optional<QUrl> saveFile;
    // Counts calls to either method, so a test can prove that no dialog was opened.
    int asked = 0;
    // Runs while the "dialog" is open, as the user would meanwhile.
    std::function<void()> whileOpen;
    std::optional<QUrl> chooseFolder(const ChooserRequest &) override
    {
        ++asked;
        if (whileOpen)
            whileOpen();
        return folder;
    }
    std::optional<QUrl> chooseSaveFile(const ChooserRequest &) override
    {
        ++asked;
        if (whileOpen)
            whileOpen();
        return saveFile;
    }
};

// Records how many notifications were sent and the last title; the other arguments are ignored.
class Sender : public NotificationSender
{
public:
    int count = 0;
    QString title;
    void sendNotification(const QString &t, const std::optional<QString> &, const QString &, double) override
    {
        ++count;
        title = t;
    }
};

// Text is "filled" by returning its UTF-8 bytes unchanged, and rich text comes back unchanged.
// Staging an RTFD package always fails with "no packages here", so the error path of rich text
// targets can be checked.
PublishingBackend simpleBackend()
{
    PublishingBackend backend;
    backend.fillText = [](const QString &text, const QString &, const Changelog &, int, const QString &) {
        return FilledText{{text.toUtf8()}, std::nullopt};
    };
    backend.fillRichText = [](const AttributedString &text, const QString &, const Changelog &, int) { return text; };
    backend.stageRtfdPackage = [](const AttributedString &, const QString &, QString *error) {
        *error = QStringLiteral("no packages here");
        return StagedFile();
    };
    return backend;
}

class ExportManagerViewTest : public ::testing::Test
{
protected:
    // Members are built in declaration order: settings is declared before store, so its folder
    // exists when the store's file path is formed, and store is declared before publisher, which
    // is given it.
    ExportManagerViewTest()
        : store(QDir(settings.path()).filePath(QStringLiteral("Bookmarks.conf"))), publisher(store, simpleBackend()),
          changelog(Changelog::create())
    {
        changelog->config()->setChangelogTitle(QStringLiteral("My Product"));
        // The delay is static and shared by all tests, so every fixture sets it back to 5 s; one
        // test lowers it to 1 s.
        PublishSession::targetMessageClearDelay = 5.0;
    }

    TemplatePtr addTemplate(const QString &type, const QString &title, const QString &content = QStringLiteral("text"),
                            const QString &fileType = QStringLiteral("md"))
    {
        TemplatePtr templ = Template::create(type, fileType, title, content, AttributedString());
        TemplateMap templates = changelog->templates();
        templates.insert(templ->idText(), templ);
        changelog->setTemplates(templates);
        return templ;
    }

    // A null templ gives a target with neither template nor type, which is how rows with fallback
    // texts are produced. The destination is always a file inside dir.
    PublishTargetPtr addTarget(const TemplatePtr &templ, const QString &file, bool publish = true)
    {
        auto target = std::make_shared<PublishTarget>();
        if (templ) {
            target->setTemplateID(templ->id());
            target->setType(templ->type());
        }
        target->setPublish(publish);
        target->setDestinationURL(QUrl::fromLocalFile(QDir(dir.path()).filePath(file)));
        QList<PublishTargetPtr> targets = changelog->config()->targets();
        targets.append(target);
        changelog->config()->setTargets(targets);
        return target;
    }

    std::unique_ptr<ExportManagerView> makePanel()
    {
        PublisherServices services;
        services.changelog = changelog;
        services.publisher = &publisher;
        services.chooser = &chooser;
        services.notifications = &sender;
        services.toolBar = window.addToolBar(QStringLiteral("tools"));
        services.switchPanel = [this](Panel panel) { switchedTo.append(panel); };
        auto panel = std::make_unique<ExportManagerView>(services);
        // Events posted while the panel was being built are handled before the test inspects it.
        QCoreApplication::processEvents();
        return panel;
    }

    // dir takes the published files; settings holds the bookmark store's file.
    QTemporaryDir dir;
    QTemporaryDir settings;
    BookmarkStore store;
    Publisher publisher;
    std::shared_ptr<Changelog> changelog;
    Chooser chooser;
    Sender sender;
    QMainWindow window;
    QList<Panel> switchedTo;
};

} // namespace

TEST_F(ExportManagerViewTest, ReleaseLimitStepperWritesTheDocument)
{
    // 99999 is shown as "All", the top of the stepper's range.
    changelog->config()->setPublishMaxNumberReleases(99999);
    auto panel = makePanel();
    ReleaseLimitStepper *stepper = panel->stepper();
    EXPECT_EQ(stepper->text(), QStringLiteral("All"));
    QSignalSpy edited(changelog.get(), &Changelog::contentChanged);

    // Stepping past the top changes nothing and emits no contentChanged.
    stepper->stepBy(1); // already at the top
    EXPECT_EQ(changelog->config()->publishMaxNumberReleases(), 99999);
    EXPECT_EQ(edited.count(), 0);
    stepper->stepBy(-1);
    // From "All" one step down gives 1000, and the next step below it gives 900, so steps in this
    // range are 100.
    EXPECT_EQ(changelog->config()->publishMaxNumberReleases(), 1000);
    EXPECT_EQ(stepper->text(), QStringLiteral("1000"));
    EXPECT_EQ(edited.count(), 1);

    // The arrows and the keyboard step it too.
    stepper->show();
    QTest::keyClick(stepper, Qt::Key_Down);
    EXPECT_EQ(changelog->config()->publishMaxNumberReleases(), 900);
    QStyleOptionSpinBox option;
    option.initFrom(stepper);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    // The up arrow's rectangle is computed by the current style, so the click lands on the arrow
    // whatever style is in use.
    const QRect up = stepper->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, stepper);
    QTest::mouseClick(stepper, Qt::LeftButton, {}, up.center());
    EXPECT_EQ(changelog->config()->publishMaxNumberReleases(), 1000);
    EXPECT_EQ(stepper->text(), QStringLiteral("1000"));

    changelog->config()->setPublishMaxNumberReleases(0);
    panel = makePanel();
    EXPECT_EQ(panel->stepper()->text(), QStringLiteral("0"));
    // 0 is the bottom, so stepping down keeps it at 0, while one step up from it gives 2.
    panel->stepper()->stepBy(-1);
    EXPECT_EQ(changelog->config()->publishMaxNumberReleases(), 0);
    panel->stepper()->stepBy(1);
    EXPECT_EQ(changelog->config()->publishMaxNumberReleases(), 2);
}

TEST_F(ExportManagerViewTest, AllCheckboxSwitchesEveryTarget)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Notes"));
    addTarget(templ, QStringLiteral("a.md"), true);
    addTarget(templ, QStringLiteral("b.md"), false);
    auto panel = makePanel();
    // The checkbox starts unchecked even though one of the targets publishes.
    EXPECT_FALSE(panel->allCheckBox()->isChecked()) << "starts unchecked whatever the rows say";
    QSignalSpy edited(changelog.get(), &Changelog::contentChanged);

    panel->allCheckBox()->click();
    for (const PublishTargetPtr &target : changelog->config()->targets())
        EXPECT_TRUE(target->publish());
    panel->allCheckBox()->click();
    for (const PublishTargetPtr &target : changelog->config()->targets())
        EXPECT_FALSE(target->publish());
    // Each click is one edit, whatever the number of targets it changes.
    EXPECT_EQ(edited.count(), 2);
    // The rows pick up the new state only once events are processed.
    QCoreApplication::processEvents();
    for (TargetListRowView *row : panel->rows())
        EXPECT_FALSE(row->findChild<QCheckBox *>()->isChecked());
}

TEST_F(ExportManagerViewTest, RunShowsItsLinesAndBlocksASecondRun)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Notes"));
    addTarget(templ, QStringLiteral("off.md"), false);
    addTarget(templ, QStringLiteral("on.md"), true);
    // The destination folder is recorded in the bookmark store before publishing.
    ASSERT_TRUE(store.save(dir.path()));
    auto panel = makePanel();
    auto *messages = panel->findChild<QPlainTextEdit *>(QStringLiteral("publisherMessages"));
    ASSERT_TRUE(messages);

    panel->publishButton()->click();
    EXPECT_FALSE(panel->publishButton()->isEnabled());
    EXPECT_TRUE(panel->session()->isPublishing());
    // Only one runFinished is counted below, which shows this second start did not begin a run.
    panel->startRun(); // refused while the first one goes
    QSignalSpy finished(panel->session(), &PublishSession::runFinished);
    ASSERT_TRUE(finished.wait(3000));
    // Waits past the run's end for the later messages and the notification.
    QTest::qWait(700);
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(panel->publishButton()->isEnabled());
    // The session's text starts each entry with a newline and a space; tabs separate the kind from
    // the result.
    const QString written = QStringLiteral("\n 🗞️ Published Markdown        \t\t✅ Written file to 💾 ")
                            + QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("on.md"))).toString();
    EXPECT_EQ(panel->messages(), written + QStringLiteral("\nTarget Markdown is not selected."));
    EXPECT_EQ(sender.count, 1);
    EXPECT_EQ(sender.title, QStringLiteral("Ready with publishing."));
    // Shown as a log: one entry a line, no empty line, no indentation.
    const QString shownLine = written.mid(2) + QStringLiteral("\nTarget Markdown is not selected.");
    EXPECT_EQ(messages->toPlainText(), shownLine);

    // The menu's run reports into the panel that shows.
    panel->session()->runNow(&sender);
    // A run started from the session adds its lines to those already shown rather than replacing
    // them.
    EXPECT_EQ(messages->toPlainText(), shownLine + QLatin1Char('\n') + shownLine);
    // Monospaced, so that the tabs after the kinds line the columns up.
    const QFontMetrics metrics(messages->font());
    // Narrow and wide letters take the same width only in a fixed-width font.
    EXPECT_EQ(metrics.horizontalAdvance(QStringLiteral("iiii")), metrics.horizontalAdvance(QStringLiteral("MMMM")));

    // A panel made anew starts empty.
    panel = makePanel();
    // Messages are not carried over into a new panel.
    EXPECT_TRUE(panel->messages().isEmpty());
}

// A line longer than the message box, one without blanks among them, is
// read to its end: it wraps (or the box scrolls sideways); the box keeps its
// height and shows the newest line.
TEST_F(ExportManagerViewTest, LongMessageLinesCanBeReadToTheirEnd)
{
    auto owned = makePanel();
    ExportManagerView *panel = owned.get();
    // The window takes ownership of the panel; the raw pointer stays usable until the panel is
    // deleted at the end.
    window.setCentralWidget(owned.release());
    window.resize(1280, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *messages = panel->findChild<QPlainTextEdit *>(QStringLiteral("publisherMessages"));
    ASSERT_TRUE(messages);

    // 160 letters with no blank between them leave no place for a word break.
    const QString unbroken = QStringLiteral("file:///home/someone/Documents/") + QString(160, QLatin1Char('x'))
                             + QStringLiteral("/CHANGELOG.md");
    const QString failure = QStringLiteral("\n 🗞️ Published Markdown        \t\t🛑 The template could not be filled: "
                                           "Line 12: Unclosed section \"broken-section\" in the template that the "
                                           "release notes of every product in the catalogue are written with");
    panel->session()->setMessages(failure + QStringLiteral("\n ") + unbroken + QStringLiteral("\nTarget HTML is not selected."));
    QCoreApplication::processEvents();

    const int viewport = messages->viewport()->width();
    QAbstractTextDocumentLayout *layout = messages->document()->documentLayout();
    qreal widest = 0;
    for (QTextBlock block = messages->document()->begin(); block.isValid(); block = block.next()) {
        // Asking for the bounding rect lays the block out, so its layout has lines to measure.
        layout->blockBoundingRect(block); // lays the block out
        for (int i = 0; i < block.layout()->lineCount(); ++i)
            widest = std::max(widest, block.layout()->lineAt(i).naturalTextWidth());
    }
    QScrollBar *sideways = messages->horizontalScrollBar();
    // Sideways scrolling counts only if the bar is visible and its range plus the viewport reaches
    // the widest line.
    const bool scrolls = sideways->isVisible() && sideways->maximum() + viewport >= widest;
    EXPECT_TRUE(widest <= viewport || scrolls) << widest << " wide in " << viewport;
    EXPECT_TRUE(messages->toPlainText().contains(unbroken));
    // A box taller than 120 pixels would show that the long text made it grow.
    EXPECT_LE(messages->height(), 120);
    // The box is scrolled to its bottom, where the newest line is.
    EXPECT_EQ(messages->verticalScrollBar()->value(), messages->verticalScrollBar()->maximum());
    delete window.takeCentralWidget();
}

TEST_F(ExportManagerViewTest, TemplateMenuOffersEveryTemplateByTitleAndAddsTargets)
{
    addTemplate(Template::kHTML, QStringLiteral("beta"));
    const TemplatePtr trashed = addTemplate(Template::kMarkdown, QStringLiteral("Alpha"));
    trashed->setTrash(true);
    const TemplatePtr rich = addTemplate(Template::kRichText, QStringLiteral("Zeta"), QString(), QString());
    rich->setContentRTFD(AttributedString(QStringLiteral("styled")));
    auto panel = makePanel();
    ASSERT_EQ(panel->templateMenuButton()->objectName(), QStringLiteral("new-target-chooser"));

    QStringList titles;
    for (const TemplatePtr &templ : panel->menuTemplates())
        titles.append(templ->title());
    // The trashed template is still offered. The order puts capitals before lower case, as a plain
    // character comparison does.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta"), QStringLiteral("beta")}));

    // chooser.saveFile is still nullopt here, so this is handled as a cancelled dialog.
    panel->addDestination(rich); // cancelled
    EXPECT_TRUE(panel->rows().isEmpty());
    chooser.saveFile = QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("my_product.rtfd")));
    panel->addDestination(rich);
    QCoreApplication::processEvents();
    ASSERT_EQ(panel->rows().size(), 1);
    EXPECT_EQ(panel->rows().first()->target()->type(), Template::kRichText);
    // Staging fails with the backend's error, which is reported in the messages, but the row is
    // still added.
    EXPECT_TRUE(panel->messages().contains(QStringLiteral(", Error: no packages here")));
    // Nothing was written, yet the choice is kept for the next publish.
    EXPECT_FALSE(panel->messages().contains(QStringLiteral("Creating  bookmark  failed")));
    EXPECT_TRUE(store.entry(QDir(dir.path()).filePath(QStringLiteral("my_product.rtfd"))));
}

TEST_F(ExportManagerViewTest, TemplateTitlesShowTheirAmpersandsInMenus)
{
    // "R&D" as a menu text would show "RD" with D as a hidden mnemonic.
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("R&D notes"));
    addTarget(templ, QStringLiteral("rd.md"));
    auto panel = makePanel();
    ASSERT_EQ(panel->rows().size(), 1);
    const auto texts = [](QMenu *menu) {
        // Emitting aboutToShow gives a menu that fills itself on showing the chance to do so
        // before its actions are read.
        emit menu->aboutToShow();
        QStringList shown;
        for (QAction *action : menu->actions())
            shown.append(action->text());
        emit menu->aboutToHide();
        return shown;
    };
    EXPECT_EQ(texts(panel->templateMenuButton()->menu()), QStringList{QStringLiteral("R&&D notes")});

    QToolButton *rowTemplates = nullptr;
    for (QToolButton *button : panel->rows().first()->findChildren<QToolButton *>()) {
        if (button->toolTip() == QStringLiteral("Choose a new template for the destination."))
            rowTemplates = button;
    }
    ASSERT_NE(rowTemplates, nullptr);
    // On buttons and in menus the ampersand is doubled, so it shows as one character.
    EXPECT_EQ(rowTemplates->text(), QStringLiteral("R&&D notes"));
    // The accessible name keeps a single ampersand, the text a screen reader should speak.
    EXPECT_EQ(rowTemplates->accessibleName(), QStringLiteral("R&D notes"));
    EXPECT_EQ(texts(rowTemplates->menu()), QStringList{QStringLiteral("R&&D notes")});
}

TEST_F(ExportManagerViewTest, RowShowsTheTarget)
{
    changelog->config()->languages().value(QStringLiteral("de"))->setTranslate(true);
    changelog->config()->languages().value(QStringLiteral("fr"))->setTranslate(true);
    const TemplatePtr templ = addTemplate(Template::kHTML, QStringLiteral("Web page"), QStringLiteral("x"), QStringLiteral("html"));
    const PublishTargetPtr withTemplate = addTarget(templ, QStringLiteral("page.html"));
    withTemplate->setFileName(QStringLiteral("page"));
    const PublishTargetPtr orphan = addTarget(nullptr, QStringLiteral("x"));
    orphan->setType(QStringLiteral("JSON"));
    orphan->setDestinationURL(std::nullopt);
    const PublishTargetPtr restored = addTarget(nullptr, QStringLiteral("y"));
    restored->setDestinationURL(QUrl(QStringLiteral("UNDEFINED")));
    restored->setLanguage(QStringLiteral("qaa"));
    auto panel = makePanel();
    ASSERT_EQ(panel->rows().size(), 3);

    TargetListRowView *row = panel->rows().at(0);
    EXPECT_EQ(row->fileNameText(), QStringLiteral("page.html"));
    EXPECT_EQ(row->templateMenuText(), QStringLiteral("Web page"));
    EXPECT_EQ(row->destinationText(), QDir(dir.path()).filePath(QStringLiteral("page.html")));
    // Languages in use and the default one, by English name.
    EXPECT_EQ(row->languageCodes(), (QStringList{QStringLiteral("en"), QStringLiteral("fr"), QStringLiteral("de")}));

    TargetListRowView *orphanRow = panel->rows().at(1);
    // A target with no template and no destination shows fallback texts in every field.
    EXPECT_EQ(orphanRow->fileNameText(), QStringLiteral("changelog.md"));
    EXPECT_EQ(orphanRow->templateMenuText(), QStringLiteral("Template Title"));
    EXPECT_EQ(orphanRow->destinationText(), QStringLiteral("NO URL"));
    EXPECT_EQ(TargetListRowView::symbolForKind(QStringLiteral("JSON")), QStringLiteral("doc.text.fill"));
    EXPECT_EQ(TargetListRowView::colorForKind(QStringLiteral("JSON")), QStringLiteral("Charocal"));
    EXPECT_EQ(TargetListRowView::colorForKind(Template::kPlain), QStringLiteral("OV_Silver"));

    // A destination URL that is not a file path is shown as its text.
    EXPECT_EQ(panel->rows().at(2)->destinationText(), QStringLiteral("UNDEFINED"));
    EXPECT_EQ(TargetListRowView::displayName(QStringLiteral("qaa")), QStringLiteral("Script not found"));
}

TEST_F(ExportManagerViewTest, RowPublishesAndClearsItsMessageAfterItsLatestAction)
{
    // Messages clear 1 s after a row's latest action.
    PublishSession::targetMessageClearDelay = 1.0;
    const ReleasePtr head = Release::create();
    changelog->addRelease(head);
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Notes"));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("notes.md"));
    ASSERT_TRUE(store.save(dir.path()));
    auto panel = makePanel();
    TargetListRowView *row = panel->rows().first();

    row->publishTarget();
    EXPECT_TRUE(row->isPublishing());
    // The message appears at once, before the publish has finished.
    EXPECT_EQ(row->messages(), QStringLiteral("🗞️ Publishing"));
    QTest::qWait(700);
    EXPECT_FALSE(row->isPublishing());
    EXPECT_TRUE(row->messages().contains(QStringLiteral("✅ Written file to 💾 ")));
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("notes.md"))));
    // Publishing the target marks the head release as published.
    EXPECT_FALSE(head->unpublished());
    EXPECT_EQ(sender.count, 0) << "a single row posts no notification";

    // A second action 0.6 s later: the first action's clear does not cut it short.
    row->publishTarget();
    QTest::qWait(700);
    // About 1.4 s after the first action, and past its 1 s clear, the message still shows, because
    // the clear counts from the second action.
    EXPECT_FALSE(row->messages().isEmpty());
    QTest::qWait(500);
    // About 1.2 s after the second action, its own clear has run.
    EXPECT_TRUE(row->messages().isEmpty());
}

TEST_F(ExportManagerViewTest, RowSwitchLanguageAndRemoval)
{
    const ReleasePtr head = Release::create();
    changelog->addRelease(head);
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Notes"));
    addTarget(templ, QStringLiteral("a.md"));
    const PublishTargetPtr second = addTarget(templ, QStringLiteral("b.md"));
    auto panel = makePanel();
    TargetListRowView *row = panel->rows().at(1);
    QSignalSpy edited(changelog.get(), &Changelog::contentChanged);

    row->findChild<QCheckBox *>()->click();
    EXPECT_FALSE(second->publish());
    row->chooseLanguage(QStringLiteral("de"));
    EXPECT_EQ(second->language(), QStringLiteral("de"));
    // The switch and the language change are one contentChanged each.
    EXPECT_EQ(edited.count(), 2);

    row->removeTarget();
    EXPECT_EQ(row->messages(), QStringLiteral("Deleting"));
    // Removal is delayed: the row shows "Deleting" while the target is still in the config.
    EXPECT_EQ(changelog->config()->targets().size(), 2);
    QTest::qWait(700);
    ASSERT_EQ(changelog->config()->targets().size(), 1);
    EXPECT_NE(changelog->config()->targets().first(), second);
    EXPECT_EQ(panel->rows().size(), 1);
    // The release stays unpublished, because removing a target publishes nothing.
    EXPECT_TRUE(head->unpublished());
}

TEST_F(ExportManagerViewTest, ToolBarSwitchesPanels)
{
    auto panel = makePanel();
    QToolBar *toolBar = window.findChild<QToolBar *>();
    ASSERT_TRUE(toolBar);
    QStringList labels;
    QList<QAction *> buttons;
    for (QAction *action : toolBar->actions()) {
        // Only actions with text that are neither separators nor widget actions are kept, so
        // embedded controls are left out.
        if (!action->text().isEmpty() && !action->isSeparator() && !qobject_cast<QWidgetAction *>(action)) {
            labels.append(action->text());
            buttons.append(action);
        }
    }
    ASSERT_EQ(labels, (QStringList{QStringLiteral("Publish"), QStringLiteral("Changes"), QStringLiteral("Publish"),
                                   QStringLiteral("Templates"), QStringLiteral("Configuration")}));
    // The panel switch for Publish, the panel that is showing, is disabled.
    EXPECT_FALSE(buttons[2]->isEnabled());
    buttons[1]->trigger();
    buttons[3]->trigger();
    buttons[4]->trigger();
    EXPECT_EQ(switchedTo, (QList<Panel>{Panel::Changes, Panel::Templates, Panel::Config}));

    buttons[0]->trigger();
    EXPECT_TRUE(panel->session()->isPublishing());
    // The run button disables itself while its run goes on.
    EXPECT_FALSE(buttons[0]->isEnabled());

    // The panel in a window, for looking at it (TQ_PUBLISH_SCREENSHOT=file.png).
    const QString shot = qEnvironmentVariable("TQ_PUBLISH_SCREENSHOT");
    // A screenshot is taken only when TQ_PUBLISH_SCREENSHOT names a file; it shows one target of
    // each kind.
    if (!shot.isEmpty()) {
        const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Release Notes"));
        const TemplatePtr html = addTemplate(Template::kHTML, QStringLiteral("Web page"), QStringLiteral("x"), QStringLiteral("html"));
        addTarget(templ, QStringLiteral("notes.md"));
        addTarget(html, QStringLiteral("index.html"), false);
        addTarget(nullptr, QStringLiteral("x.json"))->setType(QStringLiteral("JSON"));
        for (const QString &kind : {Template::kText, Template::kPlain, Template::kCustom, Template::kRichText})
            addTarget(addTemplate(kind, kind + QStringLiteral(" template")), QStringLiteral("out.") + kind.left(3).toLower());
        // Emitted by hand so the existing panel rebuilds its rows for the targets added after it
        // was made.
        emit changelog->contentChanged();
        const QString theme = qEnvironmentVariable("TQ_PUBLISH_THEME");
        if (!theme.isEmpty())
            Appearance::instance().chooseTheme(Appearance::themeFromText(theme));
        window.setCentralWidget(panel.release());
        window.resize(1200, 700);
        window.show();
        QTest::qWait(1500);
        window.grab().save(shot);
        if (qEnvironmentVariableIsSet("TQ_PUBLISH_LINGER"))
            QTest::qWait(qEnvironmentVariableIntValue("TQ_PUBLISH_LINGER"));
    }
}

TEST_F(ExportManagerViewTest, PressedActionsAreCarriedOutWhenThePanelGoes)
{
    const ReleasePtr head = Release::create();
    changelog->addRelease(head);
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Notes"));
    const PublishTargetPtr published = addTarget(templ, QStringLiteral("notes.md"));
    const PublishTargetPtr removed = addTarget(templ, QStringLiteral("gone.md"));
    ASSERT_TRUE(store.save(dir.path()));
    auto panel = makePanel();
    panel->rows().at(0)->publishTarget();
    panel->rows().at(1)->removeTarget();
    // Destroying the panel does not cancel the publish and the removal it has already started.
    panel.reset(); // the user leaves the panel at once

    QTest::qWait(700);
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath(QStringLiteral("notes.md"))));
    EXPECT_FALSE(head->unpublished());
    // Only the published target remains in the config.
    EXPECT_EQ(changelog->config()->targets(), QList<PublishTargetPtr>{published});
    // Coming back within the message's time shows what happened.
    panel = makePanel();
    // The new panel is made within the 5 s message delay, so it still shows the row's message.
    EXPECT_TRUE(panel->rows().first()->messages().contains(QStringLiteral("✅ Written file to 💾 ")));
}

TEST_F(ExportManagerViewTest, ARowBeingRemovedTakesNoFurtherAction)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Notes"));
    const TemplatePtr other = addTemplate(Template::kHTML, QStringLiteral("Page"));
    const PublishTargetPtr target = addTarget(templ, QStringLiteral("a.md"));
    auto panel = makePanel();
    QPointer<TargetListRowView> row = panel->rows().first();
    row->removeTarget();
    QCoreApplication::processEvents();

    // The removal has not happened yet; the row is only marked as being removed.
    ASSERT_TRUE(row->isRemoving());
    for (QWidget *control : row->findChildren<QWidget *>()) {
        if (qobject_cast<QAbstractButton *>(control)) {
            EXPECT_FALSE(control->isEnabled()) << control->toolTip().toStdString();
        }
    }
    // Even when reached directly, nothing is asked and nothing changes.
    chooser.folder = QUrl::fromLocalFile(dir.path());
    row->chooseTemplate(other);
    row->chooseDestination();
    row->setPublishSwitch(false);
    row->chooseLanguage(QStringLiteral("de"));
    row->publishTarget();
    EXPECT_EQ(chooser.asked, 0);
    EXPECT_EQ(target->templateID(), templ->id());
    EXPECT_TRUE(target->publish());
    EXPECT_EQ(target->language(), QStringLiteral("en"));
    EXPECT_EQ(row->messages(), QStringLiteral("Deleting"));

    QTest::qWait(700);
    EXPECT_TRUE(changelog->config()->targets().isEmpty());
    // The row deletes itself later through deleteLater, so the deferred deletions are delivered
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(row.isNull());
}

TEST_F(ExportManagerViewTest, ARowIsNotDeletedWhileItsDialogIsOpen)
{
    const TemplatePtr templ = addTemplate(Template::kMarkdown, QStringLiteral("Notes"));
    addTarget(templ, QStringLiteral("a.md"));
    auto panel = makePanel();
    QPointer<TargetListRowView> row = panel->rows().first();
    // Both of these row methods open a dialog through the chooser.
    const std::function<void(TargetListRowView *)> openers[] = {
        [](TargetListRowView *r) { r->chooseDestination(); },
        [&templ](TargetListRowView *r) { r->chooseTemplate(templ); },
    };
    for (const auto &open : openers) {
        row = panel->rows().first();
        const PublishTargetPtr target = row->target();
        bool aliveAfterTheLoop = false;
        // While the dialog runs its own event loop, the target is removed
        // (by a step that was already on its way) and the panel drops the row.
        chooser.whileOpen = [&]() {
            // The removal is scheduled, and the wait runs the event loop as a modal dialog would,
            // so the target goes while the row's method is still running.
            panel->session()->removeTargetLater(target);
            QTest::qWait(700);
            // The row must still exist at this point, because its own method is still running.
            aliveAfterTheLoop = !row.isNull();
        };
        open(row.data());
        EXPECT_TRUE(aliveAfterTheLoop);
        EXPECT_TRUE(changelog->config()->targets().isEmpty());
        QTest::qWait(50);
        // After the dialog returns, the row's deletion is only posted, so the deferred deletions
        // are delivered here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(row.isNull()) << "deleted once its dialog returned";
        chooser.whileOpen = nullptr;
        // The target is added back and the rows rebuilt, so the next opener starts from one row
        // again.
        addTarget(templ, QStringLiteral("a.md"));
        emit changelog->contentChanged();
        ASSERT_EQ(panel->rows().size(), 1);
    }
}

TEST_F(ExportManagerViewTest, AnEmptyPublisherSaysHowToAddADestination)
{
    auto panel = makePanel();
    panel->show();
    auto *hint = panel->findChild<QLabel *>(QStringLiteral("emptyHint"));
    ASSERT_TRUE(hint);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_TRUE(hint->text().contains(QStringLiteral("“+”")));
    addTarget(addTemplate(Template::kMarkdown, QStringLiteral("Notes")), QStringLiteral("a.md"));
    emit changelog->contentChanged();
    // The hint hides once a target exists and the panel has been told through contentChanged.
    EXPECT_FALSE(hint->isVisible());
}

TEST_F(ExportManagerViewTest, RowFileNameAgreesWithItsDestination)
{
    const TemplatePtr rich = addTemplate(Template::kRichText, QStringLiteral("Styled"), QString(), QStringLiteral("rtfd"));
    const PublishTargetPtr target = addTarget(rich, QStringLiteral("notes.rtf"));
    target->setFileName(QStringLiteral("notes"));
    auto panel = makePanel();
    TargetListRowView *row = panel->rows().first();
    // The file name "notes" takes its extension from the destination "notes.rtf", not from the
    // template's "rtfd".
    EXPECT_EQ(row->fileNameText(), QStringLiteral("notes.rtf"));
    EXPECT_TRUE(row->destinationText().endsWith(row->fileNameText()));
}

namespace {

// The colour of the most opaque pixel of an icon as a button shows it.
QColor inkOf(const QIcon &icon, QIcon::Mode mode = QIcon::Normal)
{
    // Rendered at 32×32 with a device pixel ratio of 1, in the given icon mode.
    const QImage image = icon.pixmap(QSize(32, 32), 1.0, mode).toImage();
    QColor best(Qt::transparent);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y).alpha() > best.alpha())
                best = image.pixelColor(x, y);
    // Full opacity is forced, so colours are compared by their colour alone; an icon with no
    // visible pixel gives black.
    best.setAlpha(255);
    return best;
}

} // namespace

TEST_F(ExportManagerViewTest, IconsFollowTheAppearanceAtOnce)
{
    addTarget(addTemplate(Template::kMarkdown, QStringLiteral("Notes")), QStringLiteral("a.md"));
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    auto panel = makePanel();
    window.setCentralWidget(panel.get());
    window.show();
    QToolBar *toolBar = window.findChild<QToolBar *>();
    // Collects the icons from the add-template button, the run button, the toolbar actions that
    // have one, and the first row's tool buttons, in a fixed order so that the two lists can be
    // compared index by index.
    auto icons = [&]() {
        QList<QIcon> result{panel->templateMenuButton()->icon(), panel->publishButton()->icon()};
        for (QAction *action : toolBar->actions())
            if (!action->icon().isNull())
                result.append(action->icon());
        for (QToolButton *button : panel->rows().first()->findChildren<QToolButton *>())
            result.append(button->icon());
        return result;
    };
    QList<QColor> dark;
    for (const QIcon &icon : icons())
        dark.append(inkOf(icon));

    Appearance::instance().chooseTheme(Appearance::Theme::Light);
    const QList<QIcon> now = icons();
    ASSERT_EQ(now.size(), dark.size());
    for (int i = 0; i < now.size(); ++i) {
        if (now[i].isNull())
            continue;
        const QColor light = inkOf(now[i]);
        // Each icon's lightness must change by more than 60 between the dark and the light theme.
        EXPECT_GT(std::abs(light.lightness() - dark[i].lightness()), 60) << i << " " << light.name().toStdString() << " was "
                                                                           << dark[i].name().toStdString();
    }
    // Appearance is a single shared instance, so the theme is put back to dark for the tests that
    // follow.
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    // Taken back out of the window, so that the window does not delete the panel, which the
    // unique_ptr still owns.
    window.takeCentralWidget();
}

TEST_F(ExportManagerViewTest, TabStopsAreTheControlsAndEachIsRinged)
{
    // The style that draws the ring is set before any window is made, as
    // the application does.
    Appearance::instance().chooseTheme(Appearance::Theme::Dark);
    addTarget(addTemplate(Template::kMarkdown, QStringLiteral("Notes")), QStringLiteral("a.md"));
    auto owned = makePanel();
    ExportManagerView *panel = owned.get();
    window.setCentralWidget(owned.release());
    window.resize(1200, 600);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto *rows = panel->findChild<TargetListRowView *>();
    ASSERT_NE(rows, nullptr);

    for (const Appearance::Theme theme : {Appearance::Theme::Dark, Appearance::Theme::Light}) {
        Appearance::instance().chooseTheme(theme);
        SCOPED_TRACE(theme == Appearance::Theme::Dark ? "dark" : "light");
        QWidget *start = panel->findChild<ReleaseLimitStepper *>();
        start->setFocus(Qt::TabFocusReason);
        QList<QWidget *> stops;
        // The loop ends when focus returns to a stop already seen, when nothing has focus, or
        // after 40 stops, so a focus chain that never closes cannot hang the test.
        for (QWidget *focus = QApplication::focusWidget(); focus && !stops.contains(focus) && stops.size() < 40;
             focus = QApplication::focusWidget()) {
            stops.append(focus);
            QCoreApplication::processEvents();
            // The ring goes around the focused control, on screen.
            const FocusRing *ring = nullptr;
            // The last ring found that is attached to a widget is the one checked.
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *candidate = qobject_cast<FocusRing *>(widget); candidate && candidate->widget())
                    ring = candidate;
            }
            ASSERT_NE(ring, nullptr) << focus->metaObject()->className();
            // FocusRing::target gives the widget the ring should surround for the focused control.
            EXPECT_EQ(ring->widget(), FocusRing::target(focus)) << focus->metaObject()->className();
            EXPECT_TRUE(QTest::qWaitFor([ring] { return ring->isVisible(); }, 2000)) << focus->metaObject()->className();
            QTest::keyClick(focus, Qt::Key_Tab);
        }
        // The read-only messages stay a stop for screen readers; the list
        // of destinations is not one of its own, its rows' controls are.
        auto *messages = panel->findChild<QPlainTextEdit *>(QStringLiteral("publisherMessages"));
        auto *add = panel->findChild<QToolButton *>(QStringLiteral("new-target-chooser"));
        EXPECT_TRUE(stops.contains(messages));
        EXPECT_FALSE(stops.contains(panel->findChild<QWidget *>(QStringLiteral("targetList"))));
        // indexOf gives -1 when the add button was never a stop, which makes afterAdd 0 and fails
        // the first assertion.
        const qsizetype afterAdd = stops.indexOf(add) + 1;
        ASSERT_GT(afterAdd, 0);
        ASSERT_LT(afterAdd, stops.size());
        // Tab from the add button goes straight into a control of the rows.
        EXPECT_TRUE(rows->isAncestorOf(stops.at(afterAdd))) << stops.at(afterAdd)->metaObject()->className();
    }
    // The theme is set back to following the system for the tests that follow.
    Appearance::instance().chooseTheme(Appearance::Theme::System);
}
