// Writing the Rich Text target of the 2,000-release document: the filled
// text written as RTF (MB/s), and as an RTFD package over the package of an
// earlier run, as publishing does.
//
// The target's two steps apart, as a publishing run takes them: filling the
// template, and writing the package, whose RTF is made in parts on several
// threads and written as it is made; the write against the plain writer's
// single-threaded bytes plus writing them to a new file.
//
// The summary gives each against a like-for-like reference measured in the
// same run: making the RTF, handed to a device that copies and drops it,
// against handing the finished bytes to that device, and writing the package
// against writing the same bytes to a new file in the same folder (wall
// time, since the package write waits on the file system).

#include "BigChangelog.h"
#include "BenchMain.h"
#include "MachineLoad.h"
#include "MedianTiming.h"

#include "model/Template.h"
#include "render/TemplateBuilder.h"
#include "richtext/RtfWriter.h"
#include "richtext/RtfdPackage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QIODevice>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace tq;

namespace {

// The large document and its default rich-text template, made once.
const ChangelogPtr &bigDocument()
{
    static const ChangelogPtr changelog = bench::bigChangelog();
    return changelog;
}

AttributedString richTextTemplate()
{
    for (const TemplatePtr &templ : bigDocument()->templates()) {
        if (templ->isRichText())
            return templ->contentRTFD();
    }
    return AttributedString();
}

AttributedString fill(const AttributedString &templ)
{
    return TemplateBuilder::fillTemplateRTFD(templ, QStringLiteral("en"), *bigDocument(), 99999);
}

// The default rich-text template filled with the large document, made once.
const AttributedString &filledText()
{
    static const AttributedString filled = fill(richTextTemplate());
    return filled;
}

// Copies every byte it takes into one scratch piece, as a file takes them
// into its cache, and keeps none.
class NullDevice : public QIODevice
{
public:
    NullDevice() : m_scratch(1024 * 1024, Qt::Uninitialized) { open(QIODevice::WriteOnly); }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *data, qint64 length) override
    {
        for (qint64 done = 0; done < length; done += m_scratch.size())
            std::memcpy(m_scratch.data(), data + done, std::size_t(std::min<qint64>(m_scratch.size(), length - done)));
        return length;
    }

private:
    QByteArray m_scratch;
};

void BM_RtfWrite(benchmark::State &state)
{
    const AttributedString &text = filledText();
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray rtf = RtfWriter::write(text, RtfWriter::Attachments::PackageFiles);
        bytes = rtf.size();
        benchmark::DoNotOptimize(rtf.constData());
    }
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["MB"] = double(bytes) / 1e6;
}

// As publishing writes it: made in parts side by side and handed to the
// device in order.
void BM_RtfWriteToDevice(benchmark::State &state)
{
    const AttributedString &text = filledText();
    const qint64 bytes = RtfWriter::write(text, RtfWriter::Attachments::PackageFiles).size();
    NullDevice device;
    for (auto _ : state)
        RtfWriter::encode(&device, text, RtfWriter::Attachments::PackageFiles);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_RtfdPackageWrite(benchmark::State &state)
{
    const AttributedString &text = filledText();
    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Changes.rtfd"));
    RtfdPackage::write(text, path);
    for (auto _ : state) {
        if (!RtfdPackage::write(text, path))
            state.SkipWithError("the package was not written");
    }
}

double wallMs(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return double(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void summary()
{
    const AttributedString &text = filledText();
    const QByteArray rtf = RtfWriter::write(text, RtfWriter::Attachments::PackageFiles);
    std::printf("The Rich Text target of the 2,000-release document (%.1f MB of RTF)\n", double(rtf.size()) / 1e6);

    NullDevice device;
    const std::vector<double> writing = bench::medianMs(
        {[&] { RtfWriter::encode(&device, text, RtfWriter::Attachments::PackageFiles); },
         [&] { device.write(rtf); }},
        5);
    std::printf("making the RTF: %.1f ms (%.0f MB/s) against %.2f ms handing over its bytes = ratio %.1f\n",
                writing[0], double(rtf.size()) / 1e3 / writing[0], writing[1], writing[0] / writing[1]);

    QTemporaryDir folder;
    const QString path = QDir(folder.path()).filePath(QStringLiteral("Changes.rtfd"));
    const QString floorPath = QDir(folder.path()).filePath(QStringLiteral("floor.rtf"));
    RtfdPackage::write(text, path);
    // The floor: the text's bytes written to a new file, timed, then removed.
    const auto floorMs = [&] {
        const double ms = wallMs([&] {
            QFile file(floorPath);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(rtf);
        });
        QFile::remove(floorPath);
        return ms;
    };
    std::vector<double> package;
    std::vector<double> floor;
    for (int i = 0; i < 5; ++i) {
        package.push_back(wallMs([&] { RtfdPackage::write(text, path); }));
        floor.push_back(floorMs());
    }
    std::printf("writing the package over the last one: %.1f ms against %.1f ms writing its text to a new file = "
                "ratio %.1f\n",
                median(package), median(floor), median(package) / median(floor));
    bench::printMachineLoad();

    // The steps apart, by wall time, the figures medians of seven.
    const AttributedString templ = richTextTemplate();
    std::vector<double> filling;
    std::vector<double> writingPackage;
    std::vector<double> plain;
    std::vector<double> writingFloor;
    for (int i = 0; i < 7; ++i) {
        AttributedString filled;
        filling.push_back(wallMs([&] { filled = fill(templ); }));
        writingPackage.push_back(wallMs([&] { RtfdPackage::write(filled, path); }));
        plain.push_back(wallMs([&] {
            benchmark::DoNotOptimize(RtfWriter::write(filled, RtfWriter::Attachments::PackageFiles,
                                                      RtfdPackage::attachmentFileNames(filled))
                                         .size());
        }));
        writingFloor.push_back(floorMs());
    }
    const double reference = median(plain) + median(writingFloor);
    std::printf("filling %.1f ms, writing the package as its RTF is made %.1f ms against the plain writer %.1f ms "
                "plus writing its bytes to a new file %.1f ms = ratio %.2f\n",
                median(filling), median(writingPackage), median(plain), median(writingFloor),
                median(writingPackage) / reference);
    std::printf("filling and writing: %.1f ms wall against %.1f ms writing the bytes = ratio %.1f\n",
                median(filling) + median(writingPackage), median(writingFloor),
                (median(filling) + median(writingPackage)) / median(writingFloor));
    bench::printMachineLoad();
}

} // namespace

BENCHMARK(BM_RtfWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfWriteToDevice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RtfdPackageWrite)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    bench::runBenchmarks(argc, argv, summary);
    return 0;
}
