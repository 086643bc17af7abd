// How the web views reach the screen: they draw in software, into the image
// of the window that shows them, like the window's other widgets.
//
// A web view drawn through OpenGL needs the window that shows it to be
// composed through OpenGL too, and Qt gives a window that painted in
// software until then a new native window for that: when a window's first
// web view came, the window was gone from the screen for a moment. Windows
// composed through OpenGL from the start would load OpenGL before every
// launch's first frame instead. The previews are pages without scripts,
// which software draws well; their views keep the window as it is, and the
// web engine does not use OpenGL either.

#include <QCoreApplication>
#include <QQuickWindow>

namespace {

void drawWebViewsInSoftware()
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

} // namespace

// Before the first web view is made: when the application object is made,
// or when this library is loaded if that comes later.
Q_COREAPP_STARTUP_FUNCTION(drawWebViewsInSoftware)
