#pragma once

#include <QObject>
#include <QStringList>

#include <memory>

namespace tq {

class DocumentController;
class DocumentFactory;
class UserDialogs;
struct SharedState;

// The application: its shared state, appearance, fonts and document
// machinery. start() does what a launch does: applies the stored appearance,
// registers the subsystems' panels, offers recovered documents, opens the
// documents named on the command line (or one new document) and logs the
// launch lines.
class TallyquillApp : public QObject
{
    Q_OBJECT
public:
    TallyquillApp(std::unique_ptr<DocumentFactory> factory, std::unique_ptr<UserDialogs> dialogs,
                  const QString &recoveryRoot = QString(), QObject *parent = nullptr);
    ~TallyquillApp() override;

    // `arguments` are the program's arguments without the program name.
    void start(const QStringList &arguments);

    // The files among the arguments ("testing" and options are not files).
    static QStringList fileArguments(const QStringList &arguments);

    SharedState &shared() const { return *m_shared; }
    DocumentController &controller() const { return *m_controller; }
    UserDialogs &dialogs() const { return *m_dialogs; }

private:
    std::unique_ptr<SharedState> m_shared;
    std::unique_ptr<DocumentFactory> m_factory;
    std::unique_ptr<UserDialogs> m_dialogs;
    std::unique_ptr<DocumentController> m_controller;
};

} // namespace tq
