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
// UTF-8 without a byte-order mark or declaration. Characters XML cannot hold (and a
// carriage return in the text) are written in the "_xHHHH_" form of Lib/XML/XmlText.
// Inside the CDATA section the writer writes "&" as "&amp;" and splits "]]>" over two
// sections; the reader decodes "&amp;", "&lt;", "&gt;", "&apos;" and "&quot;" in one
// pass, then the escaped characters, so every text reads back unchanged.
//
// A user file that does not read is copied to "<file>.broken" and left in place; the
// user is told (ReportLoadProblem), and it is replaced only by a list that holds
// snippets of the user's.

#include <boost/signals2/connection.hpp>

#include <QString>

#include <list>
#include <string>
#include <vector>

class QIODevice;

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
    // Tells the user, once, that the user file did not read and where it was kept.
    void ReportLoadProblem();
    bool HasLoadProblem() const { return !m_sLoadProblem.isEmpty(); }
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

    // One file's entries; ok is false (and error says why) when the file is missing or
    // not a snippet list.
    struct SEntry
    {
        std::wstring sName;
        std::wstring sType;
        std::wstring sText;
    };
    static std::vector<SEntry> ReadFile(const std::wstring &path, bool trim, bool *ok = nullptr,
                                        QString *error = nullptr);
    static std::vector<SEntry> ReadEntries(QIODevice &device, bool trim, bool *ok = nullptr,
                                           QString *error = nullptr);
    // The document text of the snippets that the user file keeps.
    static std::string WriteText(const SnippetList &snippets);

private:
    SDK::IApplication *m_pApp = nullptr;
    SnippetList m_snippets;
    void KeepBrokenFile(const QString &path, const QString &error);

    // The user file that existed but did not read, until it is replaced; whether its
    // bytes are in "<file>.broken"; the message about it not yet shown.
    QString m_sBrokenFile;
    bool m_bBrokenKept = false;
    QString m_sLoadProblem;
    boost::signals2::scoped_connection m_modeConnection;
};

} // namespace Clipvault
} // namespace TE
