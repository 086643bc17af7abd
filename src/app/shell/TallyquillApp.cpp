#include "TallyquillApp.h"

#include "AppResources.h"
#include "platform/EnglishPlurals.h"

#include "style/Appearance.h"
#include "DocumentController.h"
#include "DocumentWindow.h"
#include "style/Fonts.h"
#include "PanelFactory.h"
#include "SharedState.h"
#include "ShellDocument.h"
#include "UserDialogs.h"

#include "platform/Logger.h"

#include <QCoreApplication>
#include <QUrl>

namespace tq {

TallyquillApp::TallyquillApp(std::unique_ptr<DocumentFactory> factory, std::unique_ptr<UserDialogs> dialogs,
                             const QString &recoveryRoot, QObject *parent)
    : QObject(parent),
      m_shared(std::make_unique<SharedState>()),
      m_factory(std::move(factory)),
      m_dialogs(std::move(dialogs))
{
    EnglishPlurals::install();
    m_controller = std::make_unique<DocumentController>(*m_factory, *m_dialogs, *m_shared, recoveryRoot);
    connect(qApp, &QCoreApplication::aboutToQuit, this, []() {
        Logger::viewCycle().debug(QStringLiteral("👋 applicationWillTerminate"));
    });
}

TallyquillApp::~TallyquillApp()
{
    m_controller.reset();
}

QStringList TallyquillApp::fileArguments(const QStringList &arguments)
{
    QStringList files;
    bool onlyFiles = false;
    for (const QString &argument : arguments) {
        if (!onlyFiles && argument == QLatin1String("--")) {
            onlyFiles = true;
            continue;
        }
        if (!onlyFiles && (argument == QLatin1String("testing") || argument.startsWith(QLatin1Char('-'))))
            continue;
        // The desktop may hand over file addresses.
        const QUrl url(argument);
        files.append(url.isLocalFile() ? url.toLocalFile() : argument);
    }
    return files;
}

void TallyquillApp::start(const QStringList &arguments)
{
    ensureAppResources();
    static bool extensionsRegistered = false;
    if (!extensionsRegistered) {
        registerShellExtensions();
        extensionsRegistered = true;
    }
    Fonts::install();
    Appearance::instance().applyStoredTheme();
    if (arguments.contains(QStringLiteral("testing")))
        Logger::global().debug(QStringLiteral("✅ testing"));

    m_controller->prepareNewDocument();
    m_controller->offerRecovery();
    const QStringList files = fileArguments(arguments);
    for (const QString &file : files)
        m_controller->openFile(file);
    // With no file named, one new document; when every named file failed to
    // open (each said why), there is nothing to show.
    if (m_controller->windows().isEmpty()) {
        if (files.isEmpty())
            m_controller->newDocument();
        else
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    }
    Logger::viewCycle().info(QStringLiteral("✅ applicationDidFinishLaunching"));
}

} // namespace tq
