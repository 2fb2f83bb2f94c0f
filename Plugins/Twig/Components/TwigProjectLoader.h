#pragma once
// Keeps the template-variable store in the open project's file, as the project value
// "twigtemplate", from one opening of the project to the next: read when the parser
// loads the project's data, written when it saves them, emptied when it clears them.
// A value that cannot be taken in whole (not XML, text among the elements, a "file"
// outside any "template", a "var" outside any "file") is kept in the project file as it
// is: what could be read is offered, nothing is written over it, and the parser is told
// that the project has no usable data.

#include "TwigTemplateVars.h"

#include "PluginLib/Framework/ProjectDataStore.h"

#include <string>

namespace TE {
namespace Twig {

class CTwigProjectLoader final : public PluginLib::CProjectDataStore
{
public:
    // Follows the parser's project events at once (a missing "IParserComponent" throws);
    // without an application it only reads and formats values.
    CTwigProjectLoader(CTwigTemplateVars *store, SDK::IApplication *app);
    ~CTwigProjectLoader() override;

    static std::wstring Key() { return L"twigtemplate"; }
    // The value's text: one tag a line, templates, files and variables in name order,
    // attribute values escaped, no line feed after the last line.
    static std::wstring Format(const TwigTemplateMap &templates);

    void LoadVariables() { LoadData(); }
    void SaveVariables() { SaveData(); }
    // 1 when the last load found no value or one it could not take in whole.
    int IsWithoutData(const std::wstring &text) const { return IsDataMissing(text); }

    void StartElement(const XML::SXmlElement &element) override;
    void EndElement(const XML::SXmlElement &) override {}
    void Characters(const QString &) override { m_bDamaged = true; }

    int m_nValid = 10;

protected:
    bool Serves() const override { return true; }
    void NothingStored() override;
    void BeginRead() override;
    void EndRead() override;
    void ReadFailed() override;
    std::wstring Format() override;
    void Clear() override;
    bool KeepsStoredValue() const override { return m_bDamaged; }

private:
    CTwigTemplateVars *m_pStore;
    TwigTemplateMap m_reading;
    TwigFileMap *m_pTemplate = nullptr;
    TwigVarMap *m_pFile = nullptr;
    bool m_bDamaged = false;
};

} // namespace Twig
} // namespace TE
