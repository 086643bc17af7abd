/*
 * Drives the settings views through their widgets and checks what reaches the changelog, its
 * contentChanged signal and the stored user defaults. Each test starts with resetDefaults, which
 * stores English as the base language and the default type-name table, and most end with it again
 * so no test leaves changed defaults to the next. Language menus are read through menuEntry, which
 * finds an action by the code held in its data. The type-name tests trace when an edit reaches the
 * store: an added language when the names pane leaves, a deletion when the view goes, and a typed
 * name after a pause or when the window closes.
 */
#include "config/ConfigExtension.h"
#include "config/SettingsGeneralView.h"
#include "config/SettingsTypesView.h"
#include "config/TranslationDetailsView.h"
#include "config/TypeDetailsView.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/TypeTranslation.h"
#include "platform/UserDefaults.h"
#include "shell/ModelDocument.h"
#include "shell/SettingsWindow.h"
#include "shell/SharedState.h"

#include "LogCapture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace tq;

namespace {

// Parses the table as stored in the defaults, not the changelog's copy, so a test can tell an edit
// held by the view from one already written.
TypeLocalizationsPtr storedTable()
{
    return TypeLocalizationListCodable::fromJson(UserDefaults::standard().typesLocalizations());
}

void resetDefaults()
{
    UserDefaults::standard().setDefaultLangLocale(QStringLiteral("en"));
    // Stored as JSON, the same form storedTable parses back with fromJson.
    UserDefaults::standard().setTypesLocalizations(TypeLocalizationListCodable::defaultTable()->toJson());
}

// The entry of the menu as it is when it opens (opening it again makes new
// entries).
QAction *menuEntry(QToolButton *button, const QString &code, bool open = true)
{
    // Emitting the signal builds the entries without popping the menu up on screen.
    if (open)
        emit button->menu()->aboutToShow();
    for (QAction *action : button->menu()->actions()) {
        if (action->data().toString() == code)
            return action;
    }
    // A null result means no entry carries the code, which tests use to check that a language is
    // no longer offered.
    return nullptr;
}

// Reduces entries to their language codes in list order, so a type's list can be searched or
// compared by code.
QStringList langsOf(const TypeLocalizationListCodable::TypeList &entries)
{
    QStringList langs;
    for (const auto &entry : entries)
        langs.append(entry->lang());
    return langs;
}

} // namespace

TEST(SettingsGeneralView, ChoosingTheBaseLanguage)
{
    // A fixed en_US locale makes the menu name languages in English, such as German and French.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    resetDefaults();
    test::LogCapture log;
    auto changelog = std::make_shared<Changelog>();
    SettingsGeneralView view(changelog);
    EXPECT_EQ(view.baseLanguageMenu()->objectName(), QStringLiteral("baseLanguageMenu"));
    // The button shows the name of the stored code, en after resetDefaults.
    EXPECT_EQ(view.baseLanguageMenu()->text(), QStringLiteral("English"));

    QAction *german = menuEntry(view.baseLanguageMenu(), QStringLiteral("de"));
    // False keeps the entries of the previous build, so german and french come from the same menu.
    QAction *french = menuEntry(view.baseLanguageMenu(), QStringLiteral("fr"), false);
    ASSERT_TRUE(german && french);
    // By English name in every locale: French before German.
    const QList<QAction *> actions = view.baseLanguageMenu()->menu()->actions();
    EXPECT_LT(actions.indexOf(french), actions.indexOf(german));

    // The spy is made just before the choice, so only the change it causes is counted.
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    german->trigger();
    // One choice reaches the defaults, the config's default language and its current language.
    EXPECT_EQ(UserDefaults::standard().defaultLangLocale(), QStringLiteral("de"));
    EXPECT_EQ(changelog->config()->defaultLangLocale(), QStringLiteral("de"));
    EXPECT_EQ(changelog->config()->currentLanguageLocale(), QStringLiteral("de"));
    // Exactly one signal and one log line: the choice is announced once, not once per place
    // written.
    EXPECT_EQ(content.count(), 1);
    EXPECT_EQ(log.texts().count(QStringLiteral("📡 changelog objectWillChange send")), 1);
    EXPECT_EQ(view.baseLanguageMenu()->text(), QStringLiteral("German"));

    // A stored code the locale cannot name.
    UserDefaults::standard().setDefaultLangLocale(QStringLiteral("qq"));
    // The label is checked after contentChanged, which is emitted by hand here because nothing
    // else announces the new stored code.
    emit changelog->contentChanged();
    EXPECT_EQ(view.baseLanguageMenu()->text(), QStringLiteral("Script not found"));
    resetDefaults();
    // Restores the C locale so later tests do not read names in English.
    QLocale::setDefault(QLocale::c());
}

TEST(SettingsWindow, TypingTheFirstLettersReachesALanguageInTheOpenLanguageMenus)
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    resetDefaults();
    auto changelog = std::make_shared<Changelog>();
    SettingsGeneralView general(changelog);
    SettingsTypesView types(changelog);
    general.show();
    types.show();
    // Both views must be exposed so their menus pop up as real windows that take keystrokes.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&general));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&types));
    // The types view opens with a type selected, so its details pane and add menu exist.
    ASSERT_NE(types.details(), nullptr);

    // Each long list of names without mnemonics finds an entry by its first
    // letters, and Return chooses it.
    const struct
    {
        QToolButton *button;
        QString typed;
        QString code;
        // Checks the effect of Return in the defaults or the changelog.
        std::function<bool()> chosen;
    } cases[] = {
        {general.baseLanguageMenu(), QStringLiteral("ger"), QStringLiteral("de"),
         [] { return UserDefaults::standard().defaultLangLocale() == QStringLiteral("de"); }},
        {types.details()->addMenu(), QStringLiteral("fre"), QStringLiteral("fr"),
         [&] {
             // French is looked for under Breaking, the type the types view opens on.
             return langsOf(changelog->typesLocalizations()->entries(TypeEnum::Breaking)).contains(QStringLiteral("fr"));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button->objectName().toStdString());
        QMenu *menu = c.button->menu();
        // Popped up below the button, where a click on it would open the menu; the typed keys need
        // a shown menu.
        menu->popup(c.button->mapToGlobal(QPoint(0, c.button->height())));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        // For example ger makes German, code de, the active entry.
        QTest::keyClicks(menu, c.typed);
        ASSERT_NE(menu->activeAction(), nullptr);
        EXPECT_EQ(menu->activeAction()->data().toString(), c.code);
        QTest::keyClick(menu, Qt::Key_Return);
        EXPECT_TRUE(c.chosen());
        // Closed before the next case opens another menu.
        menu->close();
    }
    resetDefaults();
    QLocale::setDefault(QLocale::c());
}

TEST(SettingsTypesView, OpensOnTheFirstTypeAndAddsALanguageToEveryType)
{
    resetDefaults();
    auto changelog = std::make_shared<Changelog>();
    auto view = std::make_unique<SettingsTypesView>(changelog);
    view->show();
    ASSERT_NE(view->details(), nullptr);
    // The view opens on Breaking, the first type.
    EXPECT_EQ(view->details()->type(), TypeEnum::Breaking);
    // Two rows, one per language of Breaking in the default table.
    EXPECT_EQ(view->details()->rows().size(), 2);

    QAction *french = menuEntry(view->details()->addMenu(), QStringLiteral("fr"));
    ASSERT_NE(french, nullptr);
    french->trigger();
    const TypeLocalizationsPtr table = changelog->typesLocalizations();
    for (const TypeEnum type : TypeEnum::allCases())
        EXPECT_EQ(table->entries(type).last()->translation(), type.title());
    // The rows are counted only after a short wait, giving the pane time to show the new one.
    QTest::qWait(20);
    EXPECT_EQ(view->details()->rows().size(), 3);
    // A language already listed is no longer offered in the add menu.
    EXPECT_EQ(menuEntry(view->details()->addMenu(), QStringLiteral("fr")), nullptr);
    // Not stored by the addition itself...
    EXPECT_FALSE(langsOf(storedTable()->entries(TypeEnum::Breaking)).contains(QStringLiteral("fr")));
    // ...but when the names pane leaves: another tab or no selection.
    view->typeList()->clearSelection();
    EXPECT_TRUE(langsOf(storedTable()->entries(TypeEnum::Breaking)).contains(QStringLiteral("fr")));
    resetDefaults();
}

TEST(SettingsTypesView, DeletingANameIsStoredWhenTheWindowCloses)
{
    resetDefaults();
    auto changelog = std::make_shared<Changelog>();
    auto view = std::make_unique<SettingsTypesView>(changelog);
    view->show();
    // The row index is the type's value, and the assertion below checks that it selects Security.
    view->typeList()->setCurrentRow(TypeEnum::Security);
    ASSERT_EQ(view->details()->type(), TypeEnum::Security);
    TranslationDetailsView *german = view->details()->rows().at(1);
    ASSERT_EQ(german->entry()->lang(), QStringLiteral("de"));
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    german->trashButton()->click();
    // One trash click sends one contentChanged.
    EXPECT_EQ(content.count(), 1);
    EXPECT_EQ(langsOf(changelog->typesLocalizations()->entries(TypeEnum::Security)), QStringList{QStringLiteral("en")});
    // Only Security loses German: Fixed still has its German name.
    EXPECT_EQ(localizedTypeName(QStringLiteral("de"), *changelog->typesLocalizations(), TypeEnum::Fixed),
              QStringLiteral("Behoben"));
    // The removed language is offered again at once.
    EXPECT_NE(menuEntry(view->details()->addMenu(), QStringLiteral("de")), nullptr);
    // The deletion is not stored yet.
    EXPECT_TRUE(langsOf(storedTable()->entries(TypeEnum::Security)).contains(QStringLiteral("de")));
    // Destroying the view stores the deletion.
    view.reset();
    EXPECT_FALSE(langsOf(storedTable()->entries(TypeEnum::Security)).contains(QStringLiteral("de")));
    resetDefaults();
}

TEST(SettingsWindow, ANameTypedAndTheWindowClosedWithinASecondIsKept)
{
    resetDefaults();
    registerConfigExtension();
    SharedState shared;
    auto *window = new SettingsWindow(ModelDocumentFactory().createNew(), shared);
    // Closing then deletes the window and the views in it, so the typed name must be stored by the
    // close itself.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    QTabWidget *tabs = window->tabs();
    ASSERT_NE(qobject_cast<SettingsGeneralView *>(tabs->widget(0)), nullptr);
    auto *types = qobject_cast<SettingsTypesView *>(tabs->widget(1));
    ASSERT_NE(types, nullptr);
    tabs->setCurrentIndex(1);
    ASSERT_NE(types->details(), nullptr);
    types->typeList()->setCurrentRow(TypeEnum::Fixed);
    QLineEdit *field = types->details()->rows().at(1)->nameField();
    field->setFocus();
    field->selectAll();
    // Typed right before the close, inside the pause after which a name is otherwise stored.
    QTest::keyClicks(field, QStringLiteral("Korrigiert"));
    window->close();
    EXPECT_EQ(localizedTypeName(QStringLiteral("de"), *storedTable(), TypeEnum::Fixed), QStringLiteral("Korrigiert"));
    // Changelogs made afterwards read the stored names.
    Changelog later;
    EXPECT_EQ(localizedTypeName(QStringLiteral("de"), *later.typesLocalizations(), TypeEnum::Fixed),
              QStringLiteral("Korrigiert"));
    resetDefaults();
}

TEST(SettingsTypesView, ANamePausedOverIsStoredAfterASecond)
{
    resetDefaults();
    auto changelog = std::make_shared<Changelog>();
    SettingsTypesView view(changelog);
    view.show();
    QLineEdit *field = view.details()->rows().at(1)->nameField();
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Brechend"));
    // The changelog holds each keystroke at once.
    EXPECT_EQ(changelog->typesLocalizations()->entries(TypeEnum::Breaking).at(1)->translation(), QStringLiteral("Brechend"));
    // The store follows later, so the test waits up to three seconds for it.
    EXPECT_TRUE(QTest::qWaitFor(
        [] { return localizedTypeName(QStringLiteral("de"), *storedTable(), TypeEnum::Breaking) == QLatin1String("Brechend"); },
        3000));
    resetDefaults();
}

// The window opens with room for every page, the longest type name included,
// stays within its limits, and Escape or Ctrl+W closes it.
TEST(SettingsWindow, OpensWithNothingClippedAndClosesFromTheKeyboard)
{
    resetDefaults();
    registerConfigExtension();
    SharedState shared;
    // A new window for each key, since the previous one is deleted when it closes.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(key.toString().toStdString());
        auto *window = new SettingsWindow(ModelDocumentFactory().createNew(), shared);
        window->setAttribute(Qt::WA_DeleteOnClose);
        // Turns null when the window is deleted, which shows that the key closed it.
        QPointer<SettingsWindow> alive(window);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));

        EXPECT_GE(window->width(), 600);
        EXPECT_GE(window->height(), 400);
        EXPECT_LE(window->width(), 1000);
        EXPECT_LE(window->height(), 800);
        QTabWidget *tabs = window->tabs();
        tabs->setCurrentIndex(1);
        auto *types = qobject_cast<SettingsTypesView *>(tabs->widget(1));
        ASSERT_NE(types, nullptr);
        // Every type is selected in turn, so the pane is laid out for the longest name as well.
        for (int row = 0; row < types->typeList()->count(); ++row) {
            types->typeList()->setCurrentRow(row);
            QCoreApplication::processEvents();
            ASSERT_NE(types->details(), nullptr);
            for (QLabel *label : types->details()->findChildren<QLabel *>()) {
                // Hidden labels and wrapping labels are skipped; a wrapping label may be narrower
                // than its one-line size hint.
                if (!label->isVisibleTo(window) || label->wordWrap())
                    continue;
                EXPECT_GE(label->width(), label->minimumSizeHint().width()) << label->text().toStdString();
            }
        }
        for (int tab = 0; tab < tabs->count(); ++tab) {
            EXPECT_GE(tabs->widget(tab)->width(), tabs->widget(tab)->minimumSizeHint().width()) << tab;
            EXPECT_GE(tabs->widget(tab)->height(), tabs->widget(tab)->minimumSizeHint().height()) << tab;
        }

        types->typeList()->setFocus();
        QTest::keySequence(QApplication::focusWidget(), key);
        // Deletion on close is deferred, so the posted delete is run here before alive is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
        // Deleting through a null QPointer does nothing; if the key did not close the window, this
        // frees it before the next key.
        delete alive.data();
    }
    resetDefaults();
}
