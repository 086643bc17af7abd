/*
 * Tests a button that either adds an offered language to a tag's translations or opens a menu
 * listing every language. The helpers build a chooser wired to one tag and the shared changelog.
 * Other helpers let tests rebuild and read the menu's entries, find an entry by its language code,
 * and check whether a key or click really pops the menu up. Each test fixes the default locale
 * with LocaleScope, so language names and their order stay predictable, and builds its own
 * changelog and tags.
 */
#include "config/LanguageChooserView.h"

#include "model/Changelog.h"
#include "model/Config.h"
#include "model/LanguageInfo.h"
#include "model/Localization.h"
#include "model/Tag.h"

#include "LogCapture.h"

#include <QLocale>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidgetAction>

#include <gtest/gtest.h>

#include <functional>

using namespace tq;

namespace {

// Debug text expected under the "Global" category, once for each content change made by a menu
// choice; a click on the label adds a language without logging it.
const QString kSend = QStringLiteral("📡 changelog objectWillChange send");

// Sets the default QLocale for its lifetime and restores the previous one on destruction, so one
// test's locale cannot change names seen by the next.
class LocaleScope
{
public:
    explicit LocaleScope(const QString &name) : m_previous(QLocale()) { QLocale::setDefault(QLocale(name)); }
    ~LocaleScope() { QLocale::setDefault(m_previous); }

private:
    QLocale m_previous;
};

// A chooser over the translations of one tag, as the tag rows make it.
std::unique_ptr<LanguageChooserView> chooserFor(const std::shared_ptr<Changelog> &changelog, const TagPtr &tag)
{
    // The chooser gets the changelog, a getter that returns the tag's current translations, and an
    // adder that records a new translation into the changelog; both lambdas hold the tag by shared
    // pointer, keeping it alive as long as the chooser.
    return std::make_unique<LanguageChooserView>(
        changelog, [tag] { return tag->translations(); },
        [tag, changelog](const QString &code) { tag->addTranslation(code, *changelog); });
}

QList<QAction *> openedMenu(LanguageChooserView &chooser)
{
    // Emitting aboutToShow without showing the menu makes the chooser fill its entries, so tests
    // can read them with no window on screen.
    emit chooser.menu()->aboutToShow();
    return chooser.menu()->actions();
}

QAction *entry(const QList<QAction *> &actions, const QString &code, int occurrence = 0)
{
    for (QAction *action : actions) {
        // The post-decrement runs only when the code matches, so occurrence counts matches only:
        // with occurrence 1 the first "de" entry is skipped and the second one is returned.
        if (action->data().toString() == code && occurrence-- == 0)
            return action;
    }
    // Fewer matches than occurrence + 1, including none at all, give nullptr.
    return nullptr;
}

// Whether `act` opens the chooser's menu (which is closed again at once).
bool opensMenu(LanguageChooserView &chooser, const std::function<void()> &act)
{
    bool opened = false;
    QMenu *menu = chooser.menu();
    // The menu may run its own event loop once shown, so it is closed from a zero timer queued
    // inside that loop rather than directly here.
    const QMetaObject::Connection watch = QObject::connect(menu, &QMenu::aboutToShow, menu, [&opened, menu] {
        opened = true;
        QTimer::singleShot(0, menu, [menu] { menu->close(); });
    });
    act();
    // The menu opens once the key or click is handled, and runs until the
    // timer above closes it.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    // Disconnecting keeps a later call from counting an opening made by this one.
    QObject::disconnect(watch);
    return opened;
}

} // namespace

// With no language to offer, a click and Space open the menu and change nothing; Alt+Down and the
// Menu key open it in both states tested.
TEST(LanguageChooserView, WithoutALanguageInUseAClickOpensTheMenuAndTheKeysAlwaysDo)
{
    LocaleScope locale(QStringLiteral("en_US"));
    auto changelog = std::make_shared<Changelog>();
    const TagPtr tag = Tag::create(QStringLiteral("UI"));
    const TagPtr other = Tag::create(QStringLiteral("Docs"));
    QWidget window;
    auto chooser = chooserFor(changelog, tag);
    chooser->setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    chooser->setFocus();

    const auto click = [&] { chooser->click(); };
    const auto space = [&] { QTest::keyClick(chooser.get(), Qt::Key_Space); };
    const auto altDown = [&] { QTest::keyClick(chooser.get(), Qt::Key_Down, Qt::AltModifier); };
    const auto menuKey = [&] { QTest::keyClick(chooser.get(), Qt::Key_Menu); };

    // A new document: nothing to offer, so the button leads to the list.
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    EXPECT_TRUE(opensMenu(*chooser, click));
    EXPECT_TRUE(opensMenu(*chooser, space));
    EXPECT_EQ(content.count(), 0);
    EXPECT_TRUE(tag->translations().isEmpty());
    EXPECT_TRUE(opensMenu(*chooser, altDown));
    EXPECT_TRUE(opensMenu(*chooser, menuKey));
    // A plain Down arrow is not a request for the menu.
    EXPECT_FALSE(opensMenu(*chooser, [&] { QTest::keyClick(chooser.get(), Qt::Key_Down); }));

    // German in use and missing here: the button adds it, the keys still
    // open the list.
    other->addTranslation(QStringLiteral("de"), *changelog);
    // The chooser does not see the other tag's new translation until it is refreshed.
    chooser->refresh();
    // With German on offer, Space adds it instead of opening the menu.
    EXPECT_FALSE(opensMenu(*chooser, space));
    ASSERT_EQ(tag->translations().size(), 1);
    EXPECT_EQ(tag->translations().first()->locale(), QStringLiteral("de"));
    EXPECT_TRUE(opensMenu(*chooser, altDown));
    EXPECT_TRUE(opensMenu(*chooser, menuKey));
    // Once German is added, the click neither opens the menu nor adds a second German translation.
    EXPECT_FALSE(opensMenu(*chooser, click));
    EXPECT_EQ(tag->translations().size(), 1);
}

TEST(LanguageChooserView, TypingTheFirstLettersReachesALanguageInTheOpenMenu)
{
    LocaleScope locale(QStringLiteral("en_US"));
    auto changelog = std::make_shared<Changelog>();
    const TagPtr tag = Tag::create(QStringLiteral("UI"));
    QWidget window;
    auto chooser = chooserFor(changelog, tag);
    chooser->setParent(&window);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QMenu *menu = chooser->menu();
    // The menu is really popped up here, unlike openedMenu, so typed keys reach its own keyboard
    // search.
    menu->popup(chooser->mapToGlobal(QPoint(0, chooser->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));

    // The long list has no mnemonics: its first letters find an entry.
    QTest::keyClicks(menu, QStringLiteral("ger"));
    ASSERT_NE(menu->activeAction(), nullptr);
    EXPECT_EQ(menu->activeAction()->data().toString(), QStringLiteral("de"));
    // Return triggers the active German entry, which adds it through the chooser's adder.
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_EQ(tag->translations().size(), 1);
    EXPECT_EQ(tag->translations().first()->locale(), QStringLiteral("de"));
    menu->close();
}

TEST(LanguageChooserView, NewDocumentOffersNothingAndListsEveryLanguage)
{
    LocaleScope locale(QStringLiteral("en_US"));
    auto changelog = std::make_shared<Changelog>();
    const TagPtr tag = Tag::create(QStringLiteral("UI"));
    auto chooser = chooserFor(changelog, tag);
    EXPECT_EQ(chooser->objectName(), QStringLiteral("language-chooser-menu"));
    EXPECT_TRUE(chooser->text().isEmpty());
    // The button keeps an 80-pixel width even with empty text.
    EXPECT_EQ(chooser->width(), 80);

    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    chooser->click();
    EXPECT_EQ(content.count(), 0);
    EXPECT_TRUE(tag->translations().isEmpty());

    const QList<QAction *> actions = openedMenu(*chooser);
    // In a new document the list is one separator followed by 152 language entries, with nothing
    // offered above the divider.
    ASSERT_EQ(actions.size(), 153);
    EXPECT_TRUE(actions.first()->isSeparator());
    EXPECT_EQ(actions.at(1)->text(), QStringLiteral("Afrikaans"));
    // English is disabled while German is enabled.
    EXPECT_FALSE(entry(actions, QStringLiteral("en"))->isEnabled());
    EXPECT_TRUE(entry(actions, QStringLiteral("de"))->isEnabled());
    EXPECT_EQ(entry(actions, QStringLiteral("de"))->objectName(), QStringLiteral("language-chooser-lang-German"));
}

TEST(LanguageChooserView, AMenuChoiceAddsAndOtherObjectsOfferTheLanguage)
{
    LocaleScope locale(QStringLiteral("en_US"));
    auto changelog = std::make_shared<Changelog>();
    const TagPtr first = Tag::create(QStringLiteral("UI"));
    const TagPtr second = Tag::create(QStringLiteral("Core"));
    auto chooser = chooserFor(changelog, first);
    auto other = chooserFor(changelog, second);

    test::LogCapture log;
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    entry(openedMenu(*chooser), QStringLiteral("de"))->trigger();
    ASSERT_EQ(first->translations().size(), 1);
    EXPECT_EQ(first->translations().first()->locale(), QStringLiteral("de"));
    // One menu choice gives two contentChanged signals and two matching debug lines.
    EXPECT_EQ(content.count(), 2);
    EXPECT_EQ(log.texts(QStringLiteral("Global"), LogLevel::Debug), (QStringList{kSend, kSend}));

    // The chooser of the first tag has nothing left to offer; the other one
    // offers German, listed above the divider and again below it.
    EXPECT_TRUE(chooser->text().isEmpty());
    EXPECT_EQ(other->text(), QStringLiteral("de"));
    const QList<QAction *> actions = openedMenu(*other);
    // The offered language comes first, then the divider.
    EXPECT_EQ(actions.first()->data().toString(), QStringLiteral("de"));
    EXPECT_TRUE(actions.at(1)->isSeparator());
    // Occurrence 1 finds German a second time, in the full list below the divider.
    EXPECT_NE(entry(actions, QStringLiteral("de"), 1), nullptr);
    EXPECT_FALSE(entry(openedMenu(*chooser), QStringLiteral("de"))->isEnabled());

    // A click on the label adds the offered language: two signals, no log.
    log.clear();
    content.clear();
    other->click();
    ASSERT_EQ(second->translations().size(), 1);
    EXPECT_EQ(second->translations().first()->locale(), QStringLiteral("de"));
    EXPECT_EQ(content.count(), 2);
    EXPECT_TRUE(log.texts(QStringLiteral("Global"), LogLevel::Debug).isEmpty());
    EXPECT_TRUE(other->text().isEmpty());
    // Nothing more to add: another click does nothing.
    content.clear();
    other->click();
    EXPECT_EQ(content.count(), 0);
}

TEST(LanguageChooserView, ATranslationInTheTrashIsRedAndPassedOver)
{
    LocaleScope locale(QStringLiteral("en_US"));
    auto changelog = std::make_shared<Changelog>();
    const TagPtr tag = Tag::create(QStringLiteral("UI"));
    tag->addTranslation(QStringLiteral("fr"), *changelog);
    // French is added and then trashed, and German is marked for translation in the config, so the
    // chooser offers German.
    tag->translations().first()->setTrash(true);
    changelog->config()->languages().value(QStringLiteral("de"))->setTranslate(true);
    auto chooser = chooserFor(changelog, tag);
    EXPECT_EQ(chooser->text(), QStringLiteral("de"));

    const QList<QAction *> actions = openedMenu(*chooser);
    // French appears twice; both entries are disabled widget actions named after the English name.
    for (int occurrence : {0, 1}) {
        QAction *french = entry(actions, QStringLiteral("fr"), occurrence);
        ASSERT_NE(french, nullptr);
        EXPECT_FALSE(french->isEnabled());
        EXPECT_NE(qobject_cast<QWidgetAction *>(french), nullptr);
        EXPECT_EQ(french->objectName(), QStringLiteral("language-chooser-lang-French"));
    }
    // A disabled entry chosen anyway (a stale menu) adds nothing.
    QSignalSpy content(changelog.get(), &Changelog::contentChanged);
    // Choosing the trashed French entry or the disabled English entry directly changes nothing.
    chooser->chooseLanguage(QStringLiteral("fr"));
    chooser->chooseLanguage(QStringLiteral("en"));
    EXPECT_EQ(content.count(), 0);
    EXPECT_EQ(tag->translations().size(), 1);
}

TEST(LanguageChooserView, EntriesAreNamedInTheUsersLocale)
{
    // A German default locale makes the chooser name each language in German.
    LocaleScope locale(QStringLiteral("de_DE"));
    auto changelog = std::make_shared<Changelog>();
    auto chooser = chooserFor(changelog, Tag::create(QStringLiteral("UI")));
    const QList<QAction *> actions = openedMenu(*chooser);
    EXPECT_EQ(entry(actions, QStringLiteral("de"))->text(), QStringLiteral("Deutsch"));
    EXPECT_EQ(entry(actions, QStringLiteral("fr"))->text(), QStringLiteral("Französisch"));
    // Still ordered by English name: French before German.
    EXPECT_LT(actions.indexOf(entry(actions, QStringLiteral("fr"))), actions.indexOf(entry(actions, QStringLiteral("de"))));
}
