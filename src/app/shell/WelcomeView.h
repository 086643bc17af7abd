#pragma once

#include "PanelContext.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class QToolButton;
class QPushButton;

namespace tq {

class PageDots;
class PictureView;

// The welcome panel: the product name and maker, a slide show of five
// pictures with arrows and page dots, a "Start" button, and in the window's
// toolbar the title "Welcome" with four buttons that open the releases,
// publisher, templates and configuration panels. The page's buttons remember
// the chosen panel in "lastUsedPanel".
class WelcomeView : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeView(const PanelContext &context, QWidget *parent = nullptr);

    static QStringList pages();
    int index() const { return m_index; }

    // Page buttons, for tests.
    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QPushButton *startButton() const { return m_start; }
    // The dot colour names, first to last.
    QStringList dotColorNames() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void showPage(int index);
    void openPanel(Panel panel);
    void applyColors();

    PanelContext m_context;
    int m_index = 0;
    QLabel *m_name = nullptr;
    QLabel *m_logo = nullptr;
    QLabel *m_maker = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    PictureView *m_picture = nullptr;
    PageDots *m_dots = nullptr;
    QWidget *m_startBar = nullptr;
    QPushButton *m_start = nullptr;
    QList<QToolButton *> m_toolButtons;
};

} // namespace tq
