#include "ShellFakes.h"

#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/MenuCommands.h"
#include "shell/ModelDocument.h"
#include "shell/SharedState.h"
#include "shell/ShellCommands.h"

#include "model/Change.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/PublishTarget.h"
#include "model/Release.h"

#include "platform/UserDefaults.h"

#include <QAction>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace tq::test {
namespace {

// The shell on the real document model.
class ModelDocumentTest : public ::testing::Test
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
        ShellCommands::setPublishChangelog({});
        UserDefaults::standard().clear();
    }
    QAction *action(const char *name) { return controller->menuCommands().action(QString::fromLatin1(name)); }

    QTemporaryDir recoveryDir;
    QTemporaryDir files;
    ModelDocumentFactory factory;
    FakeDialogs dialogs;
    SharedState shared;
    std::unique_ptr<DocumentController> controller;
};

TEST_F(ModelDocumentTest, DocumentAddressesFollowSaving)
{
    DocumentWindow *window = controller->newDocument();
    const ChangelogPtr changelog = window->document()->changelog();
    ASSERT_NE(changelog, nullptr);
    auto target = std::make_shared<PublishTarget>();
    changelog->config()->setTargets({target});
    window->hide();
    window->show();
    EXPECT_FALSE(changelog->documentURL().has_value());
    EXPECT_FALSE(target->documentURL().has_value());

    dialogs.saveAnswer = files.filePath(QStringLiteral("model.tallyquill"));
    ASSERT_TRUE(controller->saveAs(window));
    EXPECT_EQ(changelog->documentURL(), QUrl::fromLocalFile(dialogs.saveAnswer));
    EXPECT_EQ(target->documentURL(), QUrl::fromLocalFile(dialogs.saveAnswer));

    // What was saved opens again.
    DocumentWindow *again = nullptr;
    {
        DocumentController second(factory, dialogs, shared, recoveryDir.path() + QStringLiteral("/2"));
        again = second.openFile(dialogs.saveAnswer);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->document()->changelog()->id(), changelog->id());
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

TEST_F(ModelDocumentTest, EditsOfTheModelMarkTheWindowAndViewStateDoesNot)
{
    DocumentWindow *window = controller->newDocument();
    const ChangelogPtr changelog = window->document()->changelog();
    emit changelog->viewStateChanged();
    EXPECT_FALSE(window->isEdited());
    emit changelog->contentChanged();
    EXPECT_TRUE(window->isEdited());
}

TEST_F(ModelDocumentTest, AddChangeAppendsAnEmptyChangeOfTheType)
{
    DocumentWindow *window = controller->newDocument();
    const ChangelogPtr changelog = window->document()->changelog();
    ASSERT_FALSE(changelog->releases().isEmpty());
    const ReleasePtr release = changelog->releases().constFirst();
    const qsizetype before = release->changes().size();
    shared.releaseState.setSelectedRelease(release);

    action("addChange_5")->trigger(); // Alt+Shift+F
    ASSERT_EQ(release->changes().size(), before + 1);
    const ChangePtr added = release->changes().constLast();
    EXPECT_EQ(added->type(), TypeEnum::Fixed);
    EXPECT_TRUE(added->content().isEmpty());
    EXPECT_EQ(window->shownPanel(), Panel::Changes);
    EXPECT_TRUE(window->isEdited());

    action("addRelease")->trigger();
    EXPECT_TRUE(changelog->showAddReleasePanel());
}

TEST_F(ModelDocumentTest, PublishCommandShowsThePublisherAndRunsTheRegisteredRun)
{
    UserDefaults::standard().setLastUsedPanel(1);
    DocumentWindow *window = controller->newDocument();
    DocumentWindow *published = nullptr;
    ShellCommands::setPublishChangelog([&](DocumentWindow *w) {
        EXPECT_EQ(w->shownPanel(), Panel::Publish); // shown before the run
        published = w;
    });
    action("publishChangelog")->trigger();
    EXPECT_EQ(published, window);
    EXPECT_EQ(UserDefaults::standard().lastUsedPanel(), 1);
}

} // namespace
} // namespace tq::test
