#include "RecentFiles.h"

#include "platform/UserDefaults.h"

#include <QFileInfo>

namespace tq {

namespace {
const QString kKey = QStringLiteral("recentDocuments");
}

QStringList RecentFiles::files() const
{
    QStringList result;
    const QStringList stored = UserDefaults::standard().value(kKey).toStringList();
    for (const QString &path : stored) {
        if (QFileInfo(path).isFile() && !result.contains(path))
            result.append(path);
    }
    return result.mid(0, maxCount);
}

void RecentFiles::add(const QString &path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QStringList list = files();
    list.removeAll(absolute);
    list.prepend(absolute);
    store(list.mid(0, maxCount));
}

void RecentFiles::remove(const QString &path)
{
    QStringList list = files();
    list.removeAll(QFileInfo(path).absoluteFilePath());
    store(list);
}

void RecentFiles::clear()
{
    store({});
}

void RecentFiles::store(const QStringList &files)
{
    UserDefaults::standard().setValue(kKey, files);
    emit changed();
}

} // namespace tq
