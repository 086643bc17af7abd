#pragma once

#include "PublisherServices.h"

#include "model/ModelTypes.h"
#include "model/ChangeSignal.h"
#include "platform/DelayedTask.h"

#include <QFrame>

class QCheckBox;
class QLabel;
class QToolButton;

namespace tq {

class BusyIndicator;

// One publishing target in the publisher panel: its kind, file name,
// template, language and destination, with buttons to publish it, re-point
// it at another template, choose another destination file, switch it on or
// off for runs, and remove it. The second line shows the row's messages.
class TargetListRowView : public QFrame
{
    Q_OBJECT
public:
    // Seconds between pressing publish or trash and the action.
    static constexpr double kActionDelay = 0.5;
    // Seconds after its latest action at which the row's message is cleared.
    static inline double messageClearDelay = 5.0;

    TargetListRowView(const PublisherServices &services, PublishTargetPtr target, QWidget *parent = nullptr);
    ~TargetListRowView() override;

    const PublishTargetPtr &target() const { return m_target; }
    QString messages() const { return m_messages; }
    bool isPublishing() const { return m_publishing; }

    // The texts the row shows, for tests and accessibility.
    QString fileNameText() const;
    QString destinationText() const;
    QString templateMenuText() const;
    // The languages the language menu offers: the codes in use and the
    // document's default language, ordered by their English names.
    QStringList languageCodes() const;
    // The name of a language in the user's language, or "Script not found".
    static QString displayName(const QString &code);
    // The symbol and colour of the kind badge.
    static QString symbolForKind(const QString &kind);
    static QString colorForKind(const QString &kind);

    // The row's actions, as its buttons and menus trigger them.
    void publishTarget();
    void removeTarget();
    void setPublishSwitch(bool on);
    void chooseLanguage(const QString &code);
    void chooseTemplate(const TemplatePtr &templ);
    void chooseDestination();

    // Re-reads the target and the document.
    void refresh();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void build();
    void setMessages(const QString &messages);
    void setPublishing(bool publishing);
    // Starts the delayed action: `startText` at once, the action's text after
    // half a second, and a clear five seconds after this latest action.
    void runDelayed(const QString &startText, std::function<QString()> action);
    void restartClear();
    void fillTemplateMenu();
    void fillLanguageMenu();
    void updateBadge();
    void scheduleRefresh();
    void announceEdit();

    PublisherServices m_services;
    PublishTargetPtr m_target;
    QString m_messages;
    bool m_publishing = false;
    bool m_refreshScheduled = false;
    DelayedTask m_clear;
    Subscription m_targetSubscription;

    QWidget *m_badge = nullptr;
    QLabel *m_badgeIcon = nullptr;
    BusyIndicator *m_busy = nullptr;
    QLabel *m_fileName = nullptr;
    QLabel *m_kind = nullptr;
    QToolButton *m_templateMenu = nullptr;
    QCheckBox *m_publishSwitch = nullptr;
    QToolButton *m_publishButton = nullptr;
    QToolButton *m_languageMenu = nullptr;
    QToolButton *m_trashButton = nullptr;
    QLabel *m_destination = nullptr;
    QLabel *m_message = nullptr;
    QToolButton *m_destinationButton = nullptr;
};

} // namespace tq
