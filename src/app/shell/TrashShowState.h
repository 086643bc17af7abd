#pragma once

#include <QObject>

namespace tq {

// Whether the lists of every window show the items that are in the trash.
// One per application, off at every launch; switched by the Edit menu's
// "Show Items in the Trash" and "Hide Items in the Trash".
class TrashShowState : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    bool trashShow() const { return m_trashShow; }
    void setTrashShow(bool show)
    {
        if (show == m_trashShow)
            return;
        m_trashShow = show;
        emit trashShowChanged(show);
    }

signals:
    void trashShowChanged(bool show);

private:
    bool m_trashShow = false;
};

} // namespace tq
