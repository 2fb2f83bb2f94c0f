#pragma once
// The snippets of the program: the user's list (read from and written to the user data
// folder) and the default list beside the program (never written). A user snippet hides
// the default of the same name and type.
//
// File format (all three files):
//   <root>
//   <snippet name="NAME" type="TYPE">
//   <![CDATA[TEXT]]>
//   </snippet>
//   </root>
// UTF-8 without a byte-order mark or declaration. Inside the CDATA section the writer
// writes "&" as "&amp;" and splits "]]>" over two sections; the reader decodes "&amp;",
// "&lt;", "&gt;", "&apos;" and "&quot;" in one pass, so every text reads back unchanged.

#include <boost/signals2/connection.hpp>

#include <list>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Clipvault {

struct SSnippet
{
    std::wstring sName;
    std::wstring sText;
    std::wstring sType;
    int bDefault = 0;
};

using SnippetList = std::list<SSnippet>;

class CSMTemplatesKeeper
{
public:
    CSMTemplatesKeeper() = default;
    CSMTemplatesKeeper(const CSMTemplatesKeeper &other);
    CSMTemplatesKeeper &operator=(const CSMTemplatesKeeper &other);

    void Load(SDK::IApplication *app);
    // Writes the user file; a failure shows a warning and keeps the old file.
    void Save();
    void OnStorageModeChanged(int);

    SnippetList GetSnippets() const { return m_snippets; }
    void SetSnippets(const SnippetList &snippets);
    // The default list file alone, texts as the file holds them (not trimmed).
    SnippetList LoadDefaults() const;

    static std::vector<std::wstring> GetTypesForLanguage(const std::wstring &language);
    SnippetList GetSnippetsOfTypes(const std::vector<std::wstring> &types) const;
    // The first snippet of that name with one of the types; an empty one when none.
    SSnippet FindSnippet(const std::wstring &name, const std::vector<std::wstring> &types) const;

    // The files as they are named for the application.
    std::wstring UserFile() const;
    std::wstring InitialUserFile() const;
    std::wstring DefaultFile() const;

    // One file's entries; ok is false when the file is missing or not a snippet list.
    struct SEntry
    {
        std::wstring sName;
        std::wstring sType;
        std::wstring sText;
    };
    static std::vector<SEntry> ReadFile(const std::wstring &path, bool trim, bool *ok = nullptr);
    // The document text of the snippets that the user file keeps.
    static std::string WriteText(const SnippetList &snippets);

private:
    SDK::IApplication *m_pApp = nullptr;
    SnippetList m_snippets;
    // The user file existed but did not read: it is kept aside before the first save.
    bool m_bUserFileBroken = false;
    boost::signals2::scoped_connection m_modeConnection;
};

} // namespace Clipvault
} // namespace TE
