#pragma once

#include "platform/DelayedTask.h"

#include <QHash>
#include <QObject>
#include <QString>

namespace tq {

class Changelog;

// Turns a burst of typing in one text of a document into one announcement:
// a second after the last keystroke in that text it logs the text's line,
// asks the previews to update and marks the document as edited
// (contentChanged()). The text itself is written into the model at every
// keystroke by the editor.
//
// It belongs to the changelog, not to the editor: a wait still pending when
// the editor goes away still runs, and flush() delivers every waiting
// announcement at once; Changelog::flushPendingEdits() calls it.
class EditPause : public QObject
{
    Q_OBJECT
public:
    static constexpr double kSeconds = 1.0;

    // The changelog's own, made on first use.
    static EditPause *of(Changelog &changelog);

    // A keystroke in the text identified by `key`: restarts its wait.
    void textChanged(const QString &key, const QString &logLine);
    void flush();
    bool isPending() const { return !m_pending.isEmpty(); }

private:
    explicit EditPause(Changelog &changelog);
    void deliver(const QString &key);

    Changelog &m_changelog;
    struct Waiting {
        DelayedTask task;
        QString logLine;
    };
    QHash<QString, Waiting> m_pending;
};

} // namespace tq
