// Find all or replace all in folders, printing the lines of the "Search Result" bar.

#include "Components/FindReplComponent/Finder/Finder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <thread>

using namespace TE::Find;

namespace {

void Usage()
{
    std::fputs("usage: tessel-find --find TEXT [--replace TEXT] [--regex] [--case] [--word]\n"
               "                   [--subfolders] --folder \"DIR[;DIR]\" [--masks \"*.php;*.js\"]\n"
               "                   [--replace-all] [--jobs N]\n",
               stderr);
}

void Print(const FindString &text)
{
    std::string line = ToUtf8(ShownText(text));
    line.push_back('\n');
    std::fwrite(line.data(), 1, line.size(), stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QString find, replace, folder, masks;
    bool haveFind = false, replaceAll = false;
    int flags = 0;
    int jobs = static_cast<int>(std::thread::hardware_concurrency());
    for (int i = 1; i < args.size(); ++i) {
        const QString &a = args[i];
        auto value = [&](QString &into) {
            if (i + 1 >= args.size())
                return false;
            into = args[++i];
            return true;
        };
        bool ok = true;
        if (a == QLatin1String("--find"))
            ok = value(find), haveFind = true;
        else if (a == QLatin1String("--replace"))
            ok = value(replace);
        else if (a == QLatin1String("--folder"))
            ok = value(folder);
        else if (a == QLatin1String("--masks"))
            ok = value(masks);
        else if (a == QLatin1String("--regex"))
            flags |= FF_REGEX;
        else if (a == QLatin1String("--case"))
            flags |= FF_MATCH_CASE;
        else if (a == QLatin1String("--word"))
            flags |= FF_WHOLE_WORD;
        else if (a == QLatin1String("--subfolders"))
            flags |= FF_SUBFOLDERS;
        else if (a == QLatin1String("--replace-all"))
            replaceAll = true;
        else if (a == QLatin1String("--jobs")) {
            QString n;
            ok = value(n);
            jobs = n.toInt(&ok);
        } else
            ok = false;
        if (!ok) {
            Usage();
            return 2;
        }
    }
    if (!haveFind) {
        Usage();
        return 2;
    }
    CFinder finder;
    finder.GetFindData().SetRequest(find, replace, folder, masks, flags, FS_FOLDERS);
    finder.GetOutput().SetSink(Print);
    finder.SetReadAhead(jobs);
    if (replaceAll) {
        finder.RunReplaceAll();
    } else {
        finder.StartFindAll();
        finder.WaitFindAll();
    }
    std::fflush(stdout);
    return 0;
}
