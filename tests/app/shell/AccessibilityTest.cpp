// Every panel a window can show, as assistive technology reads it: each
// control has a name a person would say, each picture a name.

#include "AccessibilityFixture.h"
#include "TabChain.h"

#include "style/ControlStyle.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <set>

#include <gtest/gtest.h>

using namespace tq;
using test::described;
using test::describe;
using test::Reading;
using test::readingOf;

class AccessibilityTest : public test::AccessibilityFixture
{
};

namespace {

bool isInteractive(const QWidget *widget)
{
    // Parts of a larger control (a spin box's or combo box's field, a scroll
    // area's bars) are announced with it.
    if (qobject_cast<const QAbstractSpinBox *>(widget->parentWidget())
        || qobject_cast<const QComboBox *>(widget->parentWidget()) || qobject_cast<const QScrollBar *>(widget))
        return false;
    return qobject_cast<const QAbstractButton *>(widget) || qobject_cast<const QAbstractSpinBox *>(widget)
           || qobject_cast<const QComboBox *>(widget) || qobject_cast<const QAbstractSlider *>(widget)
           || qobject_cast<const QLineEdit *>(widget) || qobject_cast<const QTextEdit *>(widget)
           || qobject_cast<const QPlainTextEdit *>(widget) || qobject_cast<const QAbstractItemView *>(widget);
}

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    return node ? node->text(QAccessible::Name) : QString();
}

// The roles a person acts on or reads row by row; each must be announced
// with its text.
bool needsName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::EditableText:
    case QAccessible::MenuItem:
    case QAccessible::ListItem:
    case QAccessible::TreeItem:
    case QAccessible::PageTab:
        return true;
    default:
        return false;
    }
}

// Visits every node of the accessibility tree below `root`, as a screen
// reader walks it.
void walk(QAccessibleInterface *root, const std::function<void(QAccessibleInterface *)> &visit)
{
    std::set<QAccessible::Id> seen;
    std::function<void(QAccessibleInterface *, int)> step = [&](QAccessibleInterface *node, int depth) {
        if (!node || !node->isValid() || depth > 64 || !seen.insert(QAccessible::uniqueId(node)).second)
            return;
        visit(node);
        if (node->state().invisible)
            return;
        for (int i = 0; i < node->childCount(); ++i)
            step(node->child(i), depth + 1);
    };
    step(root, 0);
}

std::string where(QAccessibleInterface *node)
{
    QString path;
    for (QAccessibleInterface *at = node; at; at = at->parent()) {
        const QObject *object = at->object();
        path.prepend(QStringLiteral("/") + (object ? QString::fromLatin1(object->metaObject()->className()) + QLatin1Char(':')
                                                        + object->objectName()
                                                  : QStringLiteral("item")));
        if (object && object->isWidgetType() && static_cast<const QWidget *>(object)->isWindow())
            break;
    }
    return path.toStdString();
}

} // namespace

// Every panel, the ones of later folders included.
TEST_F(AccessibilityTest, EveryControlAndPictureOfThePanelsHasAName)
{
    DocumentWindow *window = startWindow();
    ASSERT_TRUE(window);

    for (const int number : {0, 1, 2, 3, 4, 5, 6}) {
        const Panel panel = Panel(number);
        window->switchPanel(panel, PanelMemory::Forget);
        QTest::qWait(50);
        int controls = 0;
        for (QWidget *widget : window->findChildren<QWidget *>()) {
            if (!widget->isVisibleTo(window))
                continue;
            const QString name = accessibleName(widget);
            if (isInteractive(widget)) {
                ++controls;
                EXPECT_FALSE(name.trimmed().isEmpty()) << "panel " << number << ": " << describe(widget).toStdString();
                if (!widget->objectName().isEmpty()) {
                    EXPECT_NE(name, widget->objectName()) << "panel " << number << ": " << describe(widget).toStdString();
                }
            }
            const auto *label = qobject_cast<QLabel *>(widget);
            if (label && label->text().isEmpty() && !label->pixmap().isNull()) {
                EXPECT_FALSE(name.trimmed().isEmpty()) << "panel " << number << ": picture " << describe(widget).toStdString();
            }
        }
        EXPECT_GT(controls, 0) << "panel " << number;
    }
}

// Every panel walked as a screen reader walks it, and every menu button's
// menu while it is open ("Add destination", "Add a template", the language
// choosers, the "+" menus of change types): each control, row and menu item
// is announced with its text.
TEST_F(AccessibilityTest, EveryRowMenuAndMenuItemIsAnnouncedWithItsText)
{
    DocumentWindow *window = startWindow();
    ASSERT_TRUE(window);

    std::set<QString> menusOpened;
    for (const int number : {0, 1, 2, 3, 4, 5, 6}) {
        window->switchPanel(Panel(number), PanelMemory::Forget);
        QTest::qWait(50);
        QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
        ASSERT_TRUE(root);
        walk(root, [&](QAccessibleInterface *node) {
            // A combo box's own field is announced with the combo box.
            const bool part = node->parent() && node->parent()->role() == QAccessible::ComboBox;
            if (needsName(node->role()) && !node->state().invisible && !part) {
                EXPECT_FALSE(node->text(QAccessible::Name).trimmed().isEmpty())
                    << "panel " << number << ": role " << int(node->role()) << " " << where(node);
            }
        });

        for (QToolButton *button : window->findChildren<QToolButton *>()) {
            if (!button->menu() || !button->isVisibleTo(window) || !button->isEnabled())
                continue;
            QMenu *menu = button->menu();
            menu->popup(button->mapToGlobal(QPoint(0, button->height())));
            QTest::qWait(20);
            menusOpened.insert(button->accessibleName());
            // The open menu is found from the window, under its button.
            QAccessibleInterface *menuNode = nullptr;
            walk(root, [&](QAccessibleInterface *node) {
                if (node->object() == menu)
                    menuNode = node;
            });
            ASSERT_TRUE(menuNode) << "panel " << number << ": the menu of " << describe(button).toStdString()
                                  << " is not on the accessibility tree";
            int items = 0;
            for (int i = 0; i < menuNode->childCount(); ++i) {
                QAccessibleInterface *item = menuNode->child(i);
                ASSERT_TRUE(item);
                if (item->role() == QAccessible::Separator)
                    continue;
                ++items;
                EXPECT_FALSE(item->text(QAccessible::Name).trimmed().isEmpty())
                    << "panel " << number << ": item " << i << " of " << describe(button).toStdString();
            }
            EXPECT_GT(items, 0) << describe(button).toStdString();
            menu->hide();
            QCoreApplication::processEvents();
        }
    }
    for (const char *name : {"Add destination", "Add a template"})
        EXPECT_TRUE(menusOpened.count(QString::fromUtf8(name))) << name;
}

TEST_F(AccessibilityTest, ToolTipsNameControlsWithoutTheirShortcut)
{
    const struct
    {
        QString toolTip;
        QString name;
    } cases[] = {
        {QStringLiteral("Show Releases  Ctrl+1"), QStringLiteral("Show Releases")},
        {QStringLiteral("Show Publisher   ⌘ 2"), QStringLiteral("Show Publisher")},
        {QStringLiteral("Move the entry to the trash"), QStringLiteral("Move the entry to the trash")},
        {QStringLiteral("Open a file chooser to select a new path."), QStringLiteral("Open a file chooser to select a new path")},
        {QStringLiteral("First line.\nMore help"), QStringLiteral("First line")},
        {QString(), QString()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ControlStyle::nameFromToolTip(c.toolTip), c.name) << c.toolTip.toStdString();
}

// A panel command moves the keyboard into the panel it shows, so the next
// Tab or key goes on from its first control instead of from nowhere.
TEST_F(AccessibilityTest, APanelShownFromTheKeyboardTakesTheFocus)
{
    DocumentWindow *window = startWindowWithoutSheets();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    MenuCommands &commands = controller().menuCommands();
    for (const char *name : {"showReleases", "showPublisher", "showTemplates", "showConfiguration", "showWelcome"}) {
        SCOPED_TRACE(name);
        commands.action(QString::fromLatin1(name))->trigger();
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget();
        ASSERT_TRUE(focus);
        EXPECT_TRUE(window->panelWidget()->isAncestorOf(focus)) << focus->metaObject()->className();
        // A control, not the scroll area that holds a form.
        EXPECT_FALSE(qobject_cast<QScrollArea *>(focus)) << focus->objectName().toStdString();
    }
}

// In each panel with a web preview (the preview tabs of the releases and
// configuration panels, the templates panel's editor of an HTML or Markdown
// template), Tab goes once around every control of the window, the page
// included, and comes back where it started; Shift+Tab goes the same way
// back.
TEST_F(AccessibilityTest, TabGoesOnceAroundEachPanelWithAWebPreviewShown)
{
    DocumentWindow *window = startWindowWithoutSheets();
    ASSERT_TRUE(window);
    if (!QTest::qWaitForWindowActive(window))
        GTEST_SKIP() << "the platform activates no window";
    for (const char *command : {"showReleases", "showConfiguration", "showTemplates"}) {
        for (const QString &kind : {Template::kHTML, Template::kMarkdown}) {
            SCOPED_TRACE(std::string(command) + " " + kind.toStdString());
            QWidget *page = showWebPreview(window, command, kind);
            ASSERT_TRUE(page);
            QTest::qWait(200);

            QWidget *start = QApplication::focusWidget();
            ASSERT_TRUE(start);
            const QList<QWidget *> forward = test::tabRound(Qt::Key_Tab, 400);
            ASSERT_GE(forward.size(), 3);
            EXPECT_EQ(forward.constLast(), start) << test::described(forward);
            EXPECT_NE(test::firstReached(forward, page), -1) << test::described(forward);
            QList<QWidget *> controls = test::tabStopsOf(window);
            QList<QWidget *> reached = forward.mid(0, forward.size() - 1);
            std::sort(controls.begin(), controls.end());
            std::sort(reached.begin(), reached.end());
            EXPECT_EQ(test::described(reached), test::described(controls));

            QList<QWidget *> back = forward;
            std::reverse(back.begin(), back.end());
            ASSERT_EQ(QApplication::focusWidget(), start);
            EXPECT_EQ(test::described(test::tabRound(Qt::Key_Backtab, 400)), test::described(back));
        }
    }
}

// Every place Tab stops at in every panel, with each web preview shown, says
// what it is: a control with its name, a column that scrolls named for what
// it holds, the web page named for the preview it shows.
TEST_F(AccessibilityTest, EveryTabStopHasANameAndARoleThatSaysWhatItIs)
{
    DocumentWindow *window = startWindowWithoutSheets();
    ASSERT_TRUE(window);
    fill(*window->document()->changelog());
    const struct
    {
        const char *command;
        QString kind;
        QString pageName;
    } cases[] = {
        {"showReleases", Template::kHTML, QStringLiteral("HTML preview")},
        {"showReleases", Template::kMarkdown, QStringLiteral("Markdown preview")},
        {"showConfiguration", Template::kHTML, QStringLiteral("HTML preview")},
        {"showConfiguration", Template::kMarkdown, QStringLiteral("Markdown preview")},
        {"showTemplates", Template::kHTML, QStringLiteral("HTML preview")},
        {"showTemplates", Template::kMarkdown, QStringLiteral("Markdown preview")},
    };
    const auto expectEachStopSaysWhatItIs = [window](const QWidget *page) {
        for (QWidget *stop : test::tabStopsOf(window)) {
            const Reading reading = readingOf(stop);
            EXPECT_FALSE(reading.name.trimmed().isEmpty()) << describe(stop).toStdString() << " " << described(reading);
            // A plain container says nothing of what it is; the page's role
            // is the web engine's, and its document is read inside it.
            if (reading.role == QAccessible::Client && stop != page) {
                EXPECT_TRUE(qobject_cast<QAbstractScrollArea *>(stop))
                    << "a stop that is neither a control nor a column that scrolls: " << describe(stop).toStdString()
                    << " " << described(reading);
            }
        }
    };
    for (const Panel panel : {Panel::Welcome, Panel::Publish, Panel::CommitSelector}) {
        SCOPED_TRACE(int(panel));
        window->switchPanel(panel, PanelMemory::Forget);
        QCoreApplication::processEvents();
        expectEachStopSaysWhatItIs(nullptr);
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.kind.toStdString());
        QWidget *view = showWebPreview(window, c.command, c.kind);
        ASSERT_TRUE(view);
        QCoreApplication::processEvents();
        // Tab stops at the widget that shows the page.
        QWidget *page = view->focusProxy();

        ASSERT_TRUE(test::tabStopsOf(window).contains(page));
        EXPECT_EQ(readingOf(page).name, c.pageName);
        expectEachStopSaysWhatItIs(page);
    }
}

// A change's text, a category's or a tag's title and a translation are shown
// as text until they are clicked or Return is pressed on them: a screen
// reader hears them as the editable texts they are, with their own text,
// before the field opens and while it is open.
TEST_F(AccessibilityTest, FieldsEditedInPlaceReadAsEditableTextWithTheirText)
{
    DocumentWindow *window = startWindowWithoutSheets();
    ASSERT_TRUE(window);
    if (!QTest::qWaitForWindowActive(window))
        GTEST_SKIP() << "the platform activates no window";
    const ChangelogPtr changelog = window->document()->changelog();
    fill(*changelog);
    const auto editable = [](const char *name, const QString &text) {
        return Reading{QAccessible::EditableText, QString::fromUtf8(name), text, true};
    };
    const struct
    {
        const char *command;
        QList<Reading> fields;
    } cases[] = {
        {"showReleases",
         {editable("Change text", QStringLiteral("Fixed the crash on start")),
          editable("Change text", QString()),
          editable("German translation", QStringLiteral("Absturz beim Start behoben"))}},
        {"showConfiguration",
         {editable("Category title", QStringLiteral("Interface")),
          editable("French translation", QStringLiteral("Interface")),
          editable("Tag title", QStringLiteral("Beta")),
          editable("German translation", QStringLiteral("Beta"))}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.command);
        controller().menuCommands().action(QString::fromLatin1(c.command))->trigger();
        QCoreApplication::processEvents();
        for (const Reading &field : c.fields) {
            SCOPED_TRACE(described(field));
            QWidget *found = nullptr;
            QStringList read;
            for (QWidget *stop : test::tabStopsOf(window)) {
                const Reading reading = readingOf(stop);
                read.append(QString::fromStdString(described(reading)));
                if (reading == field)
                    found = stop;
            }
            ASSERT_TRUE(found) << read.join(QLatin1Char('\n')).toStdString();

            // Open, as a keyboard user opens it: the field that takes the
            // keyboard reads the same.
            found->setFocus(Qt::TabFocusReason);
            QTest::keyClick(found, Qt::Key_Return);
            QWidget *opened = QApplication::focusWidget();
            ASSERT_TRUE(opened);
            ASSERT_NE(opened, found) << describe(found).toStdString() << read.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(described(readingOf(opened)), described(field));
            opened->clearFocus();
            QTest::qWait(20);
        }
    }
}
