#pragma once

// A widget test program's user settings and data in a folder of its own,
// removed when the program ends. Made before the application object.

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace tq::test {

struct PrivateSettings {
    QTemporaryDir dir;

    PrivateSettings()
    {
        QStandardPaths::setTestModeEnabled(true);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path());
        qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
        qputenv("XDG_DATA_HOME", (dir.path() + QStringLiteral("/data")).toUtf8());
    }
};

} // namespace tq::test
