// The keyboard and screen-reader rules every panel and sheet keeps, checked
// over a document with several entries in each list, so that rows added
// later keep them too:
// - Tab reaches every control;
// - every Tab stop can be told apart from the others by what is read at it
//   or around it;
// - a focused control lies within its scroll area's visible part;
// - within a column, Tab runs top to bottom;
// - a control that sets a value exposes the value it has.

#include "AccessibilityFixture.h"
#include "ReflogFixture.h"
#include "TabChain.h"

#include "git/CommitImport.h"
#include "model/PublishTarget.h"
#include "releases/AddReleaseView.h"
#include "shell/ReleaseNotes.h"
#include "shell/ReleaseNotesView.h"
#include "style/MenuButtonAccessible.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QToolButton>

#include <functional>
#include <map>

using namespace tq;
using test::describe;

namespace {

// What a screen reader reads at a control: role, name, description, value
// or text, and the names of the groups around it.
QString readAt(QWidget *widget)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    if (!node)
        return QString();
    QStringList parts{QString::number(int(node->role())), node->text(QAccessible::Name),
                      node->text(QAccessible::Description)};
    if (QAccessibleTextInterface *text = node->textInterface())
        parts.append(text->text(0, text->characterCount()));
    else
        parts.append(node->text(QAccessible::Value));
    if (node->state().checkable)
        parts.append(node->state().checked ? QStringLiteral("checked") : QStringLiteral("unchecked"));
    for (QAccessibleInterface *group = node->parent(); group; group = group->parent()) {
        const QObject *object = group->object();
        if (object && object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow())
            break;
        if (const QString name = group->text(QAccessible::Name); !name.isEmpty())
            parts.append(QStringLiteral("in ") + name);
    }
    return parts.join(QStringLiteral(" | "));
}

// The scroll areas `widget` is shown in, innermost first.
QList<QAbstractScrollArea *> scrollAreasAround(QWidget *widget)
{
    QList<QAbstractScrollArea *> areas;
    for (QWidget *at = widget->parentWidget(); at; at = at->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(at);
        if (area && area->viewport()->isAncestorOf(widget))
            areas.append(area);
    }
    return areas;
}

// `widget`'s rectangle in the coordinates of `area`'s viewport.
QRect rectIn(QWidget *widget, QAbstractScrollArea *area)
{
    return QRect(widget->mapTo(area->viewport(), QPoint(0, 0)), widget->size());
}

// Whether `widget` is shown within the visible part of every scroll area it
// is in: whole, or as much as fits of one taller than the area.
bool inView(QWidget *widget, std::string *why)
{
    for (QAbstractScrollArea *area : scrollAreasAround(widget)) {
        const QRect visible = area->viewport()->rect();
        const QRect at = rectIn(widget, area);
        const bool fits = at.height() <= visible.height();
        if ((fits && !visible.contains(at)) || (!fits && !visible.intersects(at))) {
            *why = QStringLiteral("at %1,%2 %3x%4 in %5 showing %6x%7")
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height())
                       .arg(describe(area))
                       .arg(visible.width())
                       .arg(visible.height())
                       .toStdString();
            return false;
        }
    }
    return true;
}

// The menu a button opens, filled as it is before it shows.
QMenu *menuOf(QAbstractButton *button)
{
    auto *tool = qobject_cast<QToolButton *>(button);
    QMenu *menu = tool ? MenuButtonAccessible::menuOf(tool) : nullptr;
    if (menu)
        emit menu->aboutToShow();
    return menu;
}

QString plain(QString text)
{
    text.remove(QLatin1Char('&'));
    return text.trimmed();
}

// The texts shown beside `control` in its row that no Tab stop of their own
// reads: labels and pictures with a name.
QStringList shownBeside(QWidget *control)
{
    QStringList texts;
    QWidget *row = control->parentWidget();
    if (!row)
        return texts;
    for (QWidget *widget : row->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (widget == control || !widget->isVisible() || (widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto *label = qobject_cast<QLabel *>(widget))
            texts.append(plain(label->text()));
        else if (!qobject_cast<QAbstractButton *>(widget))
            texts.append(plain(widget->accessibleName()));
    }
    texts.removeAll(QString());
    return texts;
}

} // namespace

class AccessibilityRulesTest : public test::AccessibilityFixture
{
protected:
    // A document with several entries in every list: changes of several
    // types with categories, tags and translations, categories and tags with
    // translations, destinations, a repository's commits, and one of each in
    // the trash.
    void fillSeveral(Changelog &changelog)
    {
        fill(changelog);
        const ReleasePtr release = changelog.releases().value(0);
        ASSERT_TRUE(release);
        changelog.setCurrentRelease(release);
        Config &config = *changelog.config();
        const QStringList categories{QStringLiteral("Security"), QStringLiteral("Network")};
        for (const QString &title : categories) {
            const CategoryPtr category = Vocabulary::addCategory(config);
            category->setTitle(title);
            category->addTranslation(QStringLiteral("de"), changelog);
            category->addTranslation(QStringLiteral("fr"), changelog);
        }
        for (const QString &title : {QStringLiteral("Preview"), QStringLiteral("Internal")}) {
            const TagPtr tag = Vocabulary::addTag(config);
            tag->setTitle(title);
            tag->addTranslation(QStringLiteral("de"), changelog);
            tag->addTranslation(QStringLiteral("fr"), changelog);
        }
        config.addTitleTranslation(QStringLiteral("fr"));

        const struct
        {
            TypeEnum type;
            const char *text;
            int category;
            QList<int> tags;
        } changes[] = {
            {TypeEnum::Feature, "Dark mode for the editor", 0, {0}},
            {TypeEnum::Improvement, "Faster start on large documents", 1, {0, 1}},
            {TypeEnum::Security, "Signed updates", 2, {}},
        };
        for (const auto &c : changes) {
            const ChangePtr change = Change::create(c.type, QString::fromUtf8(c.text));
            change->setCategory(config.categoryList().value(c.category));
            for (const int tag : c.tags)
                change->addTag(config.tagList().value(tag));
            change->addTranslation(QStringLiteral("de"), changelog);
            change->addTranslation(QStringLiteral("fr"), changelog);
            release->appendChange(change);
        }

        // One of each in the trash, shown by the places that show the trash.
        const ChangePtr trashed = Change::create(TypeEnum::Removed, QStringLiteral("Old export format"));
        release->appendChange(trashed);
        trashed->setTrash(true);
        const CategoryPtr legacy = Vocabulary::addCategory(config);
        legacy->setTitle(QStringLiteral("Legacy"));
        legacy->setTrash(true);
        const TagPtr old = Vocabulary::addTag(config);
        old->setTitle(QStringLiteral("Old"));
        old->setTrash(true);

        QList<PublishTargetPtr> targets = config.targets();
        int file = 0;
        for (const TemplatePtr &templ : changelog.templates()) {
            if (!templ || templ->trash() || targets.size() >= 3)
                continue;
            auto target = std::make_shared<PublishTarget>();
            target->setTemplateID(templ->id());
            target->setType(templ->type());
            target->setDestinationURL(QUrl::fromLocalFile(m_output.filePath(QStringLiteral("out%1").arg(++file))));
            targets.append(target);
        }
        if (!targets.isEmpty())
            targets.constLast()->setTrash(true);
        config.setTargets(targets);

        m_repository.writeLines({
            test::reflogLine(test::commitHash(1), QStringLiteral("commit: feat(ui): new toolbar")),
            test::reflogLine(test::commitHash(2), QStringLiteral("commit: fix(api): crash on start")),
            test::reflogLine(test::commitHash(3), QStringLiteral("commit: docs: guide")),
        });
        config.setGitPath(m_repository.path());
        QSignalSpy imported(CommitImport::of(changelog), &CommitImport::finished);
        changelog.loadCommits();
        ASSERT_TRUE(imported.wait(20000));
        emit changelog.contentChanged();
    }

    // A window on the filled document, active, with no sheet over it.
    DocumentWindow *filledWindow()
    {
        DocumentWindow *window = startWindowWithoutSheets();
        if (!window)
            return nullptr;
        fillSeveral(*window->document()->changelog());
        if (!QTest::qWaitForWindowActive(window))
            return nullptr;
        return window;
    }

    // Each place a rule is checked in: a panel of the window (with a web
    // preview where it has one), or a sheet over it. Returns the widget
    // whose Tab round is walked, with the focus on its first stop.
    struct Place
    {
        const char *name;
        std::function<QWidget *(AccessibilityRulesTest &, DocumentWindow *)> show;
    };
    static QList<Place> places()
    {
        const auto panel = [](Panel shown) {
            return [shown](AccessibilityRulesTest &, DocumentWindow *window) -> QWidget * {
                window->switchPanel(shown, PanelMemory::Forget);
                QCoreApplication::processEvents();
                return window;
            };
        };
        const auto withPreview = [](const char *command, QString kind) {
            return [command, kind](AccessibilityRulesTest &test, DocumentWindow *window) -> QWidget * {
                return test.showWebPreview(window, command, kind) ? window : nullptr;
            };
        };
        const auto withTrash = [](auto show) {
            return [show](AccessibilityRulesTest &test, DocumentWindow *window) -> QWidget * {
                test.controller().menuCommands().action(QStringLiteral("showTrash"))->trigger();
                QCoreApplication::processEvents();
                return show(test, window);
            };
        };
        return {
            {"welcome page", panel(Panel::Welcome)},
            {"releases", withPreview("showReleases", Template::kHTML)},
            {"configuration", withPreview("showConfiguration", Template::kMarkdown)},
            {"templates", withPreview("showTemplates", Template::kHTML)},
            {"rich-text editor",
             [](AccessibilityRulesTest &, DocumentWindow *window) -> QWidget * {
                 window->switchPanel(Panel::Templates, PanelMemory::Forget);
                 auto *templates = qobject_cast<TemplateManagerView *>(window->panelWidget());
                 if (!templates)
                     return nullptr;
                 for (const TemplatePtr &templ : window->document()->changelog()->templates()) {
                     if (templ && !templ->trash() && templ->isRichText())
                         templates->select(templ);
                 }
                 window->switchPanel(Panel::RtfTemplate, PanelMemory::Forget);
                 QCoreApplication::processEvents();
                 return window;
             }},
            {"configuration, after entries re-sorted",
             [](AccessibilityRulesTest &test, DocumentWindow *window) -> QWidget * {
                 QWidget *shown = test.showWebPreview(window, "showConfiguration", Template::kHTML);
                 const ChangelogPtr changelog = window->document()->changelog();
                 Config &config = *changelog->config();
                 // The first category renamed to sort last, and a tag added
                 // that sorts first, while the panel shows them.
                 config.categoryList().constFirst()->setTitle(QStringLiteral("Zeta"));
                 const TagPtr tag = Vocabulary::addTag(config);
                 tag->setTitle(QStringLiteral("Accessibility"));
                 emit changelog->contentChanged();
                 QCoreApplication::processEvents();
                 return shown ? window : nullptr;
             }},
            {"publisher", panel(Panel::Publish)},
            {"commit selector", panel(Panel::CommitSelector)},
            {"releases, trash shown", withTrash(withPreview("showReleases", Template::kMarkdown))},
            {"configuration, trash shown", withTrash(withPreview("showConfiguration", Template::kHTML))},
            {"publisher, trash shown", withTrash(panel(Panel::Publish))},
            {"release-notes sheet",
             [](AccessibilityRulesTest &, DocumentWindow *window) -> QWidget * {
                 auto *sheet = new ReleaseNotesView(window->document(), ReleaseNotes::defaultPath(), window);
                 sheet->setAttribute(Qt::WA_DeleteOnClose);
                 sheet->open();
                 return QTest::qWaitForWindowActive(sheet) ? sheet : nullptr;
             }},
            {"add-release sheet",
             [](AccessibilityRulesTest &test, DocumentWindow *window) -> QWidget * {
                 window->switchPanel(Panel::Changes, PanelMemory::Forget);
                 QCoreApplication::processEvents();
                 test.controller().menuCommands().action(QStringLiteral("addRelease"))->trigger();
                 QDialog *sheet = nullptr;
                 static_cast<void>(QTest::qWaitFor([&] {
                     sheet = window->findChild<AddReleaseView *>();
                     return sheet && sheet->isVisible();
                 }, 5000));
                 return sheet && QTest::qWaitForWindowActive(sheet) ? sheet : nullptr;
             }},
        };
    }

    // Walks each place's Tab round once, forward from its first stop, and
    // hands `check` the place's window and the stops in the order reached.
    void forEachPlace(const std::function<void(const char *, QWidget *, const QList<QWidget *> &)> &check)
    {
        DocumentWindow *window = filledWindow();
        ASSERT_TRUE(window);
        for (const Place &place : places()) {
            SCOPED_TRACE(place.name);
            QWidget *shown = place.show(*this, window);
            ASSERT_TRUE(shown) << place.name;
            QTest::qWait(100);
            if (!QApplication::focusWidget() || QApplication::focusWidget()->window() != shown) {
                const QList<QWidget *> stops = test::tabStopsOf(shown);
                ASSERT_FALSE(stops.isEmpty());
                stops.constFirst()->setFocus(Qt::TabFocusReason);
            }
            QList<QWidget *> round = test::tabRound(Qt::Key_Tab, 600);
            if (round.size() > 1 && round.constLast() == round.constFirst())
                round.removeLast();
            check(place.name, shown, round);
            if (auto *sheet = qobject_cast<QDialog *>(shown)) {
                sheet->reject();
                QCoreApplication::processEvents();
            }
        }
    }

private:
    test::RepositoryFolder m_repository;
    QTemporaryDir m_outputDir;
    QDir m_output{m_outputDir.path()};
};

namespace {

// Whether Tab passes `widget` by: a button of an exclusive group other than
// the checked one, which the arrow keys reach.
bool reachedByArrows(const QWidget *widget)
{
    const auto *button = qobject_cast<const QAbstractButton *>(widget);
    if (!button || button->isChecked())
        return false;
    return button->autoExclusive() || (button->group() && button->group()->exclusive());
}

} // namespace

// Every control of a panel or sheet is reached from the keyboard.
TEST_F(AccessibilityRulesTest, TabReachesEveryControl)
{
    forEachPlace([](const char *, QWidget *shown, const QList<QWidget *> &round) {
        for (QWidget *stop : test::tabStopsOf(shown)) {
            if (!reachedByArrows(stop)) {
                EXPECT_TRUE(round.contains(stop)) << describe(stop).toStdString() << " is not in the round "
                                                  << test::described(round);
            }
        }
    });
}

// Two stops that read alike leave a screen-reader user guessing which row
// they act on: each reads apart by its name, description, value or the
// named group it sits in.
TEST_F(AccessibilityRulesTest, EveryTabStopReadsApartFromTheOthers)
{
    forEachPlace([](const char *, QWidget *, const QList<QWidget *> &round) {
        std::map<QString, QList<QWidget *>> byReading;
        for (QWidget *stop : round)
            byReading[readAt(stop)].append(stop);
        for (const auto &[reading, stops] : byReading) {
            EXPECT_EQ(stops.size(), 1) << stops.size() << " stops read \"" << reading.toStdString() << "\": "
                                       << test::described(stops);
        }
    });
}

// Tab never leaves the focused control out of sight in a scrolled column.
TEST_F(AccessibilityRulesTest, TheFocusedControlIsWithinItsScrollAreasVisiblePart)
{
    forEachPlace([](const char *, QWidget *, const QList<QWidget *> &round) {
        // Each stop as Tab reaches it, and again as Shift+Tab does.
        for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Backtab}) {
            for (qsizetype i = 0; i <= round.size(); ++i) {
                QWidget *focus = QApplication::focusWidget();
                ASSERT_TRUE(focus);
                std::string why;
                EXPECT_TRUE(inView(focus, &why)) << describe(focus).toStdString() << " " << why;
                test::tabRound(key, 1);
            }
        }
    });
}

// In a column that scrolls, Tab goes down the rows as they are shown: a stop
// never lies wholly above the one Tab came from.
TEST_F(AccessibilityRulesTest, TabRunsTopToBottomWithinAColumn)
{
    forEachPlace([](const char *, QWidget *, const QList<QWidget *> &round) {
        for (qsizetype i = 1; i < round.size(); ++i) {
            QWidget *from = round.at(i - 1);
            QWidget *to = round.at(i);
            const QList<QAbstractScrollArea *> fromAreas = scrollAreasAround(from);
            const QList<QAbstractScrollArea *> toAreas = scrollAreasAround(to);
            if (fromAreas.isEmpty() || toAreas.isEmpty() || fromAreas.constFirst() != toAreas.constFirst())
                continue;
            auto *column = qobject_cast<QScrollArea *>(fromAreas.constFirst());
            if (!column || !column->widget())
                continue;
            const QRect a(from->mapTo(column->widget(), QPoint(0, 0)), from->size());
            const QRect b(to->mapTo(column->widget(), QPoint(0, 0)), to->size());
            EXPECT_GT(b.bottom(), a.top()) << describe(from).toStdString() << " at y " << a.top() << " → "
                                           << describe(to).toStdString() << " at y " << b.top() << " in "
                                           << describe(column).toStdString();
        }
    });
}

// A control that sets a value (a combo box, a check box, a button whose menu
// chooses what is shown beside it) lets a screen reader read that value, as
// a combo box does: in its name, description or value.
TEST_F(AccessibilityRulesTest, EveryControlThatSetsAValueExposesIt)
{
    forEachPlace([](const char *, QWidget *, const QList<QWidget *> &round) {
        for (QWidget *stop : round) {
            QAccessibleInterface *node = QAccessible::queryAccessibleInterface(stop);
            ASSERT_TRUE(node);
            const QString read = node->text(QAccessible::Name) + QLatin1Char('\n') + node->text(QAccessible::Description)
                                 + QLatin1Char('\n') + node->text(QAccessible::Value);
            if (auto *combo = qobject_cast<QComboBox *>(stop)) {
                EXPECT_TRUE(read.contains(combo->currentText())) << describe(stop).toStdString();
                continue;
            }
            auto *button = qobject_cast<QAbstractButton *>(stop);
            if (!button)
                continue;
            if (button->isCheckable()) {
                EXPECT_TRUE(node->state().checkable) << describe(stop).toStdString();
                EXPECT_EQ(bool(node->state().checked), button->isChecked()) << describe(stop).toStdString();
                continue;
            }
            QMenu *menu = menuOf(button);
            if (!menu)
                continue;
            // The menu chooses among values when one of its items is what the
            // row shows beside the button.
            const QStringList beside = shownBeside(button);
            for (QAction *item : menu->actions()) {
                // An item may lead with its symbol ("✨ Feature").
                const QString text = plain(item->text());
                QString value;
                for (const QString &shown : beside) {
                    if (text == shown || text.endsWith(QLatin1Char(' ') + shown))
                        value = shown;
                }
                if (value.isEmpty())
                    continue;
                EXPECT_TRUE(read.contains(value)) << describe(stop).toStdString() << " chooses \"" << value.toStdString()
                                                  << "\", shown beside it, but reads \"" << read.toStdString() << "\"";
            }
        }
    });
}
