#pragma once
// A language plug-in's file type: files of one extension (compared without regard to
// case), with the type's name, dialog filter and language name.

#include "Interface/IDocument.h"

#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

struct SFileTypeTraits
{
    std::wstring name;
    // One entry of a file-dialog filter: "Ferrite File (*.go)".
    std::wstring filter;
    // Without the dot.
    std::wstring extension;
    std::wstring languageName;
    // The document check that fails: line and source of the access violation.
    int assertLine = 0;
    const char *assertSource = "";
};

class CLanguageFileType : public SDK::IFileType
{
public:
    CLanguageFileType(SFileTypeTraits traits, std::wstring id);
    ~CLanguageFileType() override;

    void Release() override { delete this; }
    // A document whose marker says it is gone raises the access violation.
    int IsDocumentOfType(SDK::IDocument *document) override;
    int IsCompatibleDocument(SDK::IDocument *) override { return 0; }
    std::wstring GetLanguageName() override { return m_traits.languageName; }
    std::wstring GetFilter() override { return m_traits.filter; }
    std::vector<std::wstring> GetExtensions() override { return m_aExtensions; }

    std::wstring GetName() const { return m_traits.name; }
    const std::wstring &GetId() const { return m_sId; }
    // The text after the name's last "." is the extension (nothing when the "." stands
    // before the last "/", or "\" when there is no "/").
    bool IsFileOfType(const std::wstring &name) const;
    static bool HasExtension(const std::wstring &name, const std::wstring &extension);

    int m_nAlive = Base::IBase::Alive;

private:
    SFileTypeTraits m_traits;
    std::vector<std::wstring> m_aExtensions;
    std::wstring m_sId;
};

} // namespace PluginLib
} // namespace TE
