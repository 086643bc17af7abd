#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QLockFile>
#include <QMutex>
#include <QString>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace tq {

// Autosaved copies of edited documents, kept until the document is saved,
// reverted or closed. Each running application writes into a session folder
// of its own that a lock file guards, so copies found in an unlocked session
// folder at launch were left by a session that ended unexpectedly.
//
// Autosaved copies are written on the store's own thread, one after another,
// so that a large document never blocks the window.
class RecoveryStore
{
public:
    struct Entry {
        QString id;           // file name inside the session folder, without extension
        QString originalPath; // the document's file, empty when never saved
        QString displayName;
        QString dataPath;     // the autosaved document
        QString sessionFolder;
    };

    // `root` defaults to <app data>/recovery.
    explicit RecoveryStore(const QString &root = QString());
    ~RecoveryStore();

    QString root() const { return m_root; }

    // Writes (atomically) the autosaved copy of one document.
    bool write(const QString &id, const QString &originalPath, const QString &displayName, const QByteArray &data);
    // The same on the store's thread, which calls `contents` for the bytes
    // (empty, with the reason, when there are none); returns at once. When
    // there are none, the earlier copy stays and `refused` is called with
    // the reason, on the store's thread.
    using Contents = std::function<QByteArray(QString *error)>;
    using Refused = std::function<void(const QString &error)>;
    void writeLater(const QString &id, const QString &originalPath, const QString &displayName, Contents contents,
                    Refused refused = {});
    // Deletes the copy of one document; a copy still being written when
    // this is called is never put in place.
    void remove(const QString &id);
    // Waits until every copy asked for with writeLater() is written.
    void waitForWrites();

    // Copies left by sessions that are no longer running.
    QList<Entry> orphans() const;
    // Deletes an orphaned copy (and its session folder once empty).
    static void discard(const Entry &entry);

private:
    bool ensureSession();
    // Writes both files of a copy, putting them in place only while the
    // id's generation is still `generation`.
    bool writeFiles(const QString &id, const QString &originalPath, const QString &displayName,
                    const QByteArray &data, quint64 generation);

    QString m_root;
    QString m_session;
    std::unique_ptr<QLockFile> m_lock;
    QMutex m_mutex;                        // guards m_generations and putting copies in place
    QHash<QString, quint64> m_generations; // per id, raised by remove()
    QThreadPool m_writer;                  // one thread, so copies land in order
};

} // namespace tq
