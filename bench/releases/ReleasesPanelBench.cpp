// The releases panel on the document of 2,000 releases with 10 changes each:
// opening the panel, selecting another release, and one keystroke in a
// change text until the editor shows it. Each is measured in main-thread CPU
// time and compared with the same step on a document of 10 releases, measured
// in the same run; the summary also sets each against a 16 ms frame.
//
// --summary_only skips the Google Benchmark runs.

#include "BenchMain.h"
#include "BigChangelog.h"
#include "ThreadClock.h"

#include "platform/UserDefaults.h"
#include "previews/PreviewView.h"
#include "releases/ChangeListRowView.h"
#include "releases/ChangesManagerView.h"
#include "releases/ReleaseEditorView.h"
#include "releases/ReleaseListModel.h"
#include "releases/TQChangeTextEditor.h"
#include "shell/SharedState.h"

#include <QApplication>
#include <QListView>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QToolBar>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

using namespace tq;

using tq::bench::threadMs;

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

struct Document {
    ChangelogPtr changelog;
    SharedState shared;
    QToolBar toolBar;

    explicit Document(int releases) : changelog(bench::bigChangelog(releases))
    {
        // Start on a release in the middle of the list.
        const ReleasePtr start = changelog->releases().at(changelog->releases().size() / 2);
        UserDefaults::standard().setLastReleaseSelectionForAppear(start->id().toString(QUuid::WithoutBraces).toUpper());
    }
    PanelContext context()
    {
        PanelContext c;
        c.changelog = changelog;
        c.shared = &shared;
        c.toolBar = &toolBar;
        return c;
    }
};

// Made on first use; dropped before the application object goes.
std::unique_ptr<Document> &documentSlot(bool big)
{
    static std::unique_ptr<Document> bigDocument;
    static std::unique_ptr<Document> smallDocument;
    return big ? bigDocument : smallDocument;
}

Document &document(int releases)
{
    std::unique_ptr<Document> &slot = documentSlot(releases > 100);
    if (!slot)
        slot = std::make_unique<Document>(releases);
    return *slot;
}

std::unique_ptr<ChangesManagerView> openPanel(Document &doc)
{
    auto panel = std::make_unique<ChangesManagerView>(doc.context());
    panel->resize(1500, 900);
    panel->show();
    settle();
    return panel;
}

// One step, its time in main-thread milliseconds.
using Step = std::function<double()>;

double openStep(Document &doc)
{
    const double start = threadMs();
    auto panel = openPanel(doc);
    const double elapsed = threadMs() - start;
    panel.reset();
    settle();
    return elapsed;
}

struct OpenPanel {
    Document &doc;
    std::unique_ptr<ChangesManagerView> panel;
    int row = 0;
    explicit OpenPanel(Document &d) : doc(d), panel(openPanel(d)) { row = panel->listView()->currentIndex().row(); }

    double selectOther()
    {
        row = (row + 1) % panel->listModel()->rowCount();
        const double start = threadMs();
        panel->listView()->setCurrentIndex(panel->listModel()->index(row));
        settle();
        return threadMs() - start;
    }

    QPlainTextEdit *editingText()
    {
        ReleaseEditorView *editor = panel->editor();
        if (!editor || editor->rows().isEmpty())
            return nullptr;
        TQChangeTextEditor *text = editor->rows().first()->textEditor();
        if (!text->isEditing()) {
            text->startEditing();
            settle();
        }
        return text->editor();
    }

    double keystroke()
    {
        QPlainTextEdit *text = editingText();
        if (!text)
            return 0;
        const double start = threadMs();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        QCoreApplication::sendEvent(text, &press);
        QCoreApplication::sendEvent(text, &release);
        settle();
        text->viewport()->repaint();
        return threadMs() - start;
    }
};

void BM_OpenPanel(benchmark::State &state)
{
    Document &doc = document(int(state.range(0)));
    for (auto _ : state) {
        const double ms = openStep(doc);
        state.SetIterationTime(ms / 1000.0);
    }
}
BENCHMARK(BM_OpenPanel)->Arg(2000)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_SelectAnotherRelease(benchmark::State &state)
{
    OpenPanel open(document(int(state.range(0))));
    for (auto _ : state)
        state.SetIterationTime(open.selectOther() / 1000.0);
}
BENCHMARK(BM_SelectAnotherRelease)->Arg(2000)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_KeystrokeInChangeText(benchmark::State &state)
{
    OpenPanel open(document(int(state.range(0))));
    for (auto _ : state)
        state.SetIterationTime(open.keystroke() / 1000.0);
}
BENCHMARK(BM_KeystrokeInChangeText)->Arg(2000)->Arg(10)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

void summary()
{
    Document &big = document(2000);
    Document &small = document(10);
    // Warm up both (fonts, icons, style sheets).
    openStep(big);
    openStep(small);

    std::vector<double> openBig, openSmall;
    for (int i = 0; i < 7; ++i) {
        openBig.push_back(openStep(big));
        openSmall.push_back(openStep(small));
    }
    std::vector<double> selectBig, selectSmall, keyBig, keySmall;
    {
        OpenPanel a(big);
        OpenPanel b(small);
        for (int i = 0; i < 21; ++i) {
            selectBig.push_back(a.selectOther());
            selectSmall.push_back(b.selectOther());
        }
        for (int i = 0; i < 41; ++i) {
            keyBig.push_back(a.keystroke());
            keySmall.push_back(b.keystroke());
        }
    }
    std::printf("\nReleases panel, main-thread CPU time, median of paired runs\n");
    std::printf("(2,000 releases x 10 changes against 10 releases x 10 changes; budget 16 ms)\n");
    auto line = [](const char *what, const std::vector<double> &a, const std::vector<double> &b) {
        const double ma = median(a);
        const double mb = median(b);
        std::printf("%-34s %7.2f ms / %7.2f ms = ratio %5.2f; %5.2f of the 16 ms budget\n", what, ma, mb,
                    mb > 0 ? ma / mb : 0.0, ma / 16.0);
    };
    line("open the releases panel", openBig, openSmall);
    line("select another release", selectBig, selectSmall);
    line("one keystroke in a change text", keyBig, keySmall);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX"))
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (qEnvironmentVariableIsEmpty("QTWEBENGINE_CHROMIUM_FLAGS"))
        qputenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu");
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);

    bench::runBenchmarks(argc, argv, summary);
    std::fflush(stdout);
    documentSlot(true).reset();
    documentSlot(false).reset();
    return 0;
}
