/*
 * Reads the names of Twig's keywords, filters and functions from an XML file and hands them out as
 * lists. Each getter goes through Load, which fills all three lists on the first call, so later
 * calls do not touch the file. ReadNames stands apart from this: it opens the file on each call
 * and keeps nothing.
 */
#include "TwigKeywordLists.h"

#include "Interface/IApplication.h"
#include "Lib/XML/XMLParser.h"

#include <QCoreApplication>

namespace TE {
namespace Twig {

CTwigKeywordLists::CTwigKeywordLists(SDK::IApplication *app,
                                     CTwigComponent *component,
                                     const std::wstring &path)
    : m_pApp(app)
    , m_pComponent(component)
    , m_sPath(path)
{}

void CTwigKeywordLists::Load() const
{
    // Threads that arrive during the read wait for its end, so no getter returns a half-filled
    // list. A caught CXmlError still counts as a finished call, and the file is not tried again by
    // this object.
    std::call_once(m_loaded, [this] {
        // One read of the file for the three lists.
        try {
            XML::CXmlQueryFile file;
            file.Open(m_sPath, true);
            file.GetValues(m_aKeywords, L"/root/keyword/@name", true);
            file.GetValues(m_aFilters, L"/root/filter/@name", true);
            file.GetValues(m_aFunctions, L"/root/builtinf/@name", true);
        } catch (const XML::CXmlError &) {
            // Without the file the language still works: no keyword or filter matches.
            m_aKeywords.clear();
            // The error may come from a later query, after earlier lists were filled, so all three
            // are emptied together.
            m_aFilters.clear();
            m_aFunctions.clear();
        }
    });
}

const std::vector<std::wstring> &CTwigKeywordLists::GetKeywords() const
{
    Load();
    return m_aKeywords;
}

const std::vector<std::wstring> &CTwigKeywordLists::GetFilters() const
{
    Load();
    return m_aFilters;
}

const std::vector<std::wstring> &CTwigKeywordLists::GetFunctions() const
{
    Load();
    return m_aFunctions;
}

std::wstring CTwigKeywordLists::DefaultPath(SDK::IApplication *app)
{
    std::wstring folder = app ? app->GetAppPath() : std::wstring();
    if (folder.empty())
        folder = QCoreApplication::applicationDirPath().toStdWString();
    // The empty test must come first, since back() needs at least one character. A folder "C:/TE"
    // gains a slash, while "C:/TE/" stays as it is.
    if (folder.empty() || (folder.back() != L'/' && folder.back() != L'\\'))
        folder += L'/';
    return folder + L"Plugins/TwigData/keywords.xml";
}

std::vector<std::wstring> CTwigKeywordLists::ReadNames(const std::wstring &path,
                                                       const std::wstring &query)
{
    std::vector<std::wstring> names;
    try {
        XML::CXmlQueryFile file;
        file.Open(path, true);
        file.GetValues(names, query, true);
    } catch (const XML::CXmlError &) {
        // Without the file the language still works: no keyword or filter matches.
        names.clear();
    }
    return names;
}

} // namespace Twig
} // namespace TE
