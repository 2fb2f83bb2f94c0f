#include "Glance/BrowserPane.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QString>
#include <QWidget>
#include <QWindow>

#include <dlfcn.h>

// Qt's own hooks for the context every OpenGL context of the program shares with; the
// web engine renders through it. Qt makes it at start-up when the engine's library is
// linked; this program loads the engine later, so it makes the context itself first.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext *context);
Q_GUI_EXPORT QOpenGLContext *qt_gl_global_share_context();
QT_END_NAMESPACE

namespace TE {
namespace Glance {

namespace {

using CreatePaneFunction = IBrowserPane *(*)(SDK::IChildFrame *);

// The folder of this library: the browser library is installed beside it.
QString OwnFolder()
{
    Dl_info info{};
    if (dladdr(reinterpret_cast<void *>(&CreateBrowserPane), &info) && info.dli_fname)
        return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
    return QCoreApplication::applicationDirPath();
}

// QWidget::destroy is protected; a window made again goes through it.
struct CWindowRemaker : QWidget
{
    using QWidget::destroy;
};

// A window made while windows are drawn without OpenGL cannot show a page: it is made
// again, in its place and state, on a surface that can.
void RemakeForOpenGL(QWidget *window)
{
    QWindow *handle = window->windowHandle();
    if (!handle || handle->surfaceType() != QSurface::RasterSurface)
        return;
    const bool shown = window->isVisible();
    const QByteArray geometry = window->saveGeometry();
    if (shown)
        window->hide();
    const auto destroy = &CWindowRemaker::destroy;
    (window->*destroy)(true, true);
    window->restoreGeometry(geometry);
    if (shown)
        window->show();
}

} // namespace

void PrepareWebEngine()
{
    // The program starts with every window drawn without OpenGL, which spares loading the
    // graphics driver until a page needs it. From here on windows are made as Qt makes
    // them by default, and the windows already made that may hold a page are made again.
    if (QCoreApplication::testAttribute(Qt::AA_ForceRasterWidgets)) {
        QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets, false);
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->inherits("QMainWindow"))
                RemakeForOpenGL(window);
        }
    }
    if (!qt_gl_global_share_context()) {
        auto *context = new QOpenGLContext(QCoreApplication::instance());
        context->create();
        qt_gl_set_global_share_context(context);
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

IBrowserPane *CreateBrowserPane(SDK::IChildFrame *frame, QString *error)
{
    static CreatePaneFunction create = nullptr;
    static QString failure;
    if (!create && failure.isEmpty()) {
        PrepareWebEngine();
        QLibrary library(OwnFolder() + QStringLiteral("/libGlanceWeb.so"));
        // The library stays loaded: its pages live until the program ends.
        library.setLoadHints(QLibrary::ResolveAllSymbolsHint);
        create = reinterpret_cast<CreatePaneFunction>(library.resolve("TesselCreateBrowserPane"));
        if (!create)
            failure = library.errorString();
    }
    if (!create) {
        if (error)
            *error = failure;
        return nullptr;
    }
    return create(frame);
}

} // namespace Glance
} // namespace TE
