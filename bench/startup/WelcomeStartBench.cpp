// The welcome page's "Start" by a user's clock: wall time from the click to
// the configuration panel's first painted frame in a new document's window,
// the first time a preview needs the web engine, against the same click
// when the engine was loaded before (measured in the same run). Reports also
// when the panel's preview made its web view, which should come after the
// first frame. Runs under X11: on $DISPLAY when one is set, else on an Xvfb
// this program starts; "--offscreen" uses Qt's offscreen platform instead.
// Runs each several times, alternating, and prints the medians and their
// ratio.
//
//     tq-welcome-start-bench [runs] [--offscreen]   (default 9 runs)

#include "MachineLoad.h"
#include "XServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// What one click printed: milliseconds to the panel's first frame and to
// its web view (negative when none was made); nothing when it failed.
struct Click {
    bool ok = false;
    double frameMs = -1;
    double webViewMs = -1;
};

Click runOnce(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, arguments);
    Click click;
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return click;
    // The program's own log lines may come before it.
    const QStringList lines = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed().split(u'\n');
    const QStringList numbers = lines.constLast().simplified().split(u' ');
    bool frameOk = false;
    bool webOk = false;
    click.frameMs = numbers.value(0).toDouble(&frameOk);
    click.webViewMs = numbers.value(1).toDouble(&webOk);
    click.ok = frameOk && webOk && click.frameMs >= 0;
    return click;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int runs = 9;
    bool offscreen = false;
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
    tq::bench::XServer xvfb;
    QString platform;
    if (offscreen) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        platform = QStringLiteral("offscreen platform");
    } else {
        if (!xvfb.ensure()) {
            std::fprintf(stderr, "no X server: set DISPLAY, install Xvfb or pass --offscreen\n");
            return 1;
        }
        qputenv("QT_QPA_PLATFORM", "xcb");
        platform = QStringLiteral("X11 on ") + qEnvironmentVariable("DISPLAY");
    }
    // The web previews under a root user (see WebViewLoader).
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");

    const QString probe = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("tq-welcome-start-probe"));
    QTemporaryDir settings;
    const QStringList cold{settings.path()};
    const QStringList warm{settings.path(), QStringLiteral("--engine-loaded")};
    // One click of each first: it sets up the settings and warms the disk
    // cache.
    runOnce(probe, warm);
    runOnce(probe, cold);
    std::vector<double> warmFrame, warmWeb, coldFrame, coldWeb;
    int frameFirst = 0;
    for (int i = 0; i < runs; ++i) {
        const Click a = runOnce(probe, warm);
        const Click b = runOnce(probe, cold);
        if (!a.ok || !b.ok) {
            std::fprintf(stderr, "a click failed\n");
            return 1;
        }
        warmFrame.push_back(a.frameMs);
        warmWeb.push_back(a.webViewMs);
        coldFrame.push_back(b.frameMs);
        coldWeb.push_back(b.webViewMs);
        if (b.webViewMs < 0 || b.frameMs < b.webViewMs)
            ++frameFirst;
    }
    const double reference = median(warmFrame);
    auto line = [&](const char *what, double frameMs, double webViewMs) {
        std::printf("  %-44s %8.1f ms (ratio %5.2f)   its web view made at %8.1f ms\n", what, frameMs,
                    reference > 0 ? frameMs / reference : 0.0, webViewMs);
    };
    std::printf("welcome page \"Start\" to the configuration panel's first painted frame, %s, median of %d runs "
                "(wall time from the click):\n",
                qPrintable(platform), runs);
    tq::bench::printMachineLoad();
    line("the same click, web engine loaded before", reference, median(warmWeb));
    line("first preview of the process, engine to load", median(coldFrame), median(coldWeb));
    std::printf("  the panel's frame came before its web view in %d of %d first clicks\n", frameFirst, runs);
    std::printf("goal: the first click's frame as soon as with the engine loaded (ratio near 1), before the web "
                "view\n");
    return 0;
}
