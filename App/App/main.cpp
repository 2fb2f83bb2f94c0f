#include "App/App/CrashHandler.h"
#include "App/App/TEStyle.h"
#include "App/App/TesselApp.h"

#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(QuietMessageHandler);
    // Every thread that parses a copy of a document (background checks, project files)
    // would take a heap arena of its own. What such a parse frees stays resident at the
    // top of a thread's arena (the heap is trimmed there only when a free leaves more
    // than the threshold, which grows with the large blocks the program frees, and
    // malloc_trim leaves it), so that the memory held after the checks depended on how
    // they fell on the arenas: 5 to 12 MiB with a hundred documents. One heap for all
    // threads gives it all back when the program trims. A limit the user set is kept.
    if (!getenv("MALLOC_ARENA_MAX"))
        mallopt(M_ARENA_MAX, 1);

    // The embedded browser engine refuses to run as root without this.
    std::vector<char *> args(argv, argv + argc);
    static char noSandbox[] = "--no-sandbox";
    if (geteuid() == 0)
        args.push_back(noSandbox);
    args.push_back(nullptr);
    int count = int(args.size()) - 1;

    // Windows are drawn without OpenGL until the first page preview: choosing an OpenGL
    // visual for a window loads the whole graphics driver, which starting does not need.
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);

    int result = 0;
    {
        CTesselApp app(count, args.data());
        QApplication::setStyle(new CTEStyle(QApplication::style()->objectName()));
        if (app.StartUp())
            result = app.exec();
    }
    return result;
}
