#pragma once

#include "model/ModelTypes.h"
#include "platform/DelayedTask.h"

#include <QHash>
#include <QObject>

namespace tq {

// The pause after typing in a translation row. The rows write every keystroke
// into their translation at once and report it here; one second after the
// last keystroke in a translation the document is told once:
//
//  - plain text (text field): log "localization translation  changed.", set
//    the changelog's updatePreviews flag, emit contentChanged();
//  - plain text (multi-line editor): the same, and contentChanged() a second
//    time;
//  - rich text: log "change rich text" and "📡 changelog objectWillChange
//    send", emit contentChanged(); updatePreviews is left alone.
//
// The waits belong to the document, not to the row: a row that goes away
// (its editor closed, its list redrawn) within the second still gets its
// signal. Each translation waits on its own. Made on first use as a child of
// the changelog and gone with it.
class TranslationEdits : public QObject
{
    Q_OBJECT
public:
    // Seconds of quiet after the last keystroke.
    static constexpr double kPause = 1.0;

    enum class Form { TextField, TextEditor, RichText };

    static TranslationEdits *of(Changelog &changelog);
    explicit TranslationEdits(Changelog &changelog);

    // The text of `localization` was changed by typing in a row of `form`:
    // restarts that translation's wait.
    void edited(const LocalizationPtr &localization, Form form);
    // Whether a wait for `localization` is running.
    bool isPending(const LocalizationPtr &localization) const;
    // Ends every running wait now, as if its second had passed;
    // Changelog::flushPendingEdits() calls it.
    void flush();

private:
    struct Pending
    {
        DelayedTask task;
        Form form = Form::TextField;
    };
    void finish(const Localization *key);
    void announce(Form form);

    Changelog &m_changelog;
    // Keyed by the translation's address: identity only, never dereferenced.
    QHash<const Localization *, Pending> m_pending;
};

} // namespace tq
