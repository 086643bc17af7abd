#pragma once

#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/ModelDocument.h"
#include "shell/TallyquillApp.h"
#include "shell/UserDialogs.h"

#include "platform/UserDefaults.h"

#include <QTemporaryDir>

#include <memory>

namespace tq::test {

// The application as a launch starts it (recovery copies in a private
// folder, fresh user defaults), showing its first document window without
// the release-notes sheet. The user defaults are cleared again at the end.
struct StartedApp {
    QTemporaryDir settings;
    std::unique_ptr<TallyquillApp> app;
    DocumentWindow *window = nullptr;

    StartedApp()
    {
        UserDefaults::standard().clear();
        app = std::make_unique<TallyquillApp>(std::make_unique<ModelDocumentFactory>(), std::make_unique<WidgetDialogs>(),
                                              settings.path() + QStringLiteral("/recovery"));
        app->start({});
        window = app->controller().windows().value(0);
        if (window) {
            window->show();
            window->document()->setShowAppChangelog(false);
        }
    }
    ~StartedApp()
    {
        app.reset();
        UserDefaults::standard().clear();
    }
};

} // namespace tq::test
