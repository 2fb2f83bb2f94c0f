/*
 * Carries the facade and binding maps between the shared store and an XML text kept with the
 * project. Saving copies the store out, empties it and formats the copy. Reading clears the store,
 * gathers the elements in the loaded maps and hands these over in one Replace at the end, so a
 * read that fails leaves the store empty rather than half filled.
 */
#include "MorwenProjectLoader.h"

namespace TE {
namespace Morwen {

namespace {

std::wstring Attr(const wchar_t *name, const std::wstring &value)
{
    return std::wstring(L" ") + name + L"=\"" + PluginLib::CProjectDataStore::Escape(value) + L"\"";
}

} // namespace

CMorwenProjectLoader::CMorwenProjectLoader()
    : CProjectDataStore(Key())
{}

CMorwenProjectLoader::~CMorwenProjectLoader()
{
    Release();
    m_nValid = 100;
}

void CMorwenProjectLoader::Init(SMorwenFacadeStore *store,
                                SDK::IApplication *app,
                                std::function<bool()> serves)
{
    m_pStore = store;
    m_serves = std::move(serves);
    CProjectDataStore::Init(app);
}

// StartElement looks for these same element and attribute names, so both must change together. A
// facade class Cache of the service cache becomes a facade line with class="Cache" and
// name="cache".
std::wstring CMorwenProjectLoader::Format(const MorwenFacades &facades, const MorwenFiles &files)
{
    std::wstring text = L"<quintoph>\n";
    for (const auto &facade : facades)
        text += L"<facade" + Attr(L"class", facade.first) + Attr(L"name", facade.second) + L"/>\n";
    for (const auto &file : files) {
        text += L"<file" + Attr(L"name", file.first) + L">\n";
        for (const auto &binding : file.second)
            text += L"<type" + Attr(L"name", binding.first) + Attr(L"class", binding.second)
                    + L"/>\n";
        text += L"</file>\n";
    }
    text += L"</quintoph>";
    return text;
}

std::wstring CMorwenProjectLoader::Format()
{
    MorwenFacades facades;
    MorwenFiles files;
    if (m_pStore) {
        m_pStore->CopyTo(facades, files);
        m_pStore->Clear();
    }
    return Format(facades, files);
}

void CMorwenProjectLoader::Clear()
{
    if (m_pStore)
        m_pStore->Clear();
}

void CMorwenProjectLoader::NothingStored()
{
    Clear();
}

void CMorwenProjectLoader::BeginRead()
{
    Clear();
    m_loadedFacades.clear();
    m_loadedFiles.clear();
    m_pCurrentFile = nullptr;
}

void CMorwenProjectLoader::EndRead()
{
    if (m_pStore)
        m_pStore->Replace(m_loadedFacades, m_loadedFiles);
    m_loadedFacades.clear();
    m_loadedFiles.clear();
    // The pointer aims into m_loadedFiles, so it must not outlive the clearing above.
    m_pCurrentFile = nullptr;
}

void CMorwenProjectLoader::ReadFailed()
{
    Clear();
    m_loadedFacades.clear();
    m_loadedFiles.clear();
    m_pCurrentFile = nullptr;
}

void CMorwenProjectLoader::StartElement(const XML::SXmlElement &element)
{
    if (element.name == L"facade") {
        // A class listed twice keeps its first name, since emplace leaves an existing key alone.
        m_loadedFacades.emplace(element.GetAttr(L"class"), element.GetAttr(L"name"));
    } else if (element.name == L"file") {
        m_pCurrentFile = &m_loadedFiles[element.GetAttr(L"name")];
    } else if (element.name == L"type") {
        // A binding before any file has no file to go to.
        if (m_pCurrentFile)
            m_pCurrentFile->emplace(element.GetAttr(L"name"), element.GetAttr(L"class"));
    }
}

} // namespace Morwen
} // namespace TE
