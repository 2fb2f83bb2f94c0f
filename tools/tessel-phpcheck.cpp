// Runs the code analyzer's checkers over files, as the immediate check does over an open
// document. Every file goes through the PHP statement checker: it is parsed by the
// syntax parser's web languages and the checker follows the regions of the pass. Files
// named .html, .htm and .css also go through the HTML and CSS checkers, and .qss files
// through the QSS checker, over the parser's own document of the file and the name
// catalogues it ships; with --markup-in-php, .php files go through the HTML and CSS
// checkers as well, as the project check runs them. Prints one line per finding, the
// PHP checker's first:
//   path <TAB> line <TAB> column <TAB> code <TAB> type
// (line and column from 1; type 1 error, 2 warning). Paths come from the arguments,
// or one per line from standard input after "-".

#include "Interface/IApplication.h"
#include "Interface/SDKImpl.h"
#include "Linter/HtmlSyntaxChecker.h"
#include "Linter/PhpSyntaxParser.h"
#include "Linter/StyleSyntaxCheckers.h"
#include "Outside/Parser/ParseDriver.h"
#include "Outside/Parser/ParserComponent.h"
#include "Outside/Parser/StatesRegistry.h"
#include "Outside/Parser/WebLanguages.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSize>
#include <QString>
#include <QStringList>

#include <boost/make_shared.hpp>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

using namespace TE;

namespace {

// The application the checkers see: it holds the parser component, through which they
// reach the catalogues and the states registry, and nothing else.
class CCheckHost final : public SDK::CStorageImpl<SDK::IApplication>
{
public:
    std::vector<std::wstring> GetPluginNames() override { return {}; }
    std::wstring GetUserDataPath() override { return {}; }
    std::wstring GetAppPath() override { return {}; }
    SDK::ITERegistryManager *GetRegistryManager() override { return nullptr; }
    SDK::IMainFrame *GetMainFrame() override { return nullptr; }
    SDK::IPropertyBar *GetPropertyBar() override { return nullptr; }
    SDK::IASManager *GetASManager() override { return nullptr; }
    SDK::IDocManager *GetDocManager() override { return nullptr; }
    int GetStateValue() override { return 0; }
    void SetStateValue(int) override {}
    Encoding::IEncoding *GetEncoding() override { return nullptr; }
    SDK::IView *GetActiveView() override { return nullptr; }
    Editor::IViewEdit *GetActiveViewEdit() override { return nullptr; }
    Editor::IViewEdit *FindActiveViewEdit() override { return nullptr; }
    SDK::IResourceManager *GetResourceManager() override { return nullptr; }
    SDK::IThreadManager *GetThreadManager() override { return nullptr; }
    SDK::IReopenManager *GetReopenManager() override { return nullptr; }
    SDK::IPathNavigator *GetPathNavigator() override { return nullptr; }
    SDK::IPlugin *GetPlugin(const std::wstring &) override { return nullptr; }
    CPluginManager *GetPluginManager() override { return nullptr; }
    SDK::IRSSReader *GetRSSReader() override { return nullptr; }
    Controls::IControlService *GetControlService() override { return nullptr; }
    SDK::IFinderController *GetFinderController() override { return nullptr; }
    void SaveSessionState() override {}
    SDK::IStopCloseManager *GetStopCloseManager() override { return nullptr; }
    int GetScaleFactorX10() override { return 10; }
    float GetScaleFactor() override { return 1.0f; }
    QSize GetScreenSize() override { return {}; }
    QString LoadQString(const std::wstring &english) override { return QString::fromStdWString(english); }
    SDK::ITerminalsManager *GetTerminalsManager() override { return nullptr; }
};

enum class EWebKind { None, Markup, QtStyle };

// Which web checkers a file gets, by its name.
EWebKind WebKindOf(const QString &path, bool markupInPhp)
{
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm") || suffix == QLatin1String("css")
        || (markupInPhp && suffix == QLatin1String("php")))
        return EWebKind::Markup;
    if (suffix == QLatin1String("qss"))
        return EWebKind::QtStyle;
    return EWebKind::None;
}

void Usage()
{
    std::fputs("usage: tessel-phpcheck [--markup-in-php] FILE... | tessel-phpcheck [--markup-in-php] -"
               " (paths on standard input)\n",
               stderr);
}

void Print(const QByteArray &name, const Linter::CAErrors &errors)
{
    for (const Linter::SCAError &error : errors) {
        std::printf("%s\t%d\t%d\t%d\t%d\n", name.constData(), error.nStartLine + 1, error.nStartCol + 1,
                    error.nCode, error.nType);
    }
}

// 1: checked; 0: the file could not be read.
int CheckPhp(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "tessel-phpcheck: cannot read %s\n", qPrintable(path));
        return 0;
    }
    // The whole text: a NUL byte is text too (fromUtf8 of a byte array stops there).
    const QByteArray bytes = file.readAll();
    const std::wstring text = QString::fromUtf8(bytes.constData(), bytes.size()).toStdWString();
    SyntaxParser::CParseDriver driver;
    SyntaxParser::InstallWebLanguages(driver);
    Linter::CPhpSyntaxParser checker(&SyntaxParser::CStatesRegistry::Get(), nullptr);
    checker.SetFileName(path.toStdWString());
    driver.AddRegionHandler(&checker);
    driver.SetText(text);
    driver.RemoveRegionHandler(&checker);
    Print(path.toUtf8(), checker.GetErrors());
    return 1;
}

// The web checkers over the parser's document of the file, as the project check runs
// them; 0 when the parser gives no document.
int CheckWeb(CCheckHost &host, SyntaxParser::CParserComponent &parser, const QString &path, EWebKind kind)
{
    SyntaxParser::GRDocumentPtr document;
    try {
        document = parser.GetDocManager()->OpenDocument(path.toStdWString());
    } catch (const Base::CException &) {
        document.reset();
    }
    if (!document) {
        std::fprintf(stderr, "tessel-phpcheck: cannot parse %s\n", qPrintable(path));
        return 0;
    }
    std::unique_ptr<Linter::CHtmlSyntaxChecker> html;
    std::unique_ptr<Linter::CCssSyntaxChecker> css;
    std::unique_ptr<Linter::CQSSSyntaxChecker> qss;
    if (kind == EWebKind::QtStyle) {
        qss = std::make_unique<Linter::CQSSSyntaxChecker>(nullptr, document, &host, nullptr);
    } else {
        html = std::make_unique<Linter::CHtmlSyntaxChecker>(nullptr, document, &host, nullptr, nullptr);
        css = std::make_unique<Linter::CCssSyntaxChecker>(nullptr, document, &host, nullptr);
        try {
            if (SyntaxParser::IGRLanguagePart *part = document->GetLanguagePart(L"HTML"))
                part->SetFlag(1);
        } catch (const Base::CException &) {
        }
    }
    document->Parse(1);
    const QByteArray name = path.toUtf8();
    if (html)
        Print(name, html->GetErrors());
    if (css)
        Print(name, css->GetErrors());
    if (qss)
        Print(name, qss->GetErrors());
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    const bool markupInPhp = !args.isEmpty() && args.first() == QLatin1String("--markup-in-php");
    if (markupInPhp)
        args.removeFirst();
    if (args.isEmpty() || args.first() == QLatin1String("--help")) {
        Usage();
        return 2;
    }
    CCheckHost host;
    boost::shared_ptr<SyntaxParser::CParserComponent> parser;
    const auto check = [&](const QString &path) {
        if (!CheckPhp(path))
            return 0;
        const EWebKind kind = WebKindOf(path, markupInPhp);
        if (kind == EWebKind::None)
            return 1;
        if (!parser) {
            // Made at the first web file: a run over PHP files alone never pays for it.
            parser = boost::make_shared<SyntaxParser::CParserComponent>();
            host.AddComponent(parser);
        }
        return CheckWeb(host, *parser, path, kind);
    };
    int failed = 0;
    if (args.size() == 1 && args.first() == QLatin1String("-")) {
        std::string line;
        while (std::getline(std::cin, line)) {
            if (!line.empty())
                failed += 1 - check(QString::fromStdString(line));
        }
    } else {
        for (const QString &path : args)
            failed += 1 - check(path);
    }
    std::fflush(stdout);
    return failed == 0 ? 0 : 1;
}
