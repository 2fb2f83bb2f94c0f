#pragma once
// Keeps the facade store in the open project's file, as the project value "quintoph",
// from one opening of the project to the next: restored when the parser loads the
// project's data, written (and the store emptied) when it saves them as the project
// closes, and the parser told to parse the project's files when nothing could be
// restored. Names and classes are XML-escaped in the value.

#include "MorwenFacadeStore.h"

#include "PluginLib/Framework/ProjectDataStore.h"

#include <functional>
#include <string>

namespace TE {
namespace Morwen {

class CMorwenProjectLoader final : public PluginLib::CProjectDataStore
{
public:
    CMorwenProjectLoader();
    ~CMorwenProjectLoader() override;

    static std::wstring Key() { return L"quintoph"; }
    // Follows the parser's project events (a missing "IParserComponent" throws).
    // serves: whether the project being loaded is one the plug-in serves (a Morwen
    // project, or the plug-in switched on); without it every project is served.
    void Init(SMorwenFacadeStore *store, SDK::IApplication *app, std::function<bool()> serves = {});

    // The value's text: "<quintoph>", a "facade" line per facade, per file a "file"
    // element holding a "type" line per binding, then "</quintoph>".
    static std::wstring Format(const MorwenFacades &facades, const MorwenFiles &files);
    // The full-parse query's answer: the last load restored nothing.
    bool NeedsProjectParse() const { return IsDataMissing(std::wstring()) != 0; }

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

protected:
    // Decided when the project's data are loaded: a project the plug-in does not serve
    // is neither read, parsed nor written for it.
    void ProjectLoading() override { m_bServing = !m_serves || m_serves(); }
    bool Serves() const override { return m_bServing; }
    void NothingStored() override;
    void BeginRead() override;
    void EndRead() override;
    void ReadFailed() override;
    // The store's content, the store emptied.
    std::wstring Format() override;
    void Clear() override;

private:
    int m_nValid = 10;
    SMorwenFacadeStore *m_pStore = nullptr;
    MorwenFacades m_loadedFacades;
    MorwenFiles m_loadedFiles;
    MorwenBindings *m_pCurrentFile = nullptr;
    std::function<bool()> m_serves;
    bool m_bServing = true;
};

} // namespace Morwen
} // namespace TE
