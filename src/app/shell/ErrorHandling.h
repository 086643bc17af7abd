#pragma once

#include <QObject>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

namespace tq {

// An alert item of a window's error presenter.
struct ErrorAlert
{
    QUuid id = QUuid::createUuid();
    QString message;
    std::function<void()> dismissAction;
};

// A window's error presenter: while currentAlert holds an item, the window
// shows a modal alert titled "Error" with the item's message and one "Ok"
// button, which runs the item's action and clears currentAlert. Every view of
// a window reaches it through DocumentWindow::errorHandling().
class ErrorHandling : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<ErrorAlert> &currentAlert() const { return m_current; }
    void setCurrentAlert(std::optional<ErrorAlert> alert)
    {
        m_current = std::move(alert);
        emit currentAlertChanged();
    }

signals:
    void currentAlertChanged();

private:
    std::optional<ErrorAlert> m_current;
};

// An alert item of a window's alert presenter; `answer` is not read.
struct SaveAlert
{
    QUuid id = QUuid::createUuid();
    int answer = 0;
    QString message;
    std::function<void()> dismissAction;
};

// A window's alert presenter: like ErrorHandling, titled "Alert".
class AlertHandling : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<SaveAlert> &currentAlert() const { return m_current; }
    void setCurrentAlert(std::optional<SaveAlert> alert)
    {
        m_current = std::move(alert);
        emit currentAlertChanged();
    }

signals:
    void currentAlertChanged();

private:
    std::optional<SaveAlert> m_current;
};

} // namespace tq
