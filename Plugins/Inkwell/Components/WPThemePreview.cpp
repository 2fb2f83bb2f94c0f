#include "WPThemePreview.h"

#include "PluginLib/ComponentQuery.h"
#include "Interface/IApplication.h"
#include "Interface/IDocument.h"
#include "Lib/GRBase/reader.h"

#include <boost/make_shared.hpp>

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <set>

namespace TE {
namespace Inkwell {

namespace {

const wchar_t kParserComponent[] = L"IParserComponent";
const wchar_t kPageSuffix[] = L"_tewptetmp";

// The pages this run wrote and still has: a file of a page's name that is not among
// them is the user's.
std::set<std::wstring> &OwnPages()
{
    static std::set<std::wstring> pages;
    return pages;
}

bool Holds(const std::wstring &text, const wchar_t *lower, const wchar_t *upper)
{
    return text.find(lower) != std::wstring::npos || text.find(upper) != std::wstring::npos;
}

SyntaxParser::IGRDocManager *ParserDocuments(SDK::IApplication *app)
{
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
    return parser ? parser->GetDocManager() : nullptr;
}

} // namespace

// --- the page ---------------------------------------------------------------------------

CWPThemePage::CWPThemePage(SDK::IApplication *app, CWPThemeConvertor *engine, SDK::IDocument *document)
    : m_pApp(app)
    , m_pEngine(engine)
    , m_pDocument(document)
    , m_sTitle(document ? document->GetTitle() : std::wstring())
{
    const std::wstring path = PagePathOf(m_sTitle);
    const std::wstring stem = path.substr(0, path.size() - 5);
    m_sPath = path;
    for (int number = 1; QFileInfo::exists(QString::fromStdWString(m_sPath)) && !OwnPages().count(m_sPath); ++number)
        m_sPath = stem + std::to_wstring(number) + L".html";
}

CWPThemePage::~CWPThemePage()
{
    m_page.reset();
    if (!m_bWritten)
        return;
    OwnPages().erase(m_sPath);
    QFile::remove(QString::fromStdWString(m_sPath));
}

std::wstring CWPThemePage::PagePathOf(const std::wstring &title)
{
    const std::size_t dot = title.rfind(L'.');
    return (dot == std::wstring::npos ? title : title.substr(0, dot)) + kPageSuffix + L".html";
}

std::wstring CWPThemePage::Wrap(const std::wstring &html, const std::wstring &baseUrl, WPSourceMap &map)
{
    std::wstring prefix;
    std::wstring suffix;
    if (!Holds(html, L"<html", L"<HTML")) {
        prefix = L"<html>\n<link rel=\"stylesheet\" href=\"" + baseUrl + L"/style.css\" type=\"text/css\" />\n";
        int shift = 2;
        if (!Holds(html, L"<body", L"<BODY")) {
            prefix += L"<body>\n";
            shift = 3;
        }
        for (SWPSourceMapEntry &entry : map) {
            entry.outputBegin.y += shift;
            entry.outputEnd.y += shift;
        }
    }
    if (!Holds(html, L"</body", L"</BODY"))
        suffix = L"\n</body>\n</html>";
    return prefix + html + suffix;
}

bool CWPThemePage::Build()
{
    std::wstring html;
    if (m_pEngine && m_pEngine->ConvertTheme(html, m_sTitle))
        m_sourceMap = m_pEngine->GetSourceMap();
    else
        m_sourceMap.clear();
    const std::wstring text = Wrap(html, m_pEngine ? m_pEngine->GetBaseUrl() : std::wstring(), m_sourceMap);

    const QString path = QString::fromStdWString(m_sPath);
    if (!m_bWritten && QFileInfo::exists(path) && !OwnPages().count(m_sPath))
        return false; // someone else's file took the name meanwhile
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("\xEF\xBB\xBF");
    file.write(QString::fromStdWString(text).toUtf8());
    if (!file.commit())
        return false;
    m_bWritten = true;
    OwnPages().insert(m_sPath);

    if (SyntaxParser::IGRDocManager *documents = ParserDocuments(m_pApp))
        m_page = documents->CreateDocument(boost::make_shared<SyntaxParser::CSimpleReader>(text), m_sPath, L"");
    return true;
}

// --- the handlers -----------------------------------------------------------------------

std::wstring CWPThemePreviewHandler::GetPreviewUrl()
{
    if (!m_page || !m_page->Build())
        return {};
    if (const SyntaxParser::GRDocumentPtr &parsed = m_page->GetParsedPage())
        parsed->Reparse(true);
    return L"file://" + m_page->GetPath();
}

// --- the provider -----------------------------------------------------------------------

CWPThemeWBManager::CWPThemeWBManager(SDK::IApplication *app, CWPThemeConvertor *engine)
    : m_pApp(app)
    , m_pEngine(engine)
{}

CWPThemeWBManager::~CWPThemeWBManager() = default;

bool CWPThemeWBManager::IsThemeFile(const std::wstring &title)
{
    static const std::wstring php = L".php";
    return title.size() >= php.size() && title.compare(title.size() - php.size(), php.size(), php) == 0
           && title.find(L"wp-content/themes") != std::wstring::npos;
}

bool CWPThemeWBManager::AttachDocument(SDK::IDocument *document)
{
    m_page.reset();
    if (!m_bEnabled || !document || !m_pEngine || !IsThemeFile(document->GetTitle()))
        return false;
    m_page = std::make_shared<CWPThemePage>(m_pApp, m_pEngine, document);
    return true;
}

Glance::IHTMLInspectorHandlerWraper *CWPThemeWBManager::CreateInspectorHandler()
{
    return nullptr;
}

Glance::IHTMLPreviewHandlerWraper *CWPThemeWBManager::CreatePreviewHandler()
{
    return new CWPThemePreviewHandler(m_page);
}

// --- include requests -------------------------------------------------------------------

void CWPThemeGoToInclude::Init(SDK::IApplication *app)
{
    m_pApp = app;
    auto parser = SDK::QueryComponent<SyntaxParser::IParserComponent>(app, kParserComponent).get();
    if (parser)
        m_connection = parser->sigStringRequest.connect([this](const std::wstring &text) { return OnRequest(text); });
}

int CWPThemeGoToInclude::OnRequest(const std::wstring &)
{
    return 0;
}

} // namespace Inkwell
} // namespace TE
