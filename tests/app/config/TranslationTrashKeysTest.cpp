#include "config/ConfigManagerView.h"
#include "config/TranslationListView.h"
#include "config/TranslationRow.h"
#include "config/VocabularyRowView.h"
#include "releases/TranslationWidgets.h"
#include "templates/TemplateTranslationList.h"

#include "model/Category.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Template.h"
#include "shell/TemplateState.h"
#include "shell/TrashShowState.h"
#include "style/ButtonKeys.h"
#include "style/FocusInView.h"

#include <QApplication>
#include <QScrollArea>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>

using namespace tq;

namespace {

// What the application's style installs for the keyboard (Return on
// buttons, the focus kept in view), for editors tested alone.
struct KeyboardAids
{
    KeyboardAids()
    {
        ButtonKeys::install();
        FocusInView::install();
    }
    ~KeyboardAids()
    {
        ButtonKeys::uninstall();
        FocusInView::uninstall();
    }
};

// One editor of a translatable object with a German translation, shown as
// the panels show their editors: in a column that scrolls (and takes the
// focus on a click), in a shown, active window.
struct EditorWindow
{
    KeyboardAids aids;
    std::shared_ptr<Changelog> changelog = std::make_shared<Changelog>();
    TrashShowState trash;
    TemplateState templateState;
    QWidget window;
    QScrollArea *column = new QScrollArea(&window);
    QWidget *content = new QWidget;
    LocalizationPtr german = Localization::create(QStringLiteral("de"), QStringLiteral("Hallo"));

    EditorWindow()
    {
        new QVBoxLayout(content);
        column->setWidgetResizable(true);
        column->setWidget(content);
        window.resize(1400, 700);
        column->setGeometry(0, 0, 1400, 700);
    }

    void show()
    {
        content->layout()->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
};

// The kinds of editors that list translation rows: what each makes in the
// window, the row of its German translation, and whether that translation
// has been removed (moved to the trash, or out of its list at once).
struct Kind
{
    const char *name;
    std::function<TranslationRow *(EditorWindow &)> build;
    std::function<bool(EditorWindow &)> removed;
};

TranslationRow *onlyRow(const QWidget *editor)
{
    const QList<TranslationRow *> rows = editor->findChildren<TranslationRow *>();
    return rows.size() == 1 ? rows.first() : nullptr;
}

TranslationRow *releaseRow(EditorWindow &w, bool textEditor)
{
    QWidget *row = TranslationWidgets::translationRow(
        w.changelog, w.german, textEditor, [](const LocalizationPtr &t) { t->setTrash(true); }, w.content);
    w.content->layout()->addWidget(row);
    return qobject_cast<TranslationRow *>(row);
}

TranslationRow *templateRow(EditorWindow &w, const QString &type)
{
    const TemplatePtr templ = Template::create(type, QStringLiteral("md"), QStringLiteral("Notes"), QString(),
                                               AttributedString(), {w.german});
    w.changelog->setTemplates({{templ->idText(), templ}});
    TemplatePanelServices services;
    services.changelog = w.changelog;
    services.trashShowState = &w.trash;
    services.templateState = &w.templateState;
    auto *list = new TemplateTranslationList(services, templ, w.content);
    list->setMinimumHeight(400);
    w.content->layout()->addWidget(list);
    return onlyRow(list);
}

QList<Kind> kinds()
{
    const auto inTrash = [](EditorWindow &w) { return w.german->trash(); };
    return {
        {"category",
         [](EditorWindow &w) -> TranslationRow * {
             const CategoryPtr category = Category::create(QStringLiteral("Security"), {w.german});
             w.changelog->config()->setCategoryList({category});
             auto *row = new VocabularyRowView(w.changelog, VocabularyItem(category), &w.trash, w.content);
             w.content->layout()->addWidget(row);
             return onlyRow(row);
         },
         inTrash},
        {"changelog title",
         [](EditorWindow &w) -> TranslationRow * {
             w.changelog->config()->setTitleTranslations({w.german});
             ConfigManagerView::Services services;
             services.changelog = w.changelog;
             services.trash = &w.trash;
             auto *panel = new ConfigManagerView(std::move(services), w.content);
             panel->setMinimumHeight(600);
             w.content->layout()->addWidget(panel);
             return qobject_cast<TranslationRow *>(panel->titleTranslations()->rowFor(w.german));
         },
         [](EditorWindow &w) { return w.changelog->config()->titleTranslations().isEmpty(); }},
        {"release description", [](EditorWindow &w) { return releaseRow(w, true); }, inTrash},
        {"change", [](EditorWindow &w) { return releaseRow(w, false); }, inTrash},
        {"text template", [](EditorWindow &w) { return templateRow(w, Template::kMarkdown); }, inTrash},
        {"rich-text template", [](EditorWindow &w) { return templateRow(w, Template::kRichText); }, inTrash},
    };
}

// Tab or Shift+Tab from the focused control; a rich-text editor, where Tab
// types a tab, is left with Ctrl.
void tab(bool forward)
{
    QWidget *from = QApplication::focusWidget();
    Qt::KeyboardModifiers modifiers = forward ? Qt::NoModifier : Qt::ShiftModifier;
    if (qobject_cast<QTextEdit *>(from))
        modifiers |= Qt::ControlModifier;
    QTest::keyClick(from, forward ? Qt::Key_Tab : Qt::Key_Backtab, modifiers);
}

} // namespace

// Opened with Return, a translation's line leads Tab to its trash button
// and back; Space or Return on the button removes the translation.
TEST(TranslationRow, TheTrashButtonFollowsTheOpenLineAndTakesTheKeyboard)
{
    for (const Kind &kind : kinds()) {
        for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Return}) {
            SCOPED_TRACE(std::string(kind.name) + (key == Qt::Key_Space ? ", Space" : ", Return"));
            EditorWindow w;
            TranslationRow *row = kind.build(w);
            ASSERT_NE(row, nullptr);
            w.show();

            row->setFocus(Qt::TabFocusReason);
            QTest::keyClick(row, Qt::Key_Return);
            ASSERT_TRUE(row->isEditing());
            QWidget *control = row->textControl();
            ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); }, 2000));
            tab(true);
            QTest::qWait(20);
            ASSERT_EQ(QApplication::focusWidget(), row->trashButton());
            EXPECT_TRUE(row->isEditing());
            tab(false);
            EXPECT_EQ(QApplication::focusWidget(), control);
            tab(true);
            ASSERT_EQ(QApplication::focusWidget(), row->trashButton());

            QTest::keyClick(row->trashButton(), key);
            EXPECT_TRUE(QTest::qWaitFor([&] { return kind.removed(w); }, 2000));
            // The keyboard stays in the window.
            QTest::qWait(20);
            EXPECT_NE(QApplication::focusWidget(), nullptr);
        }
    }
}

// A click on the trash button removes the translation, also when the button
// is held a moment before it is released.
TEST(TranslationRow, AClickOnTheTrashButtonAlwaysRemovesTheTranslation)
{
    for (const Kind &kind : kinds()) {
        SCOPED_TRACE(kind.name);
        EditorWindow w;
        TranslationRow *row = kind.build(w);
        ASSERT_NE(row, nullptr);
        w.show();

        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() / 2, 6));
        ASSERT_TRUE(row->isEditing());
        QWidget *control = row->textControl();
        ASSERT_TRUE(QTest::qWaitFor([control] { return control->hasFocus(); }, 2000));
        QToolButton *trash = row->trashButton();
        ASSERT_TRUE(trash->isVisible());
        // Through the window, as the platform delivers a click: the release
        // goes to what is under the pointer then.
        QWindow *window = w.window.windowHandle();
        const QPoint middle = trash->mapTo(&w.window, trash->rect().center());
        QTest::mousePress(window, Qt::LeftButton, {}, middle);
        QTest::qWait(100);
        QTest::mouseRelease(window, Qt::LeftButton, {}, middle);
        EXPECT_TRUE(QTest::qWaitFor([&] { return kind.removed(w); }, 2000));
    }
}
