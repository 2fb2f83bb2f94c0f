/*
 * Keeps the registered and assigned names of a project as XML in its data store and reads them
 * back. Saving works on a copy of the store's maps; loading empties the store, then adds one entry
 * for each element.
 */
#include "SavvoProjectLoader.h"

namespace TE {
namespace Savvo {

namespace {

void AppendLines(std::wstring &text, const wchar_t *element, const SavvoNames &names)
{
    // Both names are escaped, so quotes or angle brackets in them cannot break the attributes. The
    // pair a, b in the assigned map becomes <var sname="a" pname="b"/>.
    for (const auto &entry : names) {
        text += L"<";
        text += element;
        text += L" sname=\"" + PluginLib::CProjectDataStore::Escape(entry.first) + L"\" pname=\""
                + PluginLib::CProjectDataStore::Escape(entry.second) + L"\"/>\n";
    }
}

} // namespace

CSavvoProjectLoader::CSavvoProjectLoader(SSavvoAssigns *store, SDK::IApplication *app, std::function<bool()> on)
    : CProjectDataStore(Key())
    , m_pStore(store)
    , m_on(std::move(on))
{
    Init(app);
}

CSavvoProjectLoader::~CSavvoProjectLoader()
{
    Release();
    m_nValid = 100;
}

std::wstring CSavvoProjectLoader::Format(const SSavvoMaps &maps)
{
    std::wstring text = L"<savvoassings>\n";
    AppendLines(text, L"func", maps.registered);
    AppendLines(text, L"var", maps.assigned);
    text += L"</savvoassings>";
    return text;
}

std::wstring CSavvoProjectLoader::Format()
{
    // The maps are copied under the store's mutex; the text is made without it.
    return Format(m_pStore ? m_pStore->GetMaps() : SSavvoMaps());
}

void CSavvoProjectLoader::NothingStored()
{
    // Names left from earlier must not pass for this project's.
    if (m_pStore)
        m_pStore->Clear();
}

void CSavvoProjectLoader::BeginRead()
{
    // StartElement only adds, so old entries have to go first.
    if (m_pStore)
        m_pStore->Clear();
}

void CSavvoProjectLoader::StartElement(const XML::SXmlElement &element)
{
    if (!m_pStore)
        return;
    // The element names match those Format writes; others, such as the enclosing one, are ignored.
    if (element.name == L"func")
        m_pStore->AddRegistered(element.GetAttr(L"sname"), element.GetAttr(L"pname"));
    else if (element.name == L"var")
        m_pStore->AddAssigned(element.GetAttr(L"sname"), element.GetAttr(L"pname"));
}

} // namespace Savvo
} // namespace TE
