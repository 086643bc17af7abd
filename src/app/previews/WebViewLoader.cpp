#include "WebViewLoader.h"

#include "FrameMemory.h"

#include "platform/Logger.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibrary>
#include <QOpenGLContext>

#include <unistd.h>

// QtGui's setter of the context that every OpenGL context shares its
// resources with (exported, declared only among Qt's private headers).
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);

namespace tq::WebViewLoader {

namespace {

// The web engine asks for the OpenGL context that every context shares its
// resources with as it loads. Qt makes that context while the application
// object is made when Qt::AA_ShareOpenGLContexts is set by then; the
// application makes it here instead, before the web engine first loads, so
// that a start without previews does not pay for OpenGL. The web views
// themselves draw in software (see WebViewDrawing.cpp).
void prepareSharedOpenGLContext()
{
    if (QOpenGLContext::globalShareContext())
        return;
    // Like Qt's own, the context stays in place also when it could not be
    // created: the web engine asks it for its format either way.
    auto *context = new QOpenGLContext(QCoreApplication::instance());
    context->create();
    qt_gl_set_global_share_context(context);
    QObject::connect(context, &QObject::destroyed, [] { qt_gl_set_global_share_context(nullptr); });
}

using Factory = QWidget *(*)(QWidget *);

Factory factory()
{
    static bool tried = false;
    static Factory found = nullptr;
    if (tried)
        return found;
    tried = true;
    // Chromium cannot sandbox the root user's processes and ends the whole
    // application instead of starting the web engine. Turning the sandbox off
    // is the user's own choice (QTWEBENGINE_DISABLE_SANDBOX=1, as ./dev does
    // for root); without it root gets the notice instead of a crash.
    if (::geteuid() == 0 && !qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) {
        Logger::global().error(QStringLiteral("🛑 Web previews are off: the web engine does not run as root unless "
                                              "QTWEBENGINE_DISABLE_SANDBOX=1 is set"));
        return nullptr;
    }
    prepareSharedOpenGLContext();
    // The windows that show the web views paint large frames from now on.
    FrameMemory::keepFrameBlocks();
    // Beside the program, where it is installed, then where it was built.
    const QStringList places{QCoreApplication::applicationDirPath(), QStringLiteral(TQ_WEBVIEW_INSTALL_DIR),
                             QStringLiteral(TQ_WEBVIEW_BUILD_DIR)};
    for (const QString &place : places) {
        const QString path = QDir(place).filePath(QStringLiteral("libtallyquill-webview.so"));
        if (!QFile::exists(path))
            continue;
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        found = reinterpret_cast<Factory>(library.resolve("tqCreateWebView"));
        if (found)
            return found;
        Logger::global().error(QStringLiteral("🛑 Could not load the web view: ") + library.errorString());
    }
    Logger::global().error(QStringLiteral("🛑 No web view library found"));
    return nullptr;
}

} // namespace

bool isAvailable()
{
    return factory() != nullptr;
}

QWidget *create(QWidget *parent)
{
    if (const Factory make = factory())
        return make(parent);
    auto *notice = new QLabel(QCoreApplication::translate("tq::WebViewLoader", "The web preview is not available."),
                              parent);
    notice->setAlignment(Qt::AlignCenter);
    return notice;
}

// The notice that stands in for a missing web engine takes no page.
void setHtmlText(QWidget *view, const QString &html)
{
    if (!isAvailable())
        return;
    QMetaObject::invokeMethod(view, "setHtmlText", Qt::DirectConnection, Q_ARG(QString, html));
}

QString htmlText(const QWidget *view)
{
    QString text;
    if (!isAvailable())
        return text;
    QMetaObject::invokeMethod(const_cast<QWidget *>(view), "htmlText", Qt::DirectConnection, Q_RETURN_ARG(QString, text));
    return text;
}

void setPageBackground(QWidget *view, const QColor &color)
{
    if (!isAvailable())
        return;
    QMetaObject::invokeMethod(view, "setPageBackground", Qt::DirectConnection, Q_ARG(QColor, color));
}

} // namespace tq::WebViewLoader
