#include "App/App/CrashHandler.h"
#include "App/App/TEStyle.h"
#include "App/App/TesselApp.h"
#include "Lib/IdleTrim.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

int main(int argc, char *argv[])
{
    qInstallMessageHandler(QuietMessageHandler);
    TE::Base::SetHeapPolicy();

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
