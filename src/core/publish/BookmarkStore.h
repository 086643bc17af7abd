#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class QSettings;

namespace tq {

// The places the user chose for published files on this machine, kept as
// bookmark records (see model/Bookmark.h) in a settings file of their own,
// one entry per path. The store is shared by all documents; entries outlive
// the targets that made them and are only ever replaced, never removed.
//
// Publishing writes only to places found here: a file with an entry of its
// own, a file directly inside a folder with an entry, or a file chosen in a
// dialog during this run of the application.
class BookmarkStore
{
public:
    // The application's store, Bookmarks.ini beside the user defaults
    // (~/.config/Tallyquill/).
    static BookmarkStore &standard();
    // A store kept in the given settings file (INI form).
    explicit BookmarkStore(const QString &settingsFile);
    ~BookmarkStore();
    BookmarkStore(const BookmarkStore &) = delete;
    BookmarkStore &operator=(const BookmarkStore &) = delete;

    // The data stored under a path, exactly as given.
    std::optional<QByteArray> entry(const QString &path) const;
    void setEntry(const QString &path, const QByteArray &data);

    // Bookmarks an existing file or folder and stores the record under its
    // path, logging "🛡️ Save <path> to UserDefaults". False, with the reason
    // in `error`, when the place cannot be bookmarked; nothing is stored then.
    bool save(const QString &path, QString *error = nullptr);
    // Keeps the user's choice of a file to write, made in a save dialog, the
    // moment it is made: as save() when something is there, else a record of
    // the path alone, provided its folder exists. False, with the reason in
    // `error`, when the folder is missing too; nothing is stored then.
    bool rememberChosenFile(const QString &path, QString *error = nullptr);

    // The result of resolving a destination: the place, or why not.
    struct Resolution
    {
        std::optional<QUrl> url;
        QString error; // the error's description when url is none

        bool ok() const { return url.has_value(); }
    };

    // Resolves a destination through the entry stored under its path: no
    // entry gives the URL back unchanged; a record that resolves gives its
    // place, renewed first when the place's identity changed (the renewed
    // record goes under the path asked for); a record whose file is gone
    // while its folder is still there gives its path, to be written anew; a
    // record that does not resolve, or a renewal that fails, gives the error
    // and leaves the entry as it is. An absent URL is an error of its own.
    Resolution getStoredUrl(const std::optional<QUrl> &url);

    // Whether publishing may write the file at this absolute, clean path:
    // it has an entry that resolves (to a file or a rich-text package, never
    // to another folder; a file that is gone counts when its folder is still
    // there), the folder holding it has an entry that resolves to that
    // folder, or it was chosen during this run.
    bool isChosenDestination(const QString &filePath);
    // Remembers for this run of the application that the user chose this
    // file in a dialog (its record can only be made once the file exists).
    void grantForThisRun(const QString &filePath);

    // After the application replaced the file at `path` itself: a record
    // stored under the path is renewed to the new file, so the next run does
    // not take it for a changed place. No entry: nothing happens.
    void noteRewritten(const QString &path);

    // Stored paths, for diagnostics and tests.
    QStringList paths() const;

private:
    static QString keyFor(const QString &path);
    // Resolves the entry of `path` and renews it when stale; the resolved
    // path, or none when there is no entry or it does not resolve. A file to
    // write may be gone while its folder is still there; an existing place
    // (the folder of such a file) must be there.
    enum class Place { FileToWrite, Existing };
    std::optional<QString> resolveEntry(const QString &path, Place place);

    std::unique_ptr<QSettings> m_settings;
    QSet<QString> m_grantedThisRun;
};

} // namespace tq
