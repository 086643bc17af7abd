#pragma once

#include <QObject>

#include <memory>

namespace tq {

class Release;

// The release selected last in the releases panel of any window; the
// Changelog menu's "Add change" commands add to it. Held weakly: a release of
// a closed document is no longer selected.
class ReleaseState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    std::shared_ptr<Release> selectedRelease() const { return m_selected.lock(); }
    void setSelectedRelease(const std::shared_ptr<Release> &release)
    {
        m_selected = release;
        emit selectedReleaseChanged();
    }

signals:
    void selectedReleaseChanged();

private:
    std::weak_ptr<Release> m_selected;
};

} // namespace tq
