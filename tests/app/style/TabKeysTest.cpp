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

template <typename Editor>
QString textOf(Editor *editor)
{
    return editor->toPlainText();
}

template <typename Editor>
void checkMoves(TabKeys::Mode mode, const Key &key, bool forward)
{
    Form<Editor> form(mode);
    if (!form.editor->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    QTest::keyClicks(form.editor, QStringLiteral("ab"));
    QTest::keyClick(form.editor, key.key, key.modifiers);
    EXPECT_EQ(textOf(form.editor), QStringLiteral("ab")) << key.name;
    EXPECT_TRUE((forward ? form.after : form.before)->hasFocus()) << key.name;
}

template <typename Editor>
void checkTypes(TabKeys::Mode mode, const Key &key)
{
    Form<Editor> form(mode);
    if (!form.editor->hasFocus())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    QTest::keyClicks(form.editor, QStringLiteral("ab"));
    QTest::keyClick(form.editor, key.key, key.modifiers);
    EXPECT_EQ(textOf(form.editor), QStringLiteral("ab\t")) << key.name;
    EXPECT_TRUE(form.editor->hasFocus()) << key.name;
}

TEST(TabKeys, InAFieldWithoutTabsEveryTabKeyMovesTheFocus)
{
    for (const Key &key : {kTab, kControlTab}) {
        checkMoves<QPlainTextEdit>(TabKeys::Mode::MoveFocus, key, true);
        checkMoves<QTextEdit>(TabKeys::Mode::MoveFocus, key, true);
    }
    for (const Key &key : {kBacktab, kControlBacktab}) {
        checkMoves<QPlainTextEdit>(TabKeys::Mode::MoveFocus, key, false);
        checkMoves<QTextEdit>(TabKeys::Mode::MoveFocus, key, false);
    }
}

TEST(TabKeys, InATemplateTabTypesATabAndControlTabMovesTheFocus)
{
    checkTypes<QPlainTextEdit>(TabKeys::Mode::TypeTab, kTab);
    checkTypes<QTextEdit>(TabKeys::Mode::TypeTab, kTab);
    checkMoves<QPlainTextEdit>(TabKeys::Mode::TypeTab, kControlTab, true);
    checkMoves<QTextEdit>(TabKeys::Mode::TypeTab, kControlTab, true);
    checkMoves<QPlainTextEdit>(TabKeys::Mode::TypeTab, kControlBacktab, false);
    checkMoves<QTextEdit>(TabKeys::Mode::TypeTab, kControlBacktab, false);

    // After moving on, Tab is typed again.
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
