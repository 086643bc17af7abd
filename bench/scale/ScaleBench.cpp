// How opening, saving and publishing grow with the document, on a user's
// clock (wall time) and in whole-process peak memory. The 2,000-release
// document of the benchmarks is taken once, twice, four and eight times
// (16,000 releases); each size is saved, opened again in a fresh process and
// published to the three default targets (Markdown, HTML, Rich Text) plus
// the grouped Markdown and HTML templates, then published once more over
// the files of the first run.
//
// Any step that fails at any size ends the run with exit status 1 and a line
// beginning "CLIFF:" that names the step and the size: a document the
// application saved must open again, and every target must publish.
//
// The ratios, each against a like-for-like reference measured in the same
// run:
//  - opening: peak memory of a fresh process that opens the file, against a
//    fresh process that only reads its bytes;
//  - publishing the three default targets of the 2,000-release document as
//    a publishing run does: wall time (the median of three runs in a row,
//    as a user publishes again and again; all three are printed) against
//    the write floor, writing the same bytes to files in the same folder
//    (the least of three: the system's writing back now and then makes a
//    write take up to ten times as long, and a floor so raised would flatter
//    the ratio); beside it the time of publishing one target after the
//    other, and each target's own;
//  - republishing over the files of the first run: wall time against the
//    first run, at every size.
// "--sizes 1,2" limits the sizes (the default is 1,2,4,8); "--open_only"
// leaves publishing out.
//
// "--resident" measures instead the resident memory of the whole process
// (VmRSS) around a publishing run over every target of the 2,000-release
// document: before it, right after it, after two more runs in a row, and
// once the buffer pools have let their memory go; with the new pages each
// run took (the pools keep their memory for the runs in a row).

#include "BigChangelog.h"
#include "MachineLoad.h"
#include "ProcessStatus.h"

#include "model/BuiltInTemplates.h"
#include "model/Changelog.h"
#include "model/Config.h"
#include "model/PublishTarget.h"
#include "model/TallyquillDocument.h"
#include "model/Template.h"
#include "platform/BufferPools.h"
#include "platform/LateClose.h"
#include "platform/ProcessMemory.h"
#include "publish/BookmarkStore.h"
#include "publish/Publisher.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include <sys/resource.h>

using namespace tq;

namespace {

[[noreturn]] void cliff(const char *step, int copies, const QString &detail)
{
    std::printf("CLIFF: %s fails at %dx (%d releases): %s\n", step, copies, 2000 * copies,
                detail.left(300).toLocal8Bit().constData());
    std::fflush(stdout);
    std::exit(1);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// In a fresh process: reads the file (and opens it as a document with
// "open"); prints the process's peak resident size in bytes and whether the
// document opened.
int childMain(const char *mode, const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        return 2;
    const QByteArray data = file.readAll();
    bool ok = !data.isEmpty();
    QString problem;
    if (std::strcmp(mode, "--open") == 0) {
        DocumentError error;
        ok = TallyquillDocument::fromData(data, &error).has_value();
        problem = error.description + QLatin1Char(' ') + error.detail;
    }
    std::printf("%ld %d %s\n", tq::bench::statusKiB("VmHWM:") * 1024, ok ? 1 : 0, problem.toLocal8Bit().constData());
    return 0;
}

struct ChildResult {
    double peakBytes = 0;
    bool ok = false;
    QString problem;
};

ChildResult runChild(const char *mode, const QString &path)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(mode), path});
    process.waitForFinished(-1);
    const QString out = QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
    ChildResult result;
    result.peakBytes = out.section(QLatin1Char(' '), 0, 0).toDouble();
    result.ok = process.exitCode() == 0 && out.section(QLatin1Char(' '), 1, 1) == QLatin1String("1");
    result.problem = out.section(QLatin1Char(' '), 2);
    return result;
}

TemplatePtr addTemplate(Changelog &changelog, const QString &kind, const QString &text, const QString &fileType)
{
    TemplatePtr templ = Template::create(kind, fileType, kind + QStringLiteral(" grouped"), text, AttributedString());
    TemplateMap templates = changelog.templates();
    templates.insert(templ->idText(), templ);
    changelog.setTemplates(templates);
    return templ;
}

struct Targets {
    QList<PublishTargetPtr> defaults; // Markdown, HTML, Rich Text
    QList<PublishTargetPtr> grouped;
};

// A target per default template and per grouped text template, each writing
// a file of its own in `folder`.
Targets addTargets(Changelog &changelog, const QString &folder, BookmarkStore &store)
{
    Targets targets;
    QList<TemplatePtr> defaults;
    for (const TemplatePtr &templ : changelog.templates())
        defaults.append(templ);
    QList<TemplatePtr> grouped{
        addTemplate(changelog, Template::kMarkdown, builtInMarkdownTemplateGrouped(), QStringLiteral("md")),
        addTemplate(changelog, Template::kHTML, builtInHTMLTemplateGrouped(), QStringLiteral("html"))};
    QList<PublishTargetPtr> all;
    int n = 0;
    for (const auto &[list, out] : {std::pair{&defaults, &targets.defaults}, std::pair{&grouped, &targets.grouped}}) {
        for (const TemplatePtr &templ : *list) {
            auto target = std::make_shared<PublishTarget>();
            target->setTemplateID(templ->id());
            target->setType(templ->type());
            target->setPublish(true);
            target->setLanguage(QStringLiteral("en"));
            const QString extension = templ->type() == Template::kRichText ? QStringLiteral("rtfd") : templ->fileType();
            const QString name = QStringLiteral("target%1.%2").arg(n++).arg(extension.isEmpty() ? QStringLiteral("txt") : extension);
            target->setDestinationURL(QUrl::fromLocalFile(QDir(folder).filePath(name)));
            target->setFileName(QFileInfo(name).completeBaseName());
            out->append(target);
            all.append(target);
        }
    }
    changelog.config()->setTargets(all);
    store.save(folder);
    return targets;
}

// Publishes the targets; the wall time in milliseconds, and with `perTarget`
// each target's own. A target that fails is a cliff.
double publish(Publisher &publisher, Changelog &changelog, const QList<PublishTargetPtr> &targets, int copies,
               const char *step, std::vector<double> *perTarget = nullptr)
{
    QElapsedTimer clock;
    clock.start();
    QElapsedTimer targetClock;
    for (const PublishTargetPtr &target : targets) {
        targetClock.start();
        const Publisher::Outcome outcome = publisher.publishTarget(changelog, *target, QString());
        if (perTarget)
            perTarget->push_back(double(targetClock.nsecsElapsed()) / 1e6);
        if (!outcome.written || outcome.messages.contains(QStringLiteral("🛑"))
            || outcome.messages.contains(QStringLiteral("🐞")))
            cliff(step, copies, target->type() + QStringLiteral(": ") + outcome.messages);
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    // The storage of replaced files is given back after the run, which the
    // user does not wait for; it is not left to slow the next measurement.
    LateClose::waitForAll();
    return ms;
}

// Publishes the targets as a publishing run does, in one call to
// publishTargets(); the wall time in milliseconds. A target that fails is a
// cliff.
double publishRun(Publisher &publisher, Changelog &changelog, const QList<PublishTargetPtr> &targets, int copies)
{
    QElapsedTimer clock;
    clock.start();
    const QList<Publisher::Outcome> outcomes = publisher.publishTargets(changelog, targets, QString());
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    LateClose::waitForAll();
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        const Publisher::Outcome &outcome = outcomes[i];
        if (!outcome.written || outcome.messages.contains(QStringLiteral("🛑"))
            || outcome.messages.contains(QStringLiteral("🐞")))
            cliff("publishing in one run", copies, targets[i]->type() + QStringLiteral(": ") + outcome.messages);
    }
    return ms;
}

// The files the targets wrote, with their bytes.
std::vector<std::pair<QString, QByteArray>> writtenFiles(const QList<PublishTargetPtr> &targets)
{
    std::vector<std::pair<QString, QByteArray>> files;
    for (const PublishTargetPtr &target : targets) {
        const QString path = target->destinationURL()->toLocalFile();
        QDirIterator it(path, QDir::Files, QDirIterator::Subdirectories);
        const QStringList paths = QFileInfo(path).isDir() ? [&] {
            QStringList inside;
            while (it.hasNext())
                inside.append(it.next());
            return inside;
        }() : QStringList{path};
        for (const QString &file : paths) {
            QFile in(file);
            in.open(QIODevice::ReadOnly);
            files.emplace_back(file, in.readAll());
        }
    }
    return files;
}

// The write floor: the same bytes written to new files in the same folders.
double writeFloor(const std::vector<std::pair<QString, QByteArray>> &files)
{
    QElapsedTimer clock;
    clock.start();
    for (const auto &[path, bytes] : files) {
        QFile out(path + QStringLiteral(".floor"));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
            cliff("writing the floor", 1, path);
        out.close();
    }
    const double ms = double(clock.nsecsElapsed()) / 1e6;
    for (const auto &file : files)
        QFile::remove(file.first + QStringLiteral(".floor"));
    return ms;
}

long newPagesSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

double residentMB() { return double(tq::bench::statusKiB("VmRSS:")) * 1024 / 1e6; }

// The "--resident" measurement.
int residentMain(Publisher &publisher, BookmarkStore &store)
{
    const ChangelogPtr changelog = tq::bench::bigChangelog(2000);
    QTemporaryDir folder;
    const Targets targets = addTargets(*changelog, folder.path(), store);
    const QList<PublishTargetPtr> all = targets.defaults + targets.grouped;
    tq::bench::printMachineLoad();
    const double before = residentMB();
    std::vector<long> newPages;
    std::vector<double> after;
    for (int run = 0; run < 3; ++run) {
        const long pages = newPagesSoFar();
        publishRun(publisher, *changelog, all, 1);
        newPages.push_back(newPagesSoFar() - pages);
        after.push_back(residentMB());
    }
    // The pools let go by themselves once unused for a while.
    QElapsedTimer clock;
    clock.start();
    BufferPools &pools = BufferPools::standard();
    while ((pools.keptBytes() > 0 || pools.isWaiting()) && clock.elapsed() < 120'000)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const double letGo = residentMB();
    std::printf("resident memory publishing the %lld targets of the 2,000-release document in one run:\n"
                "  before %.1f MB, right after %.1f MB, after two more runs %.1f MB, once the pools let go "
                "(%.1f s later) %.1f MB\n"
                "  new pages of the three runs %ld, %ld and %ld\n",
                static_cast<long long>(all.size()), before, after[0], after[2], double(clock.elapsed()) / 1000,
                letGo, newPages[0], newPages[1], newPages[2]);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // The memory policy of the application (src/app/main.cpp).
    tq::ProcessMemory::keepFreedMemory();
    if (argc == 3 && (std::strcmp(argv[1], "--open") == 0 || std::strcmp(argv[1], "--read") == 0)) {
        QCoreApplication app(argc, argv);
        return childMain(argv[1], argv[2]);
    }
    QCoreApplication app(argc, argv);
    QList<int> sizes{1, 2, 4, 8};
    bool openOnly = false;
    for (int i = 1; i < argc; ++i)
        openOnly = openOnly || std::strcmp(argv[i], "--open_only") == 0;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            for (const QByteArray &size : QByteArray(argv[i + 1]).split(','))
                sizes.append(size.toInt());
        }
    }
    QTemporaryDir settings;
    BookmarkStore store(QDir(settings.path()).filePath(QStringLiteral("Bookmarks.conf")));
    Publisher publisher(store, PublishingBackend::standard());

    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--resident") == 0)
            return residentMain(publisher, store);
    }
    tq::bench::printMachineLoad();
    std::printf("%-6s %9s %9s %9s %11s %11s %8s %11s %11s %8s\n", "size", "file MB", "save ms", "open ms",
                "open peak", "read peak", "ratio", "publish ms", "again ms", "ratio");
    for (int copies : sizes) {
        const ChangelogPtr changelog = tq::bench::bigChangelog(2000 * copies);
        QTemporaryDir folder;
        const Targets targets = addTargets(*changelog, folder.path(), store);

        // Save, then open in a fresh process.
        const QString path = QDir(folder.path()).filePath(QStringLiteral("big.tallyquill"));
        QElapsedTimer clock;
        clock.start();
        DocumentError error;
        const std::optional<QByteArray> data = TallyquillDocument(changelog).fileContents(&error);
        if (!data)
            cliff("saving", copies, error.description + QLatin1Char(' ') + error.detail);
        {
            QFile out(path);
            if (!out.open(QIODevice::WriteOnly) || out.write(*data) != data->size())
                cliff("saving", copies, out.errorString());
        }
        const double saveMs = double(clock.nsecsElapsed()) / 1e6;
        clock.restart();
        const ChildResult opened = runChild("--open", path);
        const double openMs = double(clock.nsecsElapsed()) / 1e6;
        if (!opened.ok)
            cliff("reopening the saved document", copies, opened.problem);
        const ChildResult read = runChild("--read", path);

        if (openOnly) {
            std::printf("%-6s %9.1f %9.0f %9.0f %8.0f MB %8.0f MB %8.2f\n",
                        QStringLiteral("%1x").arg(copies).toLatin1().constData(), double(data->size()) / 1e6, saveMs,
                        openMs, opened.peakBytes / 1e6, read.peakBytes / 1e6, opened.peakBytes / read.peakBytes);
            std::fflush(stdout);
            continue;
        }

        // Publish, then publish again over the files just written.
        const double firstMs = publish(publisher, *changelog, targets.defaults + targets.grouped, copies, "publishing");
        const double againMs = publish(publisher, *changelog, targets.defaults + targets.grouped, copies, "republishing");

        std::printf("%-6s %9.1f %9.0f %9.0f %8.0f MB %8.0f MB %8.2f %11.0f %11.0f %8.2f\n",
                    QStringLiteral("%1x").arg(copies).toLatin1().constData(), double(data->size()) / 1e6, saveMs,
                    openMs, opened.peakBytes / 1e6, read.peakBytes / 1e6, opened.peakBytes / read.peakBytes, firstMs,
                    againMs, againMs / firstMs);
        std::fflush(stdout);

        if (copies == 1) {
            // The three default targets against the write floor.
            std::vector<double> publishMs;
            std::vector<double> oneByOneMs;
            std::vector<double> floorMs;
            std::vector<std::vector<double>> targetMs(size_t(targets.defaults.size()));
            // Three runs in a row, as a user publishes again and again;
            // then each target on its own; then the floor, from the files of
            // the last run.
            for (int run = 0; run < 3; ++run)
                publishMs.push_back(publishRun(publisher, *changelog, targets.defaults, copies));
            for (int run = 0; run < 3; ++run) {
                std::vector<double> perTarget;
                oneByOneMs.push_back(publish(publisher, *changelog, targets.defaults, copies, "publishing", &perTarget));
                for (size_t i = 0; i < perTarget.size(); ++i)
                    targetMs[i].push_back(perTarget[i]);
            }
            const auto files = writtenFiles(targets.defaults);
            qint64 bytes = 0;
            for (const auto &file : files)
                bytes += file.second.size();
            for (int run = 0; run < 3; ++run)
                floorMs.push_back(writeFloor(files));
            const double least = *std::min_element(floorMs.begin(), floorMs.end());
            std::printf("publishing the default targets (%.1f MB): %.0f ms / write floor %.1f ms = ratio %.2f "
                        "(goal: at most 5)\n",
                        double(bytes) / 1e6, median(publishMs), least, median(publishMs) / least);
            std::printf("  the three runs %.0f, %.0f and %.0f ms\n", publishMs[0], publishMs[1], publishMs[2]);
            std::printf("  one target after the other %.0f ms:", median(oneByOneMs));
            for (qsizetype i = 0; i < targets.defaults.size(); ++i)
                std::printf("%s %s %.0f ms", i == 0 ? "" : ",", targets.defaults[i]->type().toUtf8().constData(),
                            median(targetMs[size_t(i)]));
            std::printf(" (medians of three)\n");
            std::fflush(stdout);
        }
    }
    tq::bench::printMachineLoad();
    std::printf("no cliff at any size\n");
    return 0;
}
