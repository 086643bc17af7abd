// Measures the time from process start to the first window on screen and
// prints it in milliseconds: Tallyquill's start-up, or with "minimal" a
// QApplication with one plain window, for comparison.

#include "shell/DocumentController.h"
#include "shell/ModelDocument.h"
#include "shell/TallyquillApp.h"
#include "shell/UserDialogs.h"

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>
#include <unistd.h>

namespace {

// Milliseconds since the kernel started this process.
double sinceProcessStart()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 of the file
    timespec now {};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

class FirstExpose : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched->isWindowType() && !m_done) {
            m_done = true;
            std::printf("%.1f\n", sinceProcessStart());
            std::fflush(stdout);
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return false;
    }

private:
    bool m_done = false;
};

} // namespace

int main(int argc, char **argv)
{
    const bool minimal = argc > 1 && qstrcmp(argv[1], "minimal") == 0;
    QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    QApplication app(argc, argv);
    FirstExpose probe;
    app.installEventFilter(&probe);
    if (minimal) {
        QWidget window;
        window.resize(1280, 760);
        window.show();
        return app.exec();
    }
    tq::TallyquillApp tallyquill(std::make_unique<tq::ModelDocumentFactory>(), std::make_unique<tq::WidgetDialogs>(),
                                 settings.path() + QStringLiteral("/recovery"));
    tallyquill.start({});
    const int result = app.exec();
    for (tq::DocumentWindow *window : tallyquill.controller().windows())
        window->setEdited(false);
    return result;
}
