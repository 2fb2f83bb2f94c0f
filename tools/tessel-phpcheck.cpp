// Runs the code analyzer's PHP statement checker over files, as the immediate check
// does over an open document: the file is parsed by the syntax parser's languages and
// the checker follows the regions of the pass. Prints one line per finding:
//   path <TAB> line <TAB> column <TAB> code <TAB> type
// (line and column from 1; type 1 error, 2 warning). Paths come from the arguments,
// or one per line from standard input after "-".

#include "Linter/PhpSyntaxParser.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <iostream>
#include <string>

using namespace TE;

namespace {

void Usage()
{
    std::fputs("usage: tessel-phpcheck FILE... | tessel-phpcheck - (paths on standard input)\n", stderr);
}

// 1: checked; 0: the file could not be read.
int CheckFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tessel-phpcheck: cannot read %s\n", qPrintable(path));
        return 0;
    }
    const std::wstring text = QString::fromUtf8(file.readAll()).toStdWString();
    SyntaxParser::CParseDriver driver;
    SyntaxParser::InstallWebLanguages(driver);
    Linter::CPhpSyntaxParser checker(&SyntaxParser::CStatesRegistry::Get(), nullptr);
    checker.SetFileName(path.toStdWString());
    driver.AddRegionHandler(&checker);
    driver.SetText(text);
    driver.RemoveRegionHandler(&checker);
    const QByteArray name = path.toUtf8();
    for (const Linter::SCAError &error : checker.GetErrors()) {
        std::printf("%s\t%d\t%d\t%d\t%d\n", name.constData(), error.nStartLine + 1, error.nStartCol + 1,
                    error.nCode, error.nType);
    }
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        Usage();
        return 2;
    }
    int failed = 0;
    if (args.size() == 1 && args.first() == QLatin1String("-")) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty())
                failed += 1 - CheckFile(QString::fromStdString(line));
        }
    } else {
        for (const QString &path : args)
            failed += 1 - CheckFile(path);
    }
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
