#pragma once

// The application as the accessibility tests start it, and what assistive
// technology reads of a control.

#include "StartedApp.h"

#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/MenuCommands.h"
#include "shell/ModelDocument.h"

#include "config/Vocabulary.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/Template.h"
#include "previews/PreviewView.h"
#include "templates/TemplateManagerView.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tq::test {

inline QString describe(const QWidget *widget)
{
    return QString::fromLatin1(widget->metaObject()->className()) + QLatin1Char(' ') + widget->objectName()
           + QStringLiteral(" tooltip \"") + widget->toolTip() + QLatin1Char('"');
}

// What assistive technology reads of a control: its role, its name and its
// text (an editable text's, or else its value).
struct Reading
{
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString text;
    bool editable = false;

    bool operator==(const Reading &other) const = default;
};

inline Reading readingOf(QWidget *widget)
{
    Reading reading;
    QAccessibleInterface *node = QAccessible::queryAccessibleInterface(widget);
    if (!node)
        return reading;
    reading.role = node->role();
    reading.name = node->text(QAccessible::Name);
    reading.editable = node->state().editable;
    if (QAccessibleTextInterface *text = node->textInterface())
        reading.text = text->text(0, text->characterCount());
    else
        reading.text = node->text(QAccessible::Value);
    return reading;
}

inline std::string described(const Reading &reading)
{
    return QStringLiteral("role %1 \"%2\" text \"%3\"%4")
        .arg(int(reading.role))
        .arg(reading.name, reading.text, reading.editable ? QStringLiteral(" editable") : QString())
        .toStdString();
}

// The application started on fresh user defaults, with its first document
// window shown.
class AccessibilityFixture : public ::testing::Test
{
protected:
    DocumentWindow *startWindow()
    {
        m_started = std::make_unique<StartedApp>();
        if (m_started->window)
            m_started->window->document()->sendViewChange();
        return m_started->window;
    }
    // The window, with the release notes that a first launch opens over it
    // closed, and asked to become the active window.
    DocumentWindow *startWindowWithoutSheets()
    {
        DocumentWindow *window = startWindow();
        if (!window)
            return nullptr;
        QCoreApplication::processEvents();
        for (QDialog *sheet : window->findChildren<QDialog *>())
            sheet->reject();
        window->activateWindow();
        return window;
    }
    DocumentController &controller() { return m_started->app->controller(); }
    void TearDown() override { m_started.reset(); }

    // Shows the panel `command` shows with the web preview of a template of
    // `kind` (in the templates panel: that template in its editor), and
    // returns the web view once it holds its page; null when it never did.
    QWidget *showWebPreview(DocumentWindow *window, const char *command, const QString &kind)
    {
        TemplatePtr shown;
        for (const TemplatePtr &templ : window->document()->changelog()->templates()) {
            if (templ && !templ->trash() && templ->type() == kind)
                shown = templ;
        }
        if (!shown)
            return nullptr;
        controller().menuCommands().action(QString::fromLatin1(command))->trigger();
        QCoreApplication::processEvents();
        QWidget *panel = window->panelWidget();
        if (auto *templates = qobject_cast<TemplateManagerView *>(panel))
            templates->select(shown);
        if (auto *previews = panel->findChild<PreviewView *>()) {
            for (int i = 0; i < previews->tabs()->count(); ++i) {
                if (previews->templateAt(i) == shown)
                    previews->tabs()->setCurrentIndex(i);
            }
        }
        QWidget *view = nullptr;
        const bool shownPage = QTest::qWaitFor([&] {
            for (QWidget *widget : panel->findChildren<QWidget *>()) {
                if (widget->inherits("QWebEngineView") && widget->isVisible() && widget->focusProxy())
                    view = widget;
            }
            return view != nullptr;
        }, 10000);
        return shownPage ? view : nullptr;
    }

    // Fills the window's document with what every panel lists: changes
    // with a text, an empty one, translations, a category and a tag with
    // theirs, translations of the title.
    static void fill(Changelog &changelog)
    {
        const ReleasePtr release = changelog.releases().value(0);
        ASSERT_TRUE(release);
        // The empty change first: an empty change added last opens its text
        // for typing, as after "+".
        release->appendChange(Change::create(TypeEnum::Feature, QString()));
        const ChangePtr fixed = Change::create(TypeEnum::Fixed, QStringLiteral("Fixed the crash on start"));
        fixed->addTranslation(QStringLiteral("de"), changelog);
        fixed->translations().constFirst()->setTranslation(QStringLiteral("Absturz beim Start behoben"));
        release->appendChange(fixed);
        const CategoryPtr category = Vocabulary::addCategory(*changelog.config());
        category->setTitle(QStringLiteral("Interface"));
        category->addTranslation(QStringLiteral("fr"), changelog);
        const TagPtr tag = Vocabulary::addTag(*changelog.config());
        tag->setTitle(QStringLiteral("Beta"));
        tag->addTranslation(QStringLiteral("de"), changelog);
        changelog.config()->addTitleTranslation(QStringLiteral("de"));
        emit changelog.contentChanged();
    }

private:
    std::unique_ptr<StartedApp> m_started;
};


} // namespace tq::test
