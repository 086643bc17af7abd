// Opens and saves a document of 2,000 releases with 10 changes each and two
// translations per text, and compares with libplist parsing and writing the
// same file. "--peak <file>" (used by the PeakMemory benchmark) opens a file
// in a fresh process and prints the memory it took.
//
// The run ends with a summary of the goals' ratios: opening against
// libplist's parse alone, saving against opening (CPU time, medians of
// paired runs), the peak memory of opening against the file size, and the
// time the window waits for the copy an autosave archives off its thread.
// It then measures by a user's clock, in fresh processes ("--first-save
// <file>"): the wall time of opening the file, of the first save after it
// (archiving and writing a new file) and of the recovery copy's snapshot
// after the first edit, made as the document makes it (copies warmed up
// ahead a slice at a time), with its largest slice, and the whole process's
// peak resident memory; "--full-copy <file>" times the snapshot as a full
// copy right after opening instead.
// "--summary_only" prints only the summary.

#include "BenchMain.h"
#include "BigChangelog.h"
#include "MachineLoad.h"
#include "MedianTiming.h"
#include "ProcessStatus.h"

#include "archive/PropertyListGuard.h"
#include "model/Category.h"
#include "model/Change.h"
#include "model/Changelog.h"
#include "model/ChangelogSnapshot.h"
#include "model/ChangelogSnapshotCache.h"
#include "model/Config.h"
#include "model/Localization.h"
#include "model/NewDocument.h"
#include "model/Release.h"
#include "model/Tag.h"
#include "model/TallyquillDocument.h"
#include "model/Version.h"
#include "platform/ProcessMemory.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <plist/plist.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include <malloc.h>

using namespace tq;

using tq::bench::bigChangelog;

using tq::bench::pairedMedianMs;
using tq::bench::statusKiB;

namespace {

const QByteArray &documentData()
{
    static const QByteArray data = *TallyquillDocument(bigChangelog()).fileContents();
    return data;
}

void BM_OpenDocument(benchmark::State &state)
{
    const QByteArray &data = documentData();
    for (auto _ : state) {
        auto document = TallyquillDocument::fromData(data);
        benchmark::DoNotOptimize(document);
    }
    state.counters["fileBytes"] = double(data.size());
    // The reader's heap estimate for the parse, against the budget it must stay within.
    const auto shape = archive::detail::checkBinaryPropertyList(data, UINT32_MAX - 2, UINT64_MAX, 64);
    state.counters["parseEstimatePerFileByte"] = double(shape.bytes) / double(data.size());
    state.counters["parseBudgetPerFileByte"] = double(archive::detail::parseBudget(std::uint64_t(data.size()))) / double(data.size());
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond);

void BM_SaveDocument(benchmark::State &state)
{
    const TallyquillDocument document = *TallyquillDocument::fromData(documentData());
    for (auto _ : state) {
        auto data = document.fileContents();
        benchmark::DoNotOptimize(data);
    }
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond);

// A full copy of the model, as a snapshot without earlier copies to reuse.
void BM_Snapshot(benchmark::State &state)
{
    const TallyquillDocument document = *TallyquillDocument::fromData(documentData());
    for (auto _ : state) {
        auto copy = snapshotChangelog(*document.changelog());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_Snapshot)->Unit(benchmark::kMillisecond);

// Edits one change text, as typing does between two autosaves.
void editOneChange(const Changelog &changelog, int round)
{
    const QList<ReleasePtr> &releases = changelog.releases();
    const ReleasePtr &release = releases[round % releases.size()];
    if (!release->changes().isEmpty())
        release->changes().first()->setContent(QStringLiteral("edited %1").arg(round));
}

// What an autosave costs the window: the copy of the model it archives
// elsewhere, taken by the document after an edit.
void BM_SnapshotAfterEdit(benchmark::State &state)
{
    const TallyquillDocument document = *TallyquillDocument::fromData(documentData());
    ChangelogSnapshotCache cache;
    (void)cache.snapshot(*document.changelog());
    int round = 0;
    for (auto _ : state) {
        editOneChange(*document.changelog(), ++round);
        auto copy = cache.snapshot(*document.changelog());
        benchmark::DoNotOptimize(copy);
    }
}
BENCHMARK(BM_SnapshotAfterEdit)->Unit(benchmark::kMillisecond);

void BM_PlistParse(benchmark::State &state)
{
    const QByteArray &data = documentData();
    for (auto _ : state) {
        plist_t root = nullptr;
        plist_from_memory(data.constData(), uint32_t(data.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}
BENCHMARK(BM_PlistParse)->Unit(benchmark::kMillisecond);

void BM_PlistWrite(benchmark::State &state)
{
    const QByteArray &data = documentData();
    plist_t root = nullptr;
    plist_from_memory(data.constData(), uint32_t(data.size()), &root);
    for (auto _ : state) {
        char *bytes = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &bytes, &length);
        benchmark::DoNotOptimize(bytes);
        std::free(bytes);
    }
    plist_free(root);
}
BENCHMARK(BM_PlistWrite)->Unit(benchmark::kMillisecond);

// Heap bytes in use (malloc's own count).
long heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return long(info.uordblks + info.hblkhd);
}

// In a fresh process: read the file, then open it; the peak resident size
// gained while opening, in bytes.
int measurePeak(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QByteArray data = file.readAll();
    // Warm up what every document needs (resources, class registry, ICU).
    (void)TallyquillDocument::fromData(*TallyquillDocument(Changelog::create()).fileContents());
    const long before = statusKiB("VmRSS:");
    const long heapBefore = heapInUse();
    long retained = 0;
    {
        auto document = TallyquillDocument::fromData(data);
        if (!document)
            return 2;
        retained = heapInUse() - heapBefore;
    }
    const long peak = statusKiB("VmHWM:");
    std::printf("%ld %ld\n", (peak - before) * 1024, retained);
    return 0;
}

double wallMs(const QElapsedTimer &timer) { return double(timer.nsecsElapsed()) / 1e6; }

// In a fresh process: open the file as the application does, take the
// recovery copy's snapshot, and save it the first time to a new file beside
// it; prints the wall milliseconds of the three, the peak resident KiB and
// the largest warm-up slice. The snapshot follows the first edit, with the
// copies warmed up ahead as the document does from that edit on, or, with
// `fullCopy`, is a full copy right after opening.
int measureFirstSave(const char *path, bool fullCopy)
{
    const QString source = QString::fromLocal8Bit(path);
    QElapsedTimer timer;
    timer.start();
    auto document = TallyquillDocument::read(source);
    const double openMs = wallMs(timer);
    if (!document)
        return 2;
    ChangelogSnapshotCache cache;
    double sliceMs = 0;
    if (!fullCopy) {
        editOneChange(*document->changelog(), 1);
        for (bool done = false; !done;) {
            timer.restart();
            done = cache.warmUp(*document->changelog(), QDeadlineTimer(ChangelogSnapshotCache::warmUpSlice));
            sliceMs = std::max(sliceMs, wallMs(timer));
        }
        editOneChange(*document->changelog(), 2);
    }
    timer.restart();
    const ChangelogPtr copy = fullCopy ? snapshotChangelog(*document->changelog()) : cache.snapshot(*document->changelog());
    const double snapshotMs = wallMs(timer);
    timer.restart();
    const bool saved = document->write(source + QStringLiteral(".saved"));
    const double saveMs = wallMs(timer);
    QFile::remove(source + QStringLiteral(".saved"));
    if (!saved)
        return 3;
    std::printf("%.2f %.2f %.2f %ld %.2f\n", openMs, saveMs, snapshotMs, statusKiB("VmHWM:"), sliceMs);
    return 0;
}

void BM_PeakMemoryOfOpen(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.tallyquill"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(documentData());
    file.close();
    double peak = 0;
    double retained = 0;
    for (auto _ : state) {
        QProcess process;
        process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path});
        process.waitForFinished(120000);
        const QList<QByteArray> numbers = process.readAllStandardOutput().trimmed().split(' ');
        peak = numbers.value(0).toDouble();
        retained = numbers.value(1).toDouble();
    }
    state.counters["peakBytes"] = peak;
    // What the open document itself keeps (the model), for comparison.
    state.counters["retainedBytes"] = retained;
    state.counters["peakPerFileByte"] = peak / double(documentData().size());
}
BENCHMARK(BM_PeakMemoryOfOpen)->Iterations(1)->Unit(benchmark::kMillisecond);

void summary()
{
    const QByteArray &data = documentData();
    const TallyquillDocument document = *TallyquillDocument::fromData(data);
    auto open = [&] { benchmark::DoNotOptimize(TallyquillDocument::fromData(data)); };
    auto parse = [&] {
        plist_t root = nullptr;
        plist_from_memory(data.constData(), uint32_t(data.size()), &root);
        plist_free(root);
    };
    auto save = [&] { benchmark::DoNotOptimize(document.fileContents()); };
    const auto [openMs, parseMs] = pairedMedianMs(open, parse, 7);
    const auto [saveMs, openAgainMs] = pairedMedianMs(save, open, 5);
    // Taking the copy after an edit; the autosave thread drops it.
    std::vector<ChangelogPtr> copies;
    ChangelogSnapshotCache cache;
    (void)cache.snapshot(*document.changelog());
    int round = 0;
    auto snapshot = [&] {
        editOneChange(*document.changelog(), ++round);
        copies.push_back(cache.snapshot(*document.changelog()));
    };
    const double snapshotMs = pairedMedianMs(snapshot, [&] { copies.clear(); }, 21).first;

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.tallyquill"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(data);
    file.close();
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--peak"), path});
    process.waitForFinished(120000);
    const double peak = process.readAllStandardOutput().trimmed().split(' ').value(0).toDouble();

    std::printf("\nDocument of 2,000 releases, %.1f MB; CPU time, median of paired runs\n", double(data.size()) / 1e6);
    bench::printMachineLoad();
    std::printf("open %.1f ms / libplist parse %.1f ms = ratio %.2f (goal: at most 1.5)\n", openMs, parseMs,
                openMs / parseMs);
    std::printf("save %.1f ms / open %.1f ms = ratio %.2f (goal: at most 1)\n", saveMs, openAgainMs,
                saveMs / openAgainMs);
    std::printf("autosave: the window waits %.1f ms for the copy (goal: at most 16 ms), save time %.1f ms off its thread\n",
                snapshotMs, saveMs);
    std::printf("peak memory of opening %.1f MB / file size = ratio %.2f (goal: at most 5)\n", peak / 1e6,
                peak / double(data.size()));

    // By a user's clock, each in a fresh process.
    std::vector<double> opens, saves, snapshots, peaks, slices, fullCopies;
    for (int i = 0; i < 8; ++i) {
        const bool fullCopy = i >= 5;
        QProcess fresh;
        fresh.start(QCoreApplication::applicationFilePath(),
                    {fullCopy ? QStringLiteral("--full-copy") : QStringLiteral("--first-save"), path});
        fresh.waitForFinished(120000);
        const QList<QByteArray> numbers = fresh.readAllStandardOutput().trimmed().split(' ');
        if (fresh.exitCode() != 0 || numbers.size() != 5) {
            std::printf("the first save failed\n");
            return;
        }
        if (fullCopy) {
            fullCopies.push_back(numbers[2].toDouble());
            continue;
        }
        opens.push_back(numbers[0].toDouble());
        saves.push_back(numbers[1].toDouble());
        snapshots.push_back(numbers[2].toDouble());
        peaks.push_back(numbers[3].toDouble());
        slices.push_back(numbers[4].toDouble());
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const double o = median(opens);
    const double sv = median(saves);
    std::printf("\nBy a user's clock, in a fresh process (wall time, median of 5):\n");
    bench::printMachineLoad();
    std::printf("first save %.1f ms (archiving and writing the file) / open %.1f ms (reading it) = ratio %.2f "
                "(goal: at most 1)\n", sv, o, sv / o);
    std::printf("recovery copy's snapshot on the window's thread after the first edit %.1f ms (goal: at most 8 ms); "
                "copies warmed up ahead in slices of at most %.1f ms; a full copy right after opening %.1f ms "
                "(median of 3)\n",
                median(snapshots), median(slices), median(fullCopies));
    std::printf("peak resident memory of the process %.1f MB\n", median(peaks) / 1024.0);
}

} // namespace

int main(int argc, char **argv)
{
    // The memory policy of the application (src/app/main.cpp).
    tq::ProcessMemory::keepFreedMemory();
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--peak") == 0)
        return measurePeak(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "--first-save") == 0)
        return measureFirstSave(argv[2], false);
    if (argc == 3 && std::strcmp(argv[1], "--full-copy") == 0)
        return measureFirstSave(argv[2], true);
    bench::runBenchmarks(argc, argv, summary);
    return 0;
}
