// Start-up of Tallyquill against a minimal Qt Widgets program, both measured
// in the same run by a user's clock: wall time from process start to the
// first painted frame, and the whole process's peak resident memory by then.
// They run under X11: on $DISPLAY when one is set, else on an Xvfb this
// program starts; "--offscreen" uses Qt's offscreen platform instead.
// Tallyquill starts twice: with no document (a new one, on the welcome
// page), and with a document of 2,000 releases on the releases panel, where
// it also reports when the first preview's web view was made, which should
// come after the first frame, and when that view painted its page. Runs each
// several times, alternating, and prints the medians and their ratios.
//
//     tq-startup-bench [runs] [--offscreen]   (default 9 runs)

#include "BigChangelog.h"
#include "MachineLoad.h"
#include "ProbeRuns.h"

#include "model/TallyquillDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

// What one launch printed: each line's milliseconds and peak KiB, or
// nothing when it failed. A line "none" reads as negative numbers.
struct Launch {
    std::vector<double> ms;
    std::vector<double> peakKiB;
};

Launch runOnce(const QString &program, const QStringList &arguments)
{
    Launch launch;
    // The program's own log lines may come between them.
    for (const QString &line : tq::bench::probeOutput(program, arguments)) {
        const QStringList numbers = line.simplified().split(u' ');
        bool ok = false;
        const double ms = numbers.value(0).toDouble(&ok);
        if (!ok && line.trimmed() != QLatin1String("none"))
            continue;
        launch.ms.push_back(ok ? ms : -1);
        launch.peakKiB.push_back(ok ? numbers.value(1).toDouble() : -1);
    }
    return launch;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    tq::bench::ProbeRuns options(argc, argv);
    if (!options.choosePlatform())
        return 1;
    const int runs = options.runs;

    const QDir here(QCoreApplication::applicationDirPath());
    const QString reference = here.filePath(QStringLiteral("tq-startup-reference"));
    const QString probe = here.filePath(QStringLiteral("tq-startup-probe"));
    QTemporaryDir settings;
    QTemporaryDir documentSettings;
    const QString document = settings.filePath(QStringLiteral("big.tallyquill"));
    {
        QFile file(document);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(*tq::TallyquillDocument(tq::bench::bigChangelog()).fileContents()) <= 0) {
            std::fprintf(stderr, "could not write the document\n");
            return 1;
        }
    }
    const QString documentSize = QString::number(double(QFile(document).size()) / 1e6, 'f', 1);

    // One launch of each first: the first launch sets up the settings and
    // warms the disk cache.
    runOnce(reference, {});
    runOnce(probe, {settings.path()});
    runOnce(probe, {documentSettings.path(), document});
    std::vector<double> minimalMs, minimalKiB, emptyMs, emptyKiB, docMs, docKiB, webMs, webKiB, pageMs, pageKiB;
    for (int i = 0; i < runs; ++i) {
        const Launch a = runOnce(reference, {});
        const Launch b = runOnce(probe, {settings.path()});
        const Launch c = runOnce(probe, {documentSettings.path(), document});
        if (a.ms.empty() || b.ms.empty() || c.ms.empty() || a.ms[0] < 0 || b.ms[0] < 0 || c.ms[0] < 0) {
            std::fprintf(stderr, "a start-up failed\n");
            return 1;
        }
        minimalMs.push_back(a.ms[0]);
        minimalKiB.push_back(a.peakKiB[0]);
        emptyMs.push_back(b.ms[0]);
        emptyKiB.push_back(b.peakKiB[0]);
        docMs.push_back(c.ms[0]);
        docKiB.push_back(c.peakKiB[0]);
        webMs.push_back(c.ms.size() > 1 ? c.ms[1] : -1);
        webKiB.push_back(c.peakKiB.size() > 1 ? c.peakKiB[1] : -1);
        pageMs.push_back(c.ms.size() > 2 ? c.ms[2] : -1);
        pageKiB.push_back(c.peakKiB.size() > 2 ? c.peakKiB[2] : -1);
    }
    const double m = tq::bench::median(minimalMs);
    const double mKiB = tq::bench::median(minimalKiB);
    auto line = [&](const char *what, double ms, double kib) {
        std::printf("  %-44s %8.1f ms (ratio %5.2f)  %7.1f MB (ratio %5.2f)\n", what, ms, m > 0 ? ms / m : 0.0,
                    kib / 1024.0, mKiB > 0 ? kib / mKiB : 0.0);
    };
    std::printf("start-up to the first painted frame, %s, median of %d runs (wall time; peak resident memory):\n",
                qPrintable(options.platform), runs);
    tq::bench::printMachineLoad();
    line("minimal Qt Widgets program", m, mKiB);
    line("Tallyquill, new document", tq::bench::median(emptyMs), tq::bench::median(emptyKiB));
    line(qPrintable(QStringLiteral("Tallyquill, %1 MB document, releases panel").arg(documentSize)), tq::bench::median(docMs),
         tq::bench::median(docKiB));
    const double web = tq::bench::median(webMs);
    if (web < 0)
        std::printf("  no preview made its web view\n");
    else
        line("  ... its first preview web view made", web, tq::bench::median(webKiB));
    const double page = tq::bench::median(pageMs);
    if (page < 0)
        std::printf("  no preview painted its page\n");
    else
        line("  ... that preview painted its page", page, tq::bench::median(pageKiB));
    std::printf("goal: the new document's first frame at most 2x the minimal program's; with the document, the "
                "first frame before the web view\n");
    return 0;
}
