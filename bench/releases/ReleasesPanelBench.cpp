// The releases panel on the document of 2,000 releases with 10 changes each:
// opening the panel, selecting another release, and one keystroke in a
// change text until the editor shows it. Each is measured in main-thread CPU
// time and compared with the same step on a document of 10 releases, measured
// in the same run; the summary also sets each against a 16 ms frame.
//
// The summary then runs the same steps by a user's clock, in a second
// process under X11 (an Xvfb when no DISPLAY is set; "--frames" runs only
// that part): the wall time and the main-thread CPU time from the step to
// the frame that shows its result, on the large document. The panel is opened
// in a new window of its own and by the menu command of Ctrl+1 in a document
// window already on screen that has shown web views: the first time after
// the window painted the document, once it has built the panel ahead in idle
// time; at once after a Revert, when the switch builds the panel; and again,
// when it shows the panel it kept. A
// keystroke is set against one in a plain text field beside a web view in
// the same window.
//
// --summary_only skips the Google Benchmark runs.

#include "BenchMain.h"
#include "BigChangelog.h"
#include "MachineLoad.h"
#include "ThreadClock.h"
#include "XServer.h"

#include "platform/ProcessMemory.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewView.h"
#include "previews/WebViewHost.h"
#include "previews/WebViewLoader.h"
#include "releases/ChangeListRowView.h"
#include "releases/ChangesManagerView.h"
#include "releases/ReleaseEditorView.h"
#include "releases/ReleaseListModel.h"
#include "releases/TQChangeTextEditor.h"
#include "model/TallyquillDocument.h"
#include "shell/DocumentController.h"
#include "shell/DocumentWindow.h"
#include "shell/MenuCommands.h"
#include "shell/ModelDocument.h"
#include "shell/PanelFactory.h"
#include "shell/SharedState.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QProcess>
#include <QTimer>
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
#include <optional>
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
    std::fflush(stdout);

    // The frames, in a process of their own on an X server.
    bench::XServer xserver;
    if (!xserver.ensure()) {
        std::printf("\n(no X server for the painted frames: set DISPLAY or install Xvfb)\n");
        return;
    }
    QProcess frames;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    frames.setProcessEnvironment(environment);
    frames.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    frames.setStandardErrorFile(QProcess::nullDevice());
    frames.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--frames")});
    frames.waitForFinished(600000);
}

// Painted frames ----------------------------------------------------------

struct FrameTime {
    double wallMs = 0;
    double cpuMs = 0;
};

// Notes the widgets painted since it was made and, once every root it is
// given has painted, the clocks when the frame has been painted and flushed:
// at an event it posts ahead of everything else when the last root paints,
// which comes right after the frame and before the work queued behind it.
class PaintWatch : public QObject
{
public:
    PaintWatch(const QElapsedTimer &wall, double cpuStart) : m_wall(wall), m_cpuStart(cpuStart)
    {
        qApp->installEventFilter(this);
    }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    void setRoots(const QList<QWidget *> &roots)
    {
        for (QWidget *root : roots)
            m_waiting.append(root);
        m_rootsSet = true;
        for (const QPointer<QWidget> &w : std::as_const(m_early))
            notePaint(w);
        m_early.clear();
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            if (m_rootsSet)
                notePaint(static_cast<QWidget *>(watched));
            else
                m_early.append(static_cast<QWidget *>(watched));
        }
        return false;
    }
    bool event(QEvent *event) override
    {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        if (!m_time)
            m_time = FrameTime{double(m_wall.nsecsElapsed()) / 1e6, threadMs() - m_cpuStart};
        return true;
    }
    bool allPainted() const { return m_rootsSet && m_waiting.isEmpty(); }
    // The clocks at the end of the frame, or now when none was noted.
    FrameTime time() const
    {
        return m_time ? *m_time : FrameTime{double(m_wall.nsecsElapsed()) / 1e6, threadMs() - m_cpuStart};
    }

private:
    void notePaint(const QWidget *widget)
    {
        if (!widget || m_waiting.isEmpty())
            return;
        m_waiting.removeIf([widget](const QPointer<QWidget> &root) {
            return !root || root == widget || root->isAncestorOf(widget);
        });
        if (m_waiting.isEmpty())
            QCoreApplication::postEvent(this, new QEvent(QEvent::User), Qt::HighEventPriority);
    }

    const QElapsedTimer &m_wall;
    double m_cpuStart;
    QList<QPointer<QWidget>> m_waiting;
    QList<QPointer<QWidget>> m_early;
    bool m_rootsSet = false;
    std::optional<FrameTime> m_time;
};

// Runs `step`, then the event loop until every widget `step` returns has
// painted: the frame that shows them has then gone to the X server (a
// window flushes right after it painted). The time ends with that frame.
FrameTime untilPainted(const std::function<QList<QWidget *>()> &step)
{
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadMs();
    PaintWatch watch(wall, cpu);
    watch.setRoots(step());
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.start(10000);
    while (!watch.allPainted() && giveUp.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QCoreApplication::sendPostedEvents(&watch);
    return watch.time();
}

// Runs the event loop until every preview shown has made its web view.
void untilWebViewsMade(QWidget *panel)
{
    QTimer giveUp;
    giveUp.setSingleShot(true);
    giveUp.start(20000);
    auto made = [&] {
        const QList<WebViewHost *> hosts = panel->findChildren<WebViewHost *>();
        return std::all_of(hosts.begin(), hosts.end(), [](WebViewHost *h) { return h->hasWebView() || !h->isVisible(); });
    };
    while (!made() && giveUp.isActive())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

void idle(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
}

QKeyEvent keyA(QEvent::Type type) { return QKeyEvent(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")); }

FrameTime keystroke(QPlainTextEdit *text)
{
    return untilPainted([text]() -> QList<QWidget *> {
        QKeyEvent press = keyA(QEvent::KeyPress);
        QKeyEvent release = keyA(QEvent::KeyRelease);
        QCoreApplication::sendEvent(text, &press);
        QCoreApplication::sendEvent(text, &release);
        return {text->viewport()};
    });
}

double medianOf(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

struct OpenFrames {
    std::vector<double> wall, cpu, settled;
};

// Opens the panel eight times, made by `make` and shown, and notes each time
// from the step to list and editor painted, and to the previews' web views
// made. The first one loads the web engine and is left out.
OpenFrames openFrames(const std::function<std::unique_ptr<ChangesManagerView>()> &make)
{
    OpenFrames frames;
    for (int i = 0; i < 8; ++i) {
        std::unique_ptr<ChangesManagerView> panel;
        QElapsedTimer wall;
        wall.start();
        const FrameTime open = untilPainted([&]() -> QList<QWidget *> {
            panel = make();
            return {panel->listView()->viewport(), panel->editor()};
        });
        untilWebViewsMade(panel.get());
        const double settled = double(wall.nsecsElapsed()) / 1e6;
        if (i > 0) {
            frames.wall.push_back(open.wallMs);
            frames.cpu.push_back(open.cpuMs);
            frames.settled.push_back(settled);
        }
        idle(100);
        panel.reset();
        idle(50);
    }
    return frames;
}

// The releases panel by Ctrl+1 in a document window: built ahead by the
// window while it stood idle, built on the switch, and kept.
struct ShellFrames {
    OpenFrames ahead, built, kept;
};

// Runs the event loop until the window has built the releases panel ahead.
bool untilBuiltAhead(DocumentWindow *window)
{
    QElapsedTimer giveUp;
    giveUp.start();
    while (!window->findChild<ChangesManagerView *>() && giveUp.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return window->findChild<ChangesManagerView *>() != nullptr;
}

ShellFrames ctrl1Frames(Document &doc)
{
    registerShellExtensions();
    QTemporaryDir recovery;
    ModelDocumentFactory factory;
    WidgetDialogs dialogs;
    DocumentController controller(factory, dialogs, doc.shared, recovery.path());
    auto document = [&doc] {
        auto made = std::make_unique<ModelDocument>(TallyquillDocument(doc.changelog));
        made->setCurrentPanel(Panel::Publish);
        return made;
    };
    auto *window = new DocumentWindow(controller, document(), QString(), QStringLiteral("Untitled"));
    window->resize(1500, 900);
    window->show();
    controller.setFocusedWindow(window);
    QAction *showReleases = controller.menuCommands().action(QStringLiteral("showReleases"));
    QAction *showPublisher = controller.menuCommands().action(QStringLiteral("showPublisher"));
    idle(300);
    auto ctrl1 = [&]() -> FrameTime {
        return untilPainted([&]() -> QList<QWidget *> {
            showReleases->trigger();
            auto *panel = qobject_cast<ChangesManagerView *>(window->panelWidget());
            if (!panel)
                return {};
            return {panel->listView()->viewport(), panel->editor()};
        });
    };
    auto note = [](OpenFrames &frames, const FrameTime &time, double settled) {
        frames.wall.push_back(time.wallMs);
        frames.cpu.push_back(time.cpuMs);
        frames.settled.push_back(settled);
    };
    // Ctrl+1 and the time until the previews have made their web views.
    auto ctrl1Settled = [&](OpenFrames &frames, bool counted) {
        QElapsedTimer wall;
        wall.start();
        const FrameTime shown = ctrl1();
        untilWebViewsMade(window->panelWidget());
        const double settled = double(wall.nsecsElapsed()) / 1e6;
        if (counted)
            note(frames, shown, settled);
        idle(100);
    };
    ShellFrames frames;
    // The first round loads the web engine and is left out.
    for (int i = 0; i < 8; ++i) {
        const bool counted = i > 0;
        // A new document (a Revert), looked at for a moment: the window
        // builds the panel ahead meanwhile.
        if (i > 0)
            window->replaceDocument(document());
        if (!untilBuiltAhead(window)) {
            std::printf("(the window built no releases panel ahead)\n");
            break;
        }
        idle(150);
        ctrl1Settled(frames.ahead, counted);
        for (int again = 0; again < 2; ++again) {
            showPublisher->trigger();
            idle(150);
            const FrameTime kept = ctrl1();
            if (counted)
                note(frames.kept, kept, kept.wallMs);
            idle(100);
        }
        showPublisher->trigger();
        idle(100);
        // Ctrl+1 at once after a Revert, before the window could build the
        // panel ahead: the switch builds it.
        window->replaceDocument(document());
        ctrl1Settled(frames.built, counted);
        showPublisher->trigger();
        idle(100);
    }
    window->setEdited(false);
    delete window;
    idle(50);
    return frames;
}

void frames()
{
    Document &doc = document(2000);
    std::vector<double> selectWall, selectCpu, keyWall, keyCpu, plainWall, plainCpu;
    // In a window of its own each time, which starts on fresh memory and is
    // composed without OpenGL for its first frame.
    const OpenFrames ownWindow = openFrames([&doc] {
        auto panel = std::make_unique<ChangesManagerView>(doc.context());
        panel->resize(1500, 900);
        panel->show();
        return panel;
    });
    // As Ctrl+1 does: the menu command in the document's window, on screen
    // on the publisher panel. The window builds the releases panel ahead once
    // it has painted the document, or on a switch that comes first, and
    // keeps it, so later switches only show it again; a Revert (a new
    // document in the window) drops it.
    const ShellFrames inWindow = ctrl1Frames(doc);

    OpenPanel open(doc);
    untilWebViewsMade(open.panel.get());
    idle(200);
    for (int i = 0; i < 21; ++i) {
        const FrameTime select = untilPainted([&]() -> QList<QWidget *> {
            open.row = (open.row + 1) % open.panel->listModel()->rowCount();
            open.panel->listView()->setCurrentIndex(open.panel->listModel()->index(open.row));
            return {open.panel->editor()};
        });
        selectWall.push_back(select.wallMs);
        selectCpu.push_back(select.cpuMs);
        idle(20);
    }

    // A plain text field beside a web view, in a window of the same size.
    QWidget plainWindow;
    auto *layout = new QHBoxLayout(&plainWindow);
    auto *plain = new QPlainTextEdit(&plainWindow);
    layout->addWidget(plain);
    QWidget *web = WebViewLoader::create(&plainWindow);
    layout->addWidget(web);
    WebViewLoader::setHtmlText(web, QStringLiteral("<h1>Changelog</h1>"));
    plainWindow.resize(1500, 900);
    plainWindow.show();
    idle(500);
    QPlainTextEdit *text = open.editingText();
    for (int i = 0; i < 41 && text; ++i) {
        open.panel->activateWindow();
        text->setFocus();
        idle(20);
        const FrameTime k = keystroke(text);
        keyWall.push_back(k.wallMs);
        keyCpu.push_back(k.cpuMs);
        plainWindow.activateWindow();
        plain->setFocus();
        idle(20);
        const FrameTime p = keystroke(plain);
        plainWall.push_back(p.wallMs);
        plainCpu.push_back(p.cpuMs);
    }

    std::printf("\nReleases panel by a user's clock: X11 on %s, 2,000 releases x 10 changes, median wall time "
                "(main-thread CPU) to the painted frame\n",
                qPrintable(qEnvironmentVariable("DISPLAY")));
    bench::printMachineLoad();
    const auto openLines = [](const char *where, const OpenFrames &frames) {
        const double ow = medianOf(frames.wall), oc = medianOf(frames.cpu);
        std::printf("open the panel %s: list and editor painted   %7.1f ms (%6.1f ms CPU; %.2f of a 16 ms frame, goal at most 1)\n",
                    where, ow, oc, oc / 16.0);
        std::printf("open the panel %s: previews' web views made  %7.1f ms\n", where, medianOf(frames.settled));
    };
    openLines("in a new window     ", ownWindow);
    std::printf("Ctrl+1 in the shown document window, from the publisher panel:\n");
    const auto ctrl1Line = [](const char *what, const OpenFrames &frames) {
        const double ow = medianOf(frames.wall), oc = medianOf(frames.cpu);
        std::printf("  %-40s %7.1f ms (%6.1f ms CPU; %.2f of a 16 ms frame, goal at most 1)\n", what, ow, oc,
                    oc / 16.0);
    };
    std::printf("  (first Ctrl+1 on a document: the bench waits until the window has built the panel ahead in idle\n"
                "  time after painting the document, as a user who looks at the window for a moment)\n");
    ctrl1Line("first Ctrl+1, built ahead: list, editor", inWindow.ahead);
    std::printf("  %-40s %7.1f ms\n", "built ahead: previews' web views made", medianOf(inWindow.ahead.settled));
    std::printf("  (Ctrl+1 at once after a Revert, before the window could build ahead: the switch builds it)\n");
    ctrl1Line("built on the switch: list, editor", inWindow.built);
    std::printf("  %-40s %7.1f ms\n", "built on the switch: web views made", medianOf(inWindow.built.settled));
    ctrl1Line("panel kept (shown again): list, editor", inWindow.kept);
    const double sw = medianOf(selectWall), sc = medianOf(selectCpu);
    std::printf("select another release                    %7.1f ms (%6.1f ms CPU; %.2f of a 16 ms frame, goal at most 1)\n",
                sw, sc, sw / 16.0);
    const double kw = medianOf(keyWall), pw = medianOf(plainWall);
    std::printf("keystroke in a change text                %7.1f ms (%6.1f ms CPU)\n", kw, medianOf(keyCpu));
    std::printf("keystroke in a plain text field           %7.1f ms (%6.1f ms CPU)\n", pw, medianOf(plainCpu));
    std::printf("keystroke ratio                           %7.2f (goal: at most 1.1)\n", pw > 0 ? kw / pw : 0.0);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // The memory policy of the application (src/app/main.cpp).
    tq::ProcessMemory::keepFreedMemory();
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
    const bool framesOnly = argc == 2 && std::strcmp(argv[1], "--frames") == 0;
    if (framesOnly)
        qunsetenv("QTWEBENGINE_CHROMIUM_FLAGS"); // the web engine draws as it does for a user
    QApplication app(argc, argv);

    if (framesOnly)
        frames();
    else
        bench::runBenchmarks(argc, argv, summary);
    std::fflush(stdout);
    documentSlot(true).reset();
    documentSlot(false).reset();
    return 0;
}
