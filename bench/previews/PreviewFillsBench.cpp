// How much filling a burst of typing costs the preview view: twenty edits of a
// change text, 50 ms apart, in a document of 200 releases with the five
// built-in templates as tabs (text, Markdown, Markdown grouped, HTML, rich
// text). Counted are the fills the panes run (each pane's previewUpdated) and
// the main thread's CPU time until the last fill, set against filling every
// pane once, which is what one burst cost when each pane filled after every
// change signal. The same again after view-state signals alone, which must
// fill nothing.
//
// Not a Google Benchmark loop: the run waits for real debounce pauses.

#include "BigChangelog.h"
#include "MachineLoad.h"
#include "ThreadClock.h"

#include "model/BuiltInTemplates.h"
#include "model/Template.h"
#include "platform/ProcessMemory.h"
#include "platform/UserDefaults.h"
#include "previews/PreviewPane.h"
#include "previews/PreviewView.h"

#include <QApplication>
#include <QEventLoop>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

using namespace tq;

using tq::bench::threadMs;

namespace {

void addTemplate(Changelog &changelog, const QString &kind, const QString &title, const QString &content)
{
    auto templ = Template::create(kind, QStringLiteral("txt"), title, content, AttributedString(content));
    TemplateMap templates = changelog.templates();
    templates.insert(templ->idText(), templ);
    changelog.setTemplates(templates);
}

// Runs the event loop for `ms` milliseconds.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Burst {
    int fills = 0;
    double cpuMs = 0;
};

} // namespace

int main(int argc, char **argv)
{
    // The memory policy of the application (src/app/main.cpp).
    tq::ProcessMemory::keepFreedMemory();
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QTemporaryDir home;
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts); // the web panes load their engine late
    QApplication app(argc, argv);

    ChangelogPtr changelog = bench::bigChangelog(200);
    addTemplate(*changelog, Template::kText, QStringLiteral("Text"), builtInTextTemplate());
    addTemplate(*changelog, Template::kMarkdown, QStringLiteral("Markdown grouped"), builtInMarkdownTemplateGrouped());

    PreviewView view(changelog);
    view.resize(1000, 800);
    const int panes = view.tabs()->count();
    int fills = 0;
    // Some tabs hold their pane inside a frame of their own.
    for (PreviewPane *pane : view.findChildren<PreviewPane *>())
        QObject::connect(pane, &PreviewPane::previewUpdated, [&fills] { ++fills; });
    // Start on a text pane; the rich-text and web panes fill alike.
    view.tabs()->setCurrentIndex(1);
    view.show();
    pump(2500);

    const ChangePtr change = changelog->releases().first()->changes().first();
    const QString text = change->content();
    auto burst = [&](bool edits) {
        const int before = fills;
        const double start = threadMs();
        for (int i = 0; i < 20; ++i) {
            if (edits) {
                change->setContent(text + QString(i + 1, QLatin1Char('x')));
                emit changelog->contentChanged();
            } else {
                emit changelog->viewStateChanged();
            }
            pump(50);
        }
        pump(2500); // past the longest pause
        return Burst{fills - before, threadMs() - start};
    };

    // What a burst cost when every pane filled: one edit filled on each pane
    // in turn, each pane on screen and up to date before its edit.
    double allMs = 0;
    int allFills = 0;
    for (int i = 0; i < panes; ++i) {
        view.tabs()->setCurrentIndex(i);
        pump(2500);
        const int before = fills;
        const double start = threadMs();
        change->setContent(text + QStringLiteral("y%1").arg(i));
        emit changelog->contentChanged();
        pump(2500);
        allMs += threadMs() - start;
        allFills += fills - before;
    }
    view.tabs()->setCurrentIndex(1);
    pump(2500);

    std::printf("Preview view with %d tabs (the five built-in templates), document of 200 releases\n", panes);
    for (int run = 1; run <= 3; ++run) {
        const Burst typing = burst(true);
        const Burst viewState = burst(false);
        std::printf("run %d: fills per burst of 20 keystrokes %d, against %d panes = ratio %.2f; "
                    "main-thread CPU %.1f ms against %.1f ms for filling every pane once = ratio %.2f; "
                    "fills after 20 view-state signals %d\n",
                    run, typing.fills, panes, double(typing.fills) / panes, typing.cpuMs, allMs,
                    typing.cpuMs / allMs, viewState.fills);
        bench::printMachineLoad();
    }
    if (allFills != panes)
        std::printf("note: filling every pane in turn gave %d fills\n", allFills);
    return 0;
}
