#include "style/TabKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace tq {
namespace {

// A field before and after the multi-line editor, so that the focus has
// somewhere to go either way.
template <typename Editor>
struct Form {
    QWidget window;
    QLineEdit *before = new QLineEdit(&window);
    Editor *editor = new Editor(&window);
    QLineEdit *after = new QLineEdit(&window);

    explicit Form(TabKeys::Mode mode)
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(editor);
        layout->addWidget(after);
        TabKeys::install(editor, mode);
        window.show();
        QApplication::setActiveWindow(&window);
        editor->setFocus(Qt::OtherFocusReason);
    }
};

struct Key {
    const char *name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

const Key kTab{"Tab", Qt::Key_Tab, Qt::NoModifier};
const Key kBacktab{"Shift+Tab", Qt::Key_Backtab, Qt::ShiftModifier};
const Key kControlTab{"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier};
const Key kControlBacktab{"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier};

// Where the focus is after the key: a tab typed keeps it in the editor.
enum class Lands { Before, InEditor, After };

template <typename Editor>
void check(TabKeys::Mode mode, const Key &key, Lands lands)
{
    Form<Editor> form(mode);
    if (!form.editor->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    QTest::keyClicks(form.editor, QStringLiteral("ab"));
    QTest::keyClick(form.editor, key.key, key.modifiers);
    const bool typed = lands == Lands::InEditor;
    EXPECT_EQ(form.editor->toPlainText(), typed ? QStringLiteral("ab\t") : QStringLiteral("ab")) << key.name;
    QWidget *focus = lands == Lands::Before  ? static_cast<QWidget *>(form.before)
                     : lands == Lands::After ? static_cast<QWidget *>(form.after)
                                             : static_cast<QWidget *>(form.editor);
    EXPECT_TRUE(focus->hasFocus()) << key.name;
}

void checkBoth(TabKeys::Mode mode, const Key &key, Lands lands)
{
    check<QPlainTextEdit>(mode, key, lands);
    check<QTextEdit>(mode, key, lands);
}

TEST(TabKeys, InAFieldWithoutTabsEveryTabKeyMovesTheFocus)
{
    for (const Key &key : {kTab, kControlTab})
        checkBoth(TabKeys::Mode::MoveFocus, key, Lands::After);
    for (const Key &key : {kBacktab, kControlBacktab})
        checkBoth(TabKeys::Mode::MoveFocus, key, Lands::Before);
}

TEST(TabKeys, InATemplateTabTypesATabAndControlTabMovesTheFocus)
{
    checkBoth(TabKeys::Mode::TypeTab, kTab, Lands::InEditor);
    checkBoth(TabKeys::Mode::TypeTab, kControlTab, Lands::After);
    checkBoth(TabKeys::Mode::TypeTab, kControlBacktab, Lands::Before);

    // After moving on and back, Tab is typed again.
    Form<QPlainTextEdit> form(TabKeys::Mode::TypeTab);
    if (!form.editor->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    QTest::keyClick(form.editor, Qt::Key_Tab, Qt::ControlModifier);
    form.editor->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(form.editor, Qt::Key_Tab);
    EXPECT_EQ(form.editor->toPlainText(), QStringLiteral("\t"));
    EXPECT_TRUE(TabKeys::typeTabHint().contains(QKeySequence(Qt::CTRL | Qt::Key_Tab).toString(QKeySequence::NativeText)));
}

} // namespace
} // namespace tq
