#pragma once

#include "ShellFakes.h"

#include "shell/DocumentController.h"
#include "shell/MenuCommands.h"
#include "shell/SharedState.h"

#include "platform/UserDefaults.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tq::test {

// A document controller on fake documents and dialogs, with its recovery
// copies in a private folder.
class ShellFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UserDefaults::standard().clear();
        controller = std::make_unique<DocumentController>(factory, dialogs, shared, recoveryDir.path());
    }
    void TearDown() override
    {
        controller.reset();
        UserDefaults::standard().clear();
    }

    QAction *action(const char *name) const
    {
        QAction *found = controller->menuCommands().action(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // A menu text as the menu shows it: "&&" is an "&", a single "&" marks
    // the mnemonic and is not shown.
    static QString shown(const QString &text)
    {
        QString result;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text.at(i) == QLatin1Char('&') && ++i >= text.size())
                break;
            result.append(text.at(i));
        }
        return result;
    }
    FakeDocument *documentOf(DocumentWindow *window) const { return static_cast<FakeDocument *>(window->document()); }

    QTemporaryDir recoveryDir;
    FakeFactory factory;
    FakeDialogs dialogs;
    SharedState shared;
    std::unique_ptr<DocumentController> controller;
};

} // namespace tq::test
