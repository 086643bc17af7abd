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
#include "ProbeRuns.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>
#include <vector>

namespace {

// What one click printed: milliseconds to the panel's first frame and to
// its web view (negative when none was made); nothing when it failed.
struct Click {
    bool ok = false;
    double frameMs = -1;
    double webViewMs = -1;
};

Click runOnce(const QString &program, const QStringList &arguments)
{
    Click click;
    // The program's own log lines may come before it.
    const QStringList lines = tq::bench::probeOutput(program, arguments);
    if (lines.isEmpty())
        return click;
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
    tq::bench::ProbeRuns options(argc, argv);
    if (!options.choosePlatform())
        return 1;
    const int runs = options.runs;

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
    const double reference = tq::bench::median(warmFrame);
    auto line = [&](const char *what, double frameMs, double webViewMs) {
        std::printf("  %-44s %8.1f ms (ratio %5.2f)   its web view made at %8.1f ms\n", what, frameMs,
                    reference > 0 ? frameMs / reference : 0.0, webViewMs);
    };
    std::printf("welcome page \"Start\" to the configuration panel's first painted frame, %s, median of %d runs "
                "(wall time from the click):\n",
                qPrintable(options.platform), runs);
    tq::bench::printMachineLoad();
    line("the same click, web engine loaded before", reference, tq::bench::median(warmWeb));
    line("first preview of the process, engine to load", tq::bench::median(coldFrame), tq::bench::median(coldWeb));
    std::printf("  the panel's frame came before its web view in %d of %d first clicks\n", frameFirst, runs);
    std::printf("goal: the first click's frame no later than with the engine loaded (ratio at most 1), and before "
                "the web view\n");
    return 0;
}
