#pragma once
// Keeps the assignments store in the open project's file, as the project value
// "savvoassings", from one opening of the project to the next: restored when the parser
// loads the project's data (entries read before a damaged part stay), written when it
// saves them, and the parser told to parse the project's files when nothing could be
// restored. A project opened while the plug-in is off is left alone until it closes
// (nothing read, parsed or written for it): its PHP files are not scanned then, and
// writing what the store holds would put an empty or partial value over the stored one.

#include "SavvoAssigns.h"

#include "PluginLib/Framework/ProjectDataStore.h"

#include <functional>
#include <string>

namespace TE {
namespace Savvo {

class CSavvoProjectLoader final : public PluginLib::CProjectDataStore
{
public:
    // Follows the parser's project events at once (a missing "IParserComponent" throws);
    // on: whether the plug-in is switched on.
    CSavvoProjectLoader(SSavvoAssigns *store, SDK::IApplication *app, std::function<bool()> on);
    ~CSavvoProjectLoader() override;

    static std::wstring Key() { return L"savvoassings"; }
    // The value's text: "<savvoassings>", a line per registered name
    // (<func sname="..." pname="..."/>), a line per assigned one (<var .../>), then
    // "</savvoassings>"; names and values XML-escaped.
    static std::wstring Format(const SSavvoMaps &maps);

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}

protected:
    void ProjectLoading() override { m_bServing = !m_on || m_on(); }
    bool Serves() const override { return m_bServing; }
    void NothingStored() override;
    void BeginRead() override;
    void EndRead() override {}
    // What was read before the damage stays.
    void ReadFailed() override {}
    std::wstring Format() override;
    // The next load empties the store.
    void Clear() override {}

private:
    int m_nValid = 10;
    SSavvoAssigns *m_pStore;
    std::function<bool()> m_on;
    // The plug-in was on when the open project's data were loaded.
    bool m_bServing = false;
};

} // namespace Savvo
} // namespace TE
