// The badges' plates and the focus plate of text editors, drawn by the
// widgets themselves: what shows, when, and in which colours.

#include "style/Appearance.h"
#include "style/FocusPlate.h"
#include "style/PlateLabel.h"

#include <QApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace tq;

namespace {

const QColor kPlate(0xe3, 0xdc, 0xc8);
const QColor kText(0x1d, 0x2b, 0x53);

// The colour in the middle of the widget's left edge, a pixel in:
// within the plate's straight side and away from any text.
QColor insideEdge(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    return image.pixelColor(QPoint(1, widget->height() / 2) * image.devicePixelRatio());
}

TEST(PlatesTest, AnEditorStandsOnItsPlateOnlyWhileItHasTheFocus)
{
    for (const Appearance::Theme theme : {Appearance::Theme::Dark, Appearance::Theme::Light}) {
        Appearance::instance().chooseTheme(theme);
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *editor = new QPlainTextEdit(QStringLiteral("Release notes"), &window);
        editor->setFrameShape(QFrame::NoFrame);
        auto *other = new QPushButton(QStringLiteral("Other"), &window);
        layout->addWidget(editor);
        layout->addWidget(other);
        FocusPlate::attach(editor)->setColors(kPlate, kText);
        window.resize(300, 200);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        const QColor view = window.palette().color(QPalette::Window);
        const QColor viewText = window.palette().color(QPalette::Text);

        other->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(insideEdge(editor), view);
        EXPECT_EQ(editor->palette().color(QPalette::Text), viewText);

        editor->setFocus();
        QCoreApplication::processEvents();
        ASSERT_TRUE(editor->hasFocus());
        EXPECT_EQ(insideEdge(editor), kPlate);
        EXPECT_EQ(editor->palette().color(QPalette::Text), kText);

        // Away again, it follows the view once more, also when the view's
        // colours change.
        other->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(insideEdge(editor), view);
        Appearance::instance().chooseTheme(theme == Appearance::Theme::Dark ? Appearance::Theme::Light
                                                                            : Appearance::Theme::Dark);
        QCoreApplication::processEvents();
        EXPECT_EQ(editor->palette().color(QPalette::Text), window.palette().color(QPalette::Text));
        EXPECT_NE(editor->palette().color(QPalette::Text), viewText);
    }
}

TEST(PlatesTest, ABadgeDrawsItsPlateBehindItsText)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *badge = new PlateLabel(QStringLiteral("de"), &window);
    badge->setContentsMargins(2, 0, 2, 0);
    layout->addWidget(badge);
    badge->setPlate(kPlate, kText);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(insideEdge(badge), kPlate);
    EXPECT_EQ(badge->palette().color(QPalette::WindowText), kText);

    // The same colours again change nothing, so a badge that sets them
    // when its palette changes does not set them for ever.
    int paletteChanges = 0;
    struct Counter : QObject {
        int &count;
        explicit Counter(int &c) : count(c) {}
        bool eventFilter(QObject *, QEvent *event) override
        {
            count += event->type() == QEvent::PaletteChange;
            return false;
        }
    } counter(paletteChanges);
    badge->installEventFilter(&counter);
    badge->setPlate(kPlate, kText);
    EXPECT_EQ(paletteChanges, 0);
    badge->setPlate(kPlate, Qt::black);
    EXPECT_EQ(paletteChanges, 1);

    // A text colour that is the view's own as well stays the badge's when
    // the view's colours change.
    QPalette view = window.palette();
    view.setColor(QPalette::WindowText, kText);
    window.setPalette(view);
    PlateLabel second(QStringLiteral("fr"), &window);
    second.setPlate(kPlate, kText);
    view.setColor(QPalette::WindowText, Qt::white);
    window.setPalette(view);
    EXPECT_EQ(second.palette().color(QPalette::WindowText), kText);
}

} // namespace
