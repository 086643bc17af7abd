#include "style/ButtonKeys.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace tq {
namespace {

// A window (or a dialog, whose default button is "OK") with one control of
// each kind; every button counts its clicks.
struct Form {
    std::unique_ptr<QWidget> window;
    QPushButton *ok = nullptr;
    QPushButton *push = nullptr;
    QPushButton *autoDefault = nullptr;
    QToolButton *tool = nullptr;
    QPlainTextEdit *text = nullptr;
    QLineEdit *line = nullptr;
    int clicks = 0;
    int lineReturns = 0;

    explicit Form(bool dialog)
    {
        window = dialog ? std::make_unique<QDialog>() : std::make_unique<QWidget>();
        auto *layout = new QVBoxLayout(window.get());
        const auto counted = [this, &layout](auto *button) {
            QObject::connect(button, &QAbstractButton::clicked, window.get(), [this]() { ++clicks; });
            layout->addWidget(button);
            return button;
        };
        push = counted(new QPushButton(QStringLiteral("Push"), window.get()));
        push->setAutoDefault(false);
        autoDefault = counted(new QPushButton(QStringLiteral("Auto default"), window.get()));
        autoDefault->setAutoDefault(true);
        tool = counted(new QToolButton(window.get()));
        tool->setFocusPolicy(Qt::StrongFocus);
        ok = new QPushButton(QStringLiteral("OK"), window.get());
        ok->setDefault(dialog);
        layout->addWidget(ok);
        text = new QPlainTextEdit(window.get());
        layout->addWidget(text);
        line = new QLineEdit(window.get());
        QObject::connect(line, &QLineEdit::returnPressed, window.get(), [this]() { ++lineReturns; });
        layout->addWidget(line);
        window->show();
        QApplication::setActiveWindow(window.get());
    }
};

// Return and keypad Enter press the focused push or tool button once, in a
// window or a dialog (not the dialog's default button instead); a control
// that uses Return keeps it, and Return with Ctrl or Alt presses nothing.
TEST(ButtonKeys, ReturnAndEnterPressTheFocusedButtonOnly)
{
    ButtonKeys::install();
    struct Case {
        const char *name;
        bool dialog;
        std::function<QWidget *(Form &)> focus;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int clicks;
    };
    const auto push = [](Form &f) -> QWidget * { return f.push; };
    const Case cases[] = {
        {"push button, Return", false, push, Qt::Key_Return, Qt::NoModifier, 1},
        {"push button, keypad Enter", false, push, Qt::Key_Enter, Qt::KeypadModifier, 1},
        {"tool button, Return", false, [](Form &f) -> QWidget * { return f.tool; }, Qt::Key_Return, Qt::NoModifier, 1},
        {"push button in a dialog", true, push, Qt::Key_Return, Qt::NoModifier, 1},
        {"auto-default button in a dialog", true, [](Form &f) -> QWidget * { return f.autoDefault; }, Qt::Key_Return,
         Qt::NoModifier, 1},
        {"tool button in a dialog, Enter", true, [](Form &f) -> QWidget * { return f.tool; }, Qt::Key_Enter,
         Qt::KeypadModifier, 1},
        {"Ctrl+Return", false, push, Qt::Key_Return, Qt::ControlModifier, 0},
        {"Alt+Return", false, push, Qt::Key_Return, Qt::AltModifier, 0},
        {"multi-line text", false, [](Form &f) -> QWidget * { return f.text; }, Qt::Key_Return, Qt::NoModifier, 0},
        {"line edit", false, [](Form &f) -> QWidget * { return f.line; }, Qt::Key_Return, Qt::NoModifier, 0},
    };
    for (const Case &c : cases) {
        Form form(c.dialog);
        int okClicks = 0;
        QObject::connect(form.ok, &QPushButton::clicked, [&okClicks]() { ++okClicks; });
        QWidget *focus = c.focus(form);
        focus->setFocus(Qt::TabFocusReason);
        if (!focus->hasFocus())
            GTEST_SKIP() << "the platform gives no keyboard focus";
        QTest::keyClick(focus, c.key, c.modifiers);
        EXPECT_EQ(form.clicks, c.clicks) << c.name;
        if (c.clicks > 0)
            EXPECT_EQ(okClicks, 0) << c.name;
        if (focus == form.text)
            EXPECT_EQ(form.text->toPlainText(), QStringLiteral("\n")) << c.name;
        if (focus == form.line)
            EXPECT_EQ(form.lineReturns, 1) << c.name;
    }
    ButtonKeys::uninstall();
}

} // namespace
} // namespace tq
