#pragma once

// What the benches share that time a user's wait in probe processes of
// their own (start-up, the welcome page's "Start"): their command line,
// "[runs] [--offscreen]", the platform the probes paint on, and the median
// of the runs.

#include "XServer.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace tq::bench {

class ProbeRuns
{
public:
    int runs = 9;
    bool offscreen = false;
    // How the probes paint, for the report: "X11 on :140", "offscreen
    // platform".
    QString platform;

    // Reads the command line.
    ProbeRuns(int argc, char **argv)
    {
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "--offscreen") == 0) {
                offscreen = true;
                continue;
            }
            bool ok = false;
            const int value = QString::fromLocal8Bit(argv[i]).toInt(&ok);
            if (ok && value > 0)
                runs = value;
        }
    }

    // Makes the probes started from now on paint under X11 (on $DISPLAY, or
    // on an Xvfb started here and stopped with this object) or, with
    // --offscreen, on Qt's offscreen platform, and run the web previews also
    // for a root user (see WebViewLoader). False, after saying why, without
    // an X server.
    bool choosePlatform()
    {
        if (offscreen) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
            platform = QStringLiteral("offscreen platform");
        } else {
            if (!m_xvfb.ensure()) {
                std::fprintf(stderr, "no X server: set DISPLAY, install Xvfb or pass --offscreen\n");
                return false;
            }
            qputenv("QT_QPA_PLATFORM", "xcb");
            platform = QStringLiteral("X11 on ") + qEnvironmentVariable("DISPLAY");
        }
        if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
            qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
        return true;
    }

private:
    XServer m_xvfb;
};

// The lines a probe printed on its standard output, or none when it failed
// or took more than two minutes.
inline QStringList probeOutput(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().split(u'\n');
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

} // namespace tq::bench
