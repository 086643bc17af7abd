#include "config/ConfigManagerView.h"
#include "config/GrowingTextField.h"
#include "config/LanguageChooserView.h"
#include "config/LocalizationView.h"
#include "config/TitleSuggestionsPopup.h"
#include "config/TranslationListView.h"
#include "config/TrashedEntryBar.h"
#include "config/VocabularyEditorView.h"
#include "config/VocabularyRowView.h"
#include "config/VocabularyTitleLabel.h"

#include "git/GitCommit.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "shell/TrashShowState.h"
#include "style/FocusInView.h"

#include "LogCapture.h"
#include "SqueezedParts.h"
#include "TabChain.h"

#include <QAccessible>
#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace tq;

namespace {

const QString kSend = QStringLiteral("📡 changelog objectWillChange send");

// Keeps the focused control in view, as the application's style does, for
// as long as it lives.
struct FocusKeptInView
{
    FocusKeptInView() { FocusInView::install(); }
    ~FocusKeptInView() { FocusInView::uninstall(); }
};

// A configuration panel in a shown, active window.
struct PanelFixture
{
    FocusKeptInView focusInView;
    std::shared_ptr<Changelog> changelog = std::make_shared<Changelog>();
    TrashShowState trash;
    QWidget window;
    QToolBar *toolBar = new QToolBar(&window);
    QList<tq::Panel> switched;
    ConfigManagerView *view = nullptr;

    explicit PanelFixture(const QByteArray &suggestions = R"(["Changelog", "Release Notes", "What's New"])")
    {
        ConfigManagerView::Services services;
        services.changelog = changelog;
        services.trash = &trash;
        services.toolBar = toolBar;
        services.switchPanel = [this](tq::Panel panel) { switched.append(panel); };
        services.suggestions = Suggestions(suggestions);
        view = new ConfigManagerView(std::move(services), &window);
        view->setGeometry(0, 40, 1400, 800);
        window.resize(1400, 840);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

QList<QToolButton *> suggestionButtons(const ConfigManagerView &view)
{
    return view.suggestionsPopup()->findChildren<QToolButton *>();
}

template<class Entry>
QStringList titlesOf(const VocabularyEditorView &editor)
{
    QStringList titles;
    for (VocabularyRowView *row : editor.rows())
        titles.append(row->item().title());
    return titles;
}

} // namespace

TEST(ConfigManagerView, FieldEditsReachTheConfigurationAndMarkTheDocument)
{
    test::LogCapture log;
    PanelFixture panel;
    QSignalSpy content(panel.changelog.get(), &Changelog::contentChanged);
    const ConfigPtr config = panel.changelog->config();

    QLineEdit *appName = panel.view->appNameField();
    appName->setFocus();
    appName->selectAll();
    QTest::keyClicks(appName, QStringLiteral("Lumen"));
    EXPECT_EQ(config->appName(), QStringLiteral("Lumen"));
    EXPECT_EQ(content.count(), 5);
    EXPECT_EQ(log.texts().count(QStringLiteral("onChange: changelog.config.appName")), 5);
    // Undo belongs to the field's own history and gives back a real text.
    EXPECT_TRUE(appName->isUndoAvailable());
    appName->undo();
    EXPECT_NE(appName->text(), QStringLiteral("Lumen"));

    content.clear();
    GrowingTextField *subtitle = panel.view->subtitleField();
    subtitle->setFocus();
    subtitle->selectAll();
    QTest::keyClicks(subtitle, QStringLiteral("Neu"));
    EXPECT_EQ(config->changelogSubtitle(), QStringLiteral("Neu"));
    EXPECT_EQ(content.count(), 3);
    EXPECT_FALSE(panel.view->isSuggestionsPopupShown());
}

QStringList offeredSuggestions(const ConfigManagerView &view)
{
    QStringList offered;
    for (QToolButton *button : suggestionButtons(view)) {
        if (button->isVisibleTo(view.suggestionsPopup()))
            offered.append(button->text());
    }
    return offered;
}

TEST(ConfigManagerView, TypingNarrowsTheSuggestionsAndChoosingClosesThemLater)
{
    test::LogCapture log;
    PanelFixture panel;
    const ConfigPtr config = panel.changelog->config();
    QLineEdit *title = panel.view->titleField();
    title->setFocus();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClicks(title, QStringLiteral("s"));
    EXPECT_EQ(config->changelogTitle(), QStringLiteral("s"));
    ASSERT_TRUE(panel.view->isSuggestionsPopupShown());
    // The suggestions that contain what was typed, in the order of the list.
    EXPECT_EQ(offeredSuggestions(*panel.view), (QStringList{QStringLiteral("Release Notes"), QStringLiteral("What's New")}));
    QTest::keyClicks(title, QStringLiteral(" n"));
    EXPECT_EQ(offeredSuggestions(*panel.view), QStringList{QStringLiteral("What's New")});
    // Nothing left to suggest: nothing covers the fields below.
    QTest::keyClicks(title, QStringLiteral("z"));
    EXPECT_FALSE(panel.view->isSuggestionsPopupShown());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(title, Qt::Key_Backspace);
    ASSERT_TRUE(panel.view->isSuggestionsPopupShown());
    EXPECT_EQ(offeredSuggestions(*panel.view), (QStringList{QStringLiteral("Changelog"), QStringLiteral("Release Notes"),
                                                            QStringLiteral("What's New")}));
    // The field keeps the keyboard.
    EXPECT_TRUE(title->hasFocus());

    QSignalSpy content(panel.changelog.get(), &Changelog::contentChanged);
    QTest::mouseClick(suggestionButtons(*panel.view).at(1), Qt::LeftButton);
    EXPECT_EQ(config->changelogTitle(), QStringLiteral("Release Notes"));
    EXPECT_EQ(title->text(), QStringLiteral("Release Notes"));
    EXPECT_GE(content.count(), 1);
    EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug, kSend));
    QTest::qWait(300);
    // A second choice within the half second delays the closing.
    panel.view->chooseSuggestion(QStringLiteral("What's New"));
    QTest::qWait(350);
    EXPECT_TRUE(panel.view->isSuggestionsPopupShown());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.view->isSuggestionsPopupShown(); }, 2000));
    EXPECT_EQ(config->changelogTitle(), QStringLiteral("What's New"));
}

TEST(ConfigManagerView, TheSuggestionsCloseWhenTheTitleLosesTheFocusOrOnEscape)
{
    PanelFixture panel;
    QLineEdit *title = panel.view->titleField();
    const auto typeInTitle = [&] {
        title->setFocus();
        title->selectAll();
        QTest::keyClick(title, Qt::Key_Backspace);
        QTest::keyClicks(title, QStringLiteral("s"));
        ASSERT_TRUE(panel.view->isSuggestionsPopupShown());
    };
    typeInTitle();
    QTest::keyClick(title, Qt::Key_Tab);
    EXPECT_FALSE(title->hasFocus());
    EXPECT_FALSE(panel.view->isSuggestionsPopupShown());

    typeInTitle();
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_FALSE(panel.view->isSuggestionsPopupShown());
    EXPECT_TRUE(title->hasFocus());

    typeInTitle();
    panel.view->subtitleField()->setFocus(Qt::MouseFocusReason);
    EXPECT_FALSE(panel.view->isSuggestionsPopupShown());
}

TEST(ConfigManagerView, DownAndUpWalkTheSuggestionsFromTheTitleAndReturnChooses)
{
    PanelFixture panel;
    QLineEdit *title = panel.view->titleField();
    TitleSuggestionsPopup *popup = panel.view->suggestionsPopup();
    const auto current = [&] { return popup->current() ? popup->current()->text() : QString(); };
    title->setFocus();
    title->selectAll();
    QTest::keyClick(title, Qt::Key_Backspace);
    QTest::keyClicks(title, QStringLiteral("s"));
    ASSERT_TRUE(panel.view->isSuggestionsPopupShown());

    // Return in the field alone chooses nothing.
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(panel.changelog->config()->changelogTitle(), QStringLiteral("s"));
    QTest::keyClick(title, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("Release Notes"));
    EXPECT_TRUE(popup->current()->isChecked());
    QTest::keyClick(title, Qt::Key_Down);
    QTest::keyClick(title, Qt::Key_Down);
    EXPECT_EQ(current(), QStringLiteral("What's New"));
    QTest::keyClick(title, Qt::Key_Up);
    EXPECT_EQ(current(), QStringLiteral("Release Notes"));
    for (QToolButton *button : suggestionButtons(*panel.view))
        EXPECT_EQ(button->isChecked(), button == popup->current()) << qPrintable(button->text());
    QTest::keyClick(title, Qt::Key_Up);
    EXPECT_EQ(popup->current(), nullptr);

    QTest::keyClick(title, Qt::Key_Down);
    QTest::keyClick(title, Qt::Key_Down);
    QTest::keyClick(title, Qt::Key_Return);
    EXPECT_EQ(panel.changelog->config()->changelogTitle(), QStringLiteral("What's New"));
    EXPECT_EQ(title->text(), QStringLiteral("What's New"));
    EXPECT_TRUE(title->hasFocus());
    QTest::keyClick(title, Qt::Key_Escape);
    EXPECT_FALSE(panel.view->isSuggestionsPopupShown());
    EXPECT_EQ(popup->current(), nullptr);
}

TEST(ConfigManagerView, TabGoesThroughTheFormInTheOrderItIsShown)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    PanelFixture panel;
    panel.view->titleChooser()->chooseLanguage(QStringLiteral("de"));
    QCoreApplication::processEvents();
    QWidget *germanTitle = panel.view->titleTranslations()->rowFor(panel.changelog->config()->titleTranslations().first());
    ASSERT_NE(germanTitle, nullptr);

    panel.view->appNameField()->setFocus(Qt::TabFocusReason);
    const QList<QWidget *> visited = test::tabChain(12);
    // Where Tab first reached `widget` or a control in it.
    const auto at = [&](QWidget *widget) { return test::firstReached(visited, widget); };
    const qsizetype inGerman = at(germanTitle);
    EXPECT_EQ(at(panel.view->titleField()), 1);
    EXPECT_EQ(at(panel.view->titleChooser()), 2);
    EXPECT_EQ(inGerman, 3);
    EXPECT_GT(at(panel.view->subtitleField()), inGerman);
    EXPECT_GT(at(panel.view->subtitleChooser()), at(panel.view->subtitleField()));

    // Shift+Tab from the subtitle goes back up through the title's translations.
    panel.view->subtitleField()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(germanTitle->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == germanTitle);
    QLocale::setDefault(QLocale::c());
}

TEST(ConfigManagerView, TitleAndSubtitleTranslationsAreAddedAndRemovedAtOnce)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    PanelFixture panel;
    const ConfigPtr config = panel.changelog->config();
    panel.trash.setTrashShow(true);
    for (const char *code : {"de", "fr", "es"})
        panel.view->titleChooser()->chooseLanguage(QString::fromLatin1(code));
    ASSERT_EQ(config->titleTranslations().size(), 3);
    panel.view->subtitleChooser()->chooseLanguage(QStringLiteral("de"));
    ASSERT_EQ(config->subtitleTranslations().size(), 1);
    EXPECT_EQ(panel.view->titleTranslations()->rowCount(), 3);
    EXPECT_EQ(panel.view->subtitleTranslations()->rowCount(), 1);
    // The subtitle's chooser offers what the subtitle lacks.
    EXPECT_EQ(panel.view->subtitleChooser()->text(), QStringLiteral("fr"));

    const LocalizationPtr french = firstWithLocale(config->titleTranslations(), QStringLiteral("fr"));
    auto *row = qobject_cast<LocalizationView *>(panel.view->titleTranslations()->rowFor(french));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), QStringLiteral("Title-LocalizationView-fr"));
    row->startEditing();
    QSignalSpy content(panel.changelog.get(), &Changelog::contentChanged);
    QTest::mouseClick(row->trashButton(), Qt::LeftButton);
    EXPECT_EQ(content.count(), 1);
    QStringList left;
    for (const LocalizationPtr &t : config->titleTranslations())
        left.append(t->locale());
    // Gone for good, the others in their order.
    EXPECT_EQ(left, (QStringList{QStringLiteral("de"), QStringLiteral("es")}));
    EXPECT_FALSE(french->trash());
    QTest::qWait(20);
    EXPECT_EQ(panel.view->titleTranslations()->rowCount(), 2);

    auto *subtitleRow = qobject_cast<LocalizationView *>(
        panel.view->subtitleTranslations()->rowFor(config->subtitleTranslations().first()));
    ASSERT_NE(subtitleRow, nullptr);
    subtitleRow->startEditing();
    QTest::mouseClick(subtitleRow->trashButton(), Qt::LeftButton);
    EXPECT_TRUE(config->subtitleTranslations().isEmpty());
    QLocale::setDefault(QLocale::c());
}

TEST(ConfigManagerView, ToolbarSwitchesPanelsAndItsOwnButtonIsOff)
{
    PanelFixture panel;
    const QList<QAction *> actions = panel.view->toolBarActions();
    ASSERT_EQ(actions.size(), 4);
    EXPECT_FALSE(actions.at(3)->isEnabled());
    EXPECT_EQ(actions.at(3)->text(), QStringLiteral("Configuration"));
    for (QAction *action : actions)
        action->trigger();
    EXPECT_EQ(panel.switched, (QList<tq::Panel>{tq::Panel::Changes, tq::Panel::Publish, tq::Panel::Templates}));
}

TEST(VocabularyEditorView, AddingTwiceGivesTwoRowsSortedByTitle)
{
    test::LogCapture log;
    PanelFixture panel;
    const ConfigPtr config = panel.changelog->config();
    config->setTagList({});
    config->setCategoryList({});
    emit panel.changelog->contentChanged();
    VocabularyEditorView *tags = panel.view->tagEditor();
    VocabularyEditorView *categories = panel.view->categoryEditor();

    QSignalSpy content(panel.changelog.get(), &Changelog::contentChanged);
    tags->addButton()->click();
    tags->addButton()->click();
    EXPECT_EQ(config->tagList().size(), 2);
    EXPECT_EQ(content.count(), 2);
    ASSERT_EQ(tags->rows().size(), 2);
    EXPECT_EQ(tags->rows().at(0)->item(), VocabularyItem(config->tagList().at(0)));
    EXPECT_EQ(tags->rows().at(1)->item(), VocabularyItem(config->tagList().at(1)));
    EXPECT_FALSE(log.contains(QStringLiteral("Global"), LogLevel::Debug, kSend));

    categories->addButton()->click();
    EXPECT_EQ(config->categoryList().size(), 1);
    EXPECT_EQ(config->categoryList().first()->title(), QStringLiteral("Category"));
    EXPECT_TRUE(log.contains(QStringLiteral("Global"), LogLevel::Debug, kSend));

    // A stored order of beta, Alpha, alpha, Zeta is shown code-point sorted.
    config->setTagList({Tag::create(QStringLiteral("beta")), Tag::create(QStringLiteral("Alpha")),
                        Tag::create(QStringLiteral("alpha")), Tag::create(QStringLiteral("Zeta"))});
    emit panel.changelog->contentChanged();
    EXPECT_EQ(titlesOf<Tag>(*tags), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zeta"),
                                                 QStringLiteral("alpha"), QStringLiteral("beta")}));
}

TEST(VocabularyEditorView, EntriesInUseCannotBeDeletedOthersGoAtOnce)
{
    PanelFixture panel;
    const ConfigPtr config = panel.changelog->config();
    const TagPtr used = Tag::create(QStringLiteral("Used"));
    const TagPtr unused = Tag::create(QStringLiteral("Unused"));
    const CategoryPtr category = Category::create(QStringLiteral("UI"));
    config->setTagList({used, unused});
    config->setCategoryList({category});
    // Used only by a change of a release in the trash.
    auto change = Change::create(TypeEnum::Fixed, QStringLiteral("A fix"));
    change->setTags({used});
    change->setCategory(category);
    auto release = Release::create();
    release->setChanges({change});
    release->setTrash(true);
    panel.changelog->setReleases({release});

    const auto rowOf = [](VocabularyEditorView *editor, const VocabularyItem &item) -> VocabularyRowView * {
        for (VocabularyRowView *row : editor->rows()) {
            if (row->item() == item)
                return row;
        }
        return nullptr;
    };
    VocabularyRowView *usedRow = rowOf(panel.view->tagEditor(), VocabularyItem(used));
    VocabularyRowView *unusedRow = rowOf(panel.view->tagEditor(), VocabularyItem(unused));
    VocabularyRowView *categoryRow = rowOf(panel.view->categoryEditor(), VocabularyItem(category));
    ASSERT_TRUE(usedRow && unusedRow && categoryRow);
    EXPECT_FALSE(usedRow->trashButton()->isEnabled());
    EXPECT_FALSE(categoryRow->trashButton()->isEnabled());
    EXPECT_TRUE(unusedRow->trashButton()->isEnabled());

    QSignalSpy content(panel.changelog.get(), &Changelog::contentChanged);
    // The unused tag becomes used after its row was drawn: pressing its
    // button keeps it; the signal still goes out.
    change->setTags({used, unused});
    unusedRow->trashButton()->click();
    EXPECT_EQ(config->tagList().size(), 2);
    EXPECT_EQ(content.count(), 1);
    EXPECT_FALSE(unusedRow->trashButton()->isEnabled());
    change->setTags({used});
    emit panel.changelog->contentChanged();
    unusedRow->trashButton()->click();
    EXPECT_EQ(config->tagList(), QList<TagPtr>{used});
    QTest::qWait(20);
    EXPECT_EQ(panel.view->tagEditor()->rows().size(), 1);
}

TEST(VocabularyRowView, RenameMarksTheDocumentAndResortsWhenEditingEnds)
{
    test::LogCapture log;
    PanelFixture panel;
    const ConfigPtr config = panel.changelog->config();
    const CategoryPtr ui = Category::create(QStringLiteral("UI"));
    const CategoryPtr core = Category::create(QStringLiteral("Core"));
    config->setCategoryList({ui, core});
    emit panel.changelog->contentChanged();
    VocabularyEditorView *editor = panel.view->categoryEditor();
    ASSERT_EQ(editor->rows().size(), 2);
    VocabularyRowView *row = editor->rows().at(1);
    ASSERT_EQ(row->item(), VocabularyItem(ui));

    QSignalSpy content(panel.changelog.get(), &Changelog::contentChanged);
    QTest::mouseClick(row->titleLabel(), Qt::LeftButton);
    ASSERT_TRUE(row->isEditing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->titleField()->hasFocus(); }, 2000));
    row->titleField()->selectAll();
    QTest::keyClicks(row->titleField(), QStringLiteral("App"));
    EXPECT_EQ(ui->title(), QStringLiteral("App"));
    EXPECT_EQ(content.count(), 3);
    // Still where it was while typing.
    EXPECT_EQ(editor->rows().at(1), row);
    QTest::keyClick(row->titleField(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !row->isEditing() && editor->rows().at(0) == row; }, 2000));
    EXPECT_EQ(row->titleLabel()->text(), QStringLiteral("App"));
    EXPECT_GE(log.texts().count(QStringLiteral("TextField focus removed")), 2);

    // Leaving the field links listed commits whose word names the category.
    const GitCommitPtr commit = GitCommit::create(QStringLiteral("1a2b3c4d"), QStringLiteral(" add export"));
    commit->setCommitCategory(QStringLiteral("app"));
    panel.changelog->setCommitList({commit});
    EXPECT_EQ(commit->category(), nullptr);
    QTest::mouseClick(row->titleLabel(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return row->titleField()->hasFocus(); }, 2000));
    QTest::keyClick(row->titleField(), Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return commit->category() == ui; }, 2000));
}

TEST(VocabularyRowView, TabReachesTranslationsAddedLaterBelowTheirEntry)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    PanelFixture panel;
    const ConfigPtr config = panel.changelog->config();
    const TagPtr first = Tag::create(QStringLiteral("Alpha"));
    const TagPtr second = Tag::create(QStringLiteral("Beta"));
    config->setTagList({first, second});
    config->setCategoryList({});
    emit panel.changelog->contentChanged();
    ASSERT_EQ(panel.view->tagEditor()->rows().size(), 2);
    VocabularyRowView *above = panel.view->tagEditor()->rows().at(0);
    VocabularyRowView *below = panel.view->tagEditor()->rows().at(1);
    ASSERT_EQ(above->item(), VocabularyItem(first));

    // Made after the window is up, in the entry above.
    above->languageChooser()->chooseLanguage(QStringLiteral("de"));
    QCoreApplication::processEvents();
    QWidget *german = above->translationList()->rowFor(first->translations().first());
    ASSERT_NE(german, nullptr);
    const auto inGerman = [german] {
        QWidget *focus = QApplication::focusWidget();
        return focus && (focus == german || german->isAncestorOf(focus));
    };

    // Tab from the entry's last control goes down into its translation...
    above->trashButton()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(QApplication::focusWidget(), above->trashButton());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(inGerman());
    // ...and on from it to the next entry.
    for (int i = 0; i < 8 && inGerman(); ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), below->titleLabel());

    // Shift+Tab from the next entry goes back up into the translation.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_TRUE(inGerman());
    QLocale::setDefault(QLocale::c());
}

TEST(VocabularyRowView, TranslationsInTheTrashAreListedWithTheirButtons)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    PanelFixture panel;
    const ConfigPtr config = panel.changelog->config();
    const TagPtr tag = Tag::create(QStringLiteral("Editor"));
    config->setTagList({tag});
    emit panel.changelog->contentChanged();
    VocabularyRowView *row = panel.view->tagEditor()->rows().first();
    row->languageChooser()->chooseLanguage(QStringLiteral("de"));
    row->languageChooser()->chooseLanguage(QStringLiteral("fr"));
    ASSERT_EQ(tag->translations().size(), 2);
    EXPECT_EQ(tag->translations().first()->translation(), QStringLiteral("Editor"));
    const LocalizationPtr german = firstWithLocale(tag->translations(), QStringLiteral("de"));

    // Into the trash: hidden while the trash is hidden.
    german->setTrash(true);
    emit panel.changelog->contentChanged();
    EXPECT_EQ(row->translationList()->rowCount(), 1);
    // Choosing German again adds nothing: its translation is in the trash.
    row->languageChooser()->chooseLanguage(QStringLiteral("de"));
    EXPECT_EQ(tag->translations().size(), 2);

    panel.trash.setTrashShow(true);
    EXPECT_EQ(row->translationList()->rowCount(), 2);
    auto *bar = row->translationList()->rowFor(german)->findChild<TrashedEntryBar *>();
    ASSERT_NE(bar, nullptr);
    QSignalSpy content(panel.changelog.get(), &Changelog::contentChanged);
    bar->undoButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !german->trash(); }, 2000));
    EXPECT_EQ(content.count(), 1);
    QTest::qWait(20);
    EXPECT_EQ(row->translationList()->rowFor(german)->findChild<TrashedEntryBar *>(), nullptr);

    german->setTrash(true);
    emit panel.changelog->contentChanged();
    content.clear();
    bar = row->translationList()->rowFor(german)->findChild<TrashedEntryBar *>();
    ASSERT_NE(bar, nullptr);
    bar->deleteButton()->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return tag->translations().size() == 1; }, 2000));
    // Deleting for good marks the document as edited.
    EXPECT_EQ(content.count(), 1);
    EXPECT_EQ(tag->translations().first()->locale(), QStringLiteral("fr"));
    QLocale::setDefault(QLocale::c());
}

TEST(ConfigManagerView, RowsKeepTheirHeightWhenTheColumnsOverflow)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    const QString longText = QStringLiteral("A translation long enough to take several lines in the narrow column");
    const QStringList languages{QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"), QStringLiteral("it"),
                                QStringLiteral("nl"), QStringLiteral("pt"), QStringLiteral("sv"), QStringLiteral("da"),
                                QStringLiteral("fi"), QStringLiteral("pl"), QStringLiteral("cs"), QStringLiteral("ja"),
                                QStringLiteral("ko"), QStringLiteral("tr"), QStringLiteral("el"), QStringLiteral("hu")};
    struct Case
    {
        const char *name;
        // The text of each translation, from the entry's own title.
        std::function<QString(const QString &locale, const QString &title)> text;
    };
    const QList<Case> cases{
        {"translated", [](const QString &locale, const QString &title) { return locale.toUpper() + QLatin1Char(' ') + title; }},
        {"not translated", [](const QString &, const QString &) { return QString(); }},
        {"wrapped", [&](const QString &, const QString &) { return longText; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PanelFixture panel;
        panel.window.resize(1280, 800);
        panel.view->setGeometry(0, 40, 1280, 760);
        const ConfigPtr config = panel.changelog->config();
        const auto translations = [&](const QStringList &codes, const QString &title) {
            LocalizationList list;
            for (const QString &code : codes)
                list.append(Localization::create(code, c.text(code, title)));
            return list;
        };
        // Twelve categories and twelve tags with two translations each; the
        // title and subtitle in many languages.
        QList<CategoryPtr> categories;
        QList<TagPtr> tags;
        for (int i = 0; i < 12; ++i) {
            const QString category = QStringLiteral("Category %1").arg(i);
            const QString tag = QStringLiteral("Tag %1").arg(i);
            categories.append(Category::create(category, translations(languages.mid(0, 2), category)));
            tags.append(Tag::create(tag, translations(languages.mid(0, 2), tag)));
        }
        config->setCategoryList(categories);
        config->setTagList(tags);
        config->setTitleTranslations(translations(languages, config->changelogTitle()));
        config->setSubtitleTranslations(translations(languages, config->changelogSubtitle()));
        emit panel.changelog->contentChanged();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();

        ASSERT_EQ(panel.view->findChildren<LocalizationView *>().size(), 2 * 24 + 2 * languages.size());
        // Both columns scroll instead of squeezing their rows.
        for (QWidget *inColumn : {static_cast<QWidget *>(panel.view->titleField()),
                                  static_cast<QWidget *>(panel.view->categoryEditor())}) {
            QScrollArea *column = test::scrollAreaAround(inColumn);
            ASSERT_NE(column, nullptr);
            EXPECT_GT(column->verticalScrollBar()->maximum(), 0);
        }
        const QStringList squeezed = test::squeezedParts(*panel.view);
        EXPECT_TRUE(squeezed.isEmpty()) << qPrintable(squeezed.join(QLatin1Char('\n')));
    }
    QLocale::setDefault(QLocale::c());
}

namespace {

// Twelve categories and twelve tags, each in German and French: more than
// the vocabulary column shows at once.
void fillVocabularies(Changelog &changelog)
{
    const auto translations = [](const QString &title) {
        return LocalizationList{Localization::create(QStringLiteral("de"), QStringLiteral("DE ") + title),
                                Localization::create(QStringLiteral("fr"), QStringLiteral("FR ") + title)};
    };
    QList<CategoryPtr> categories;
    QList<TagPtr> tags;
    for (int i = 0; i < 12; ++i) {
        const QString category = QStringLiteral("Category %1").arg(i, 2, 10, QLatin1Char('0'));
        const QString tag = QStringLiteral("Tag %1").arg(i, 2, 10, QLatin1Char('0'));
        categories.append(Category::create(category, translations(category)));
        tags.append(Tag::create(tag, translations(tag)));
    }
    changelog.config()->setCategoryList(categories);
    changelog.config()->setTagList(tags);
    emit changelog.contentChanged();
}

// The scrolled column that shows `widget`, when it is inside one's content.
QScrollArea *columnOf(const QWidget *widget)
{
    QScrollArea *area = test::scrollAreaAround(widget);
    return area && area->widget() && area->widget()->isAncestorOf(widget) ? area : nullptr;
}

// Where `widget` is within its column's content.
QRect placeInColumn(const QWidget *widget, const QScrollArea *column)
{
    return {widget->mapTo(column->widget(), QPoint(0, 0)), widget->size()};
}

// Where the focused control lies outside its column's visible part, else
// empty.
QString focusOutOfView()
{
    QWidget *focus = QApplication::focusWidget();
    const QScrollArea *column = focus ? columnOf(focus) : nullptr;
    if (!column)
        return {};
    const QRect shown(focus->mapTo(column->viewport(), QPoint(0, 0)), focus->size());
    if (column->viewport()->rect().contains(shown))
        return {};
    return QStringLiteral("%1 at %2,%3 in a column %4 high")
        .arg(QString::fromStdString(test::described({focus})))
        .arg(shown.x())
        .arg(shown.y())
        .arg(column->viewport()->height());
}

// Types `text` over the title of a vocabulary row, opened by keyboard, and
// leaves it with Tab: the control Tab reaches is shown where the row is
// now.
void retitle(VocabularyRowView *row, const QString &text)
{
    if (!row->isEditing()) {
        row->titleLabel()->setFocus(Qt::TabFocusReason);
        QTest::keyClick(row->titleLabel(), Qt::Key_Return);
    }
    ASSERT_TRUE(QTest::qWaitFor([row] { return row->titleField()->hasFocus(); }, 2000));
    row->titleField()->selectAll();
    QTest::keyClicks(row->titleField(), text);
    QTest::keyClick(row->titleField(), Qt::Key_Tab);
    // The title is shown again once the rows are re-sorted; then they are
    // laid out.
    ASSERT_TRUE(QTest::qWaitFor([row] { return row->titleLabel()->isVisible(); }, 2000));
    for (int i = 0; i < 4; ++i)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(QApplication::focusWidget(), row->languageChooser());
    const QString outside = focusOutOfView();
    EXPECT_TRUE(outside.isEmpty()) << qPrintable(outside);
}

} // namespace

// Rows that move when the vocabularies re-sort keep Tab in the order they
// are shown, and every control Tab reaches is scrolled into its column's
// visible part.
TEST(ConfigManagerView, TabFollowsResortedRowsAndShowsTheFocusedControl)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    PanelFixture panel;
    fillVocabularies(*panel.changelog);
    const ConfigPtr config = panel.changelog->config();
    VocabularyEditorView *categories = panel.view->categoryEditor();
    VocabularyEditorView *tags = panel.view->tagEditor();

    // A category added with "Add" sorts last once its title is typed.
    categories->addButton()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(categories->addButton(), Qt::Key_Space);
    ASSERT_EQ(config->categoryList().size(), 13);
    VocabularyRowView *added = nullptr;
    for (VocabularyRowView *row : categories->rows()) {
        if (row->item() == VocabularyItem(config->categoryList().last()))
            added = row;
    }
    ASSERT_NE(added, nullptr);
    retitle(added, QStringLiteral("Security"));
    ASSERT_EQ(categories->rows().last(), added);
    // A tag renamed so that it sorts first.
    VocabularyRowView *renamed = tags->rows().at(7);
    retitle(renamed, QStringLiteral("API"));
    ASSERT_EQ(tags->rows().first(), renamed);

    panel.view->appNameField()->setFocus(Qt::TabFocusReason);
    QList<QWidget *> reached{QApplication::focusWidget()};
    QStringList hidden;
    for (int i = 0; i < 400; ++i) {
        QWidget *from = QApplication::focusWidget();
        QTest::keyClick(from, Qt::Key_Tab);
        if (test::inWebView(from))
            static_cast<void>(QTest::qWaitFor([from] { return QApplication::focusWidget() != from; }, 5000));
        QWidget *to = QApplication::focusWidget();
        if (!to || reached.contains(to))
            break;
        reached.append(to);
        if (const QString outside = focusOutOfView(); !outside.isEmpty())
            hidden.append(outside);
    }
    EXPECT_TRUE(hidden.isEmpty()) << qPrintable(hidden.join(QLatin1Char('\n')));

    // Within each column, each control Tab reaches is below the one before
    // or to its right on the same line.
    QHash<const QScrollArea *, QWidget *> previous;
    QStringList upwards;
    for (QWidget *widget : std::as_const(reached)) {
        const QScrollArea *column = columnOf(widget);
        if (!column)
            continue;
        if (QWidget *before = previous.value(column)) {
            const QRect a = placeInColumn(before, column);
            const QRect b = placeInColumn(widget, column);
            const bool sameLine = b.top() < a.bottom() && a.top() < b.bottom();
            if (b.bottom() <= a.top() || (sameLine && b.left() < a.left()))
                upwards.append(QString::fromStdString(test::described({before, widget})));
        }
        previous.insert(column, widget);
    }
    EXPECT_TRUE(upwards.isEmpty()) << qPrintable(upwards.join(QLatin1Char('\n')));
    // The moved rows were reached, each control of theirs.
    for (VocabularyRowView *row : {added, renamed}) {
        EXPECT_TRUE(reached.contains(row->titleLabel()));
        EXPECT_TRUE(reached.contains(row->languageChooser()));
        EXPECT_TRUE(reached.contains(row->trashButton()));
    }
    QLocale::setDefault(QLocale::c());
}

namespace {

// What a screen reader reads at `widget`: its name, description and value.
QString readAt(QWidget *widget)
{
    QAccessibleInterface *face = QAccessible::queryAccessibleInterface(widget);
    if (!face)
        return {};
    return QStringList{face->text(QAccessible::Name), face->text(QAccessible::Description),
                       face->text(QAccessible::Value)}
        .join(QStringLiteral(" | "));
}

} // namespace

// The controls repeated on every category and tag row name their entry, so
// that Tab stops in the column read differently; a rename renames them.
TEST(VocabularyRowView, RepeatedControlsNameTheirEntryAndFollowARename)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    PanelFixture panel;
    fillVocabularies(*panel.changelog);
    QWidget *column = panel.view->categoryEditor()->parentWidget();

    QHash<QString, QStringList> stopsRead;
    for (QWidget *stop : test::tabStopsOf(&panel.window)) {
        if (column->isAncestorOf(stop))
            stopsRead[readAt(stop)].append(QString::fromStdString(test::described({stop})));
    }
    QStringList alike;
    for (auto it = stopsRead.cbegin(); it != stopsRead.cend(); ++it) {
        if (it.value().size() > 1)
            alike.append(QStringLiteral("%1 × %2: %3").arg(it.value().size()).arg(it.value().first(), it.key()));
    }
    EXPECT_TRUE(alike.isEmpty()) << qPrintable(alike.join(QLatin1Char('\n')));

    // Each entry's controls, its title's value included, read its title.
    const auto readsTitle = [](VocabularyRowView *row, const QString &title) {
        for (QWidget *control : {static_cast<QWidget *>(row->titleLabel()), static_cast<QWidget *>(row->languageChooser()),
                                 static_cast<QWidget *>(row->trashButton())}) {
            if (!readAt(control).contains(title))
                return false;
        }
        return true;
    };
    for (VocabularyEditorView *editor : {panel.view->categoryEditor(), panel.view->tagEditor()}) {
        for (VocabularyRowView *row : editor->rows())
            EXPECT_TRUE(readsTitle(row, row->item().title())) << qPrintable(row->item().title());
    }

    VocabularyRowView *renamed = panel.view->categoryEditor()->rows().at(3);
    retitle(renamed, QStringLiteral("Security"));
    EXPECT_TRUE(readsTitle(renamed, QStringLiteral("Security")));
    EXPECT_FALSE(readAt(renamed->languageChooser()).contains(QStringLiteral("Category 03")));
    EXPECT_FALSE(readAt(renamed->trashButton()).contains(QStringLiteral("Category 03")));
    QLocale::setDefault(QLocale::c());
}
