#pragma once

#include <QObject>
#include <QStringList>

namespace tq {

// The documents opened or saved last, newest first, at most maxCount; kept in
// the user defaults under "recentDocuments". Files that no longer exist are
// left out.
class RecentFiles : public QObject
{
    Q_OBJECT
public:
    static constexpr int maxCount = 10;

    using QObject::QObject;

    QStringList files() const;
    void add(const QString &path);
    void remove(const QString &path);
    void clear();

signals:
    void changed();

private:
    void store(const QStringList &files);
};

} // namespace tq
