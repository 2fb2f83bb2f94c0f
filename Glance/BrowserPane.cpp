#include "Glance/BrowserPane.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QOpenGLContext>
#include <QString>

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

} // namespace

void PrepareWebEngine()
{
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
