/*
 * Reads the three completion word lists from an XML data file with one attribute query each.
 * Exceptions stop here, so a failed read means fewer words to offer, not an error for the caller.
 */
#include "VoltACLists.h"

#include "Interface/IApplication.h"
#include "Lib/XML/XMLParser.h"

namespace TE {
namespace Raptel {

void CVoltACLists::Load(SDK::IApplication *app)
{
    if (app)
        LoadFile(app->GetAppPath() + L"Plugins/RaptelData/volt_ac.xml");
}

void CVoltACLists::LoadFile(const std::wstring &path)
{
    try {
        XML::CXmlQueryFile file;
        file.Open(path, true);
        file.GetValues(m_keywords, L"/root/keyword/@name", true);
        file.GetValues(m_filters, L"/root/filter/@name", true);
        file.GetValues(m_functions, L"/root/function/@name", true);
        file.close();
    } catch (...) {
    }
}

} // namespace Raptel
} // namespace TE
