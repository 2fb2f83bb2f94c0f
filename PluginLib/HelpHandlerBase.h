#pragma once
// What every plug-in's help handler shares: the index of its help file (lower-case symbol
// name -> entries in file order), the loading of that file through the SAX reader with
// its one warning, and the standard link lookup over the entries' "online" links. Each
// plug-in's handler adds its file grammar (StartElement / EndElement) and its topic
// search.

#include "Interface/IGuidepost.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"
#include "PluginLib/XmlSaxParser.h"

#include <QString>

#include <map>
#include <mutex>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
}
namespace DynHelp {

class CHelpHandlerBase : public IGuidepostHandler, public TE::XML::IXmlElementHandler, public TE::Base::IBase
{
public:
    explicit CHelpHandlerBase(TE::SDK::IApplication *app);
    ~CHelpHandlerBase() override;

    // Reads the index file at the application folder + relativePath
    // ("Plugins/VantorData/dpl7.xml") into the index, adding to what it holds. A missing
    // file changes nothing and says nothing. A malformed one keeps the entries read
    // before the fault and, when asked (SetWarnOnMalformed), shows one "Warning" box with
    // the reader's message over the main window, on the GUI thread whatever thread loads.
    // True when the whole file was read.
    bool LoadHelpIndex(const std::wstring &relativePath);
    // Reads the index file into a fresh index (the context emptied first) and puts it in
    // place of the one held, under the index lock: loading again never doubles a topic,
    // and a reader on another thread sees the old index or the new one, never one half
    // read. The file is read outside the lock, so readers never wait on the load. A
    // missing file leaves an empty index; a malformed one the entries before the fault,
    // with the warning as LoadHelpIndex gives it. True when the whole file was read.
    bool ReloadHelpIndex(const std::wstring &relativePath);

    // The link (MakeLink) of the entry of the symbol whose lower-case shown text begins
    // the lower-case title: of several the longest, of equally long ones the first;
    // empty when none does.
    std::wstring GetHelpLink(const std::wstring &symbol, const std::wstring &title) override;
    // The address a topic of the entry opens: its "online" link here; a handler may put
    // its documentation address before it.
    virtual std::wstring MakeLink(const SHelpIndexEntry &entry) const;
    // The index as last put in place; a caller that may race a reload takes LockIndex
    // for as long as it reads.
    const THelpIndex &GetIndex() override
    {
        const auto lock = LockIndex();
        return m_index;
    }
    // Held while m_index is read on any thread but the loader's; a reload swaps the new
    // index in under it. The same thread may take it again.
    std::unique_lock<std::recursive_mutex> LockIndex() const
    {
        return std::unique_lock<std::recursive_mutex>(m_indexLock);
    }

    // The entry's link of that name; empty when it has none.
    static std::wstring FindMappedString(const SHelpIndexEntry &entry, const std::wstring &key);
    static std::wstring ToLowerText(const std::wstring &text);

    void SetWarnOnMalformed(bool warn) { m_bWarnOnMalformed = warn; }

protected:
    // An entry under the lower-case form of the name; equal keys keep their order.
    void AddEntry(const std::wstring &name, SHelpIndexEntry entry);

    TE::SDK::IApplication *m_pApp = nullptr;
    THelpIndex m_index;
    // The handler's current class while its index file is read.
    std::wstring m_sContext;
    // Each handler's own use (the classes already visited during one topic search).
    std::map<std::wstring, std::wstring> m_aux;

private:
    bool m_bWarnOnMalformed = true;
    mutable std::recursive_mutex m_indexLock;
    // Held for a whole reload, so that two reloads never fill one index; readers do
    // not take it.
    std::mutex m_reloadLock;
    // The index a reload is filling; AddEntry puts its entries there while it is set.
    THelpIndex *m_pBuilding = nullptr;
};

// The parsed document of the active editing view and the caret in it; false, with both
// left as they were, without a view, a parsed document or the parser.
bool ParsedDocumentAtCaret(TE::SDK::IApplication *app, TE::SyntaxParser::GRDocumentPtr &parsed,
                           TE::Base::CTextPoint &caret);

// The name of the language at the caret of the active editing view, in that view's
// parsed document ("PHP", "HTML"); empty without a view, a parsed document or the parser.
std::wstring LanguageAtCaret(TE::SDK::IApplication *app);

// Whether LanguageAtCaret is "PHP".
bool IsPhpAtCaret(TE::SDK::IApplication *app);

// Shows the "Warning" box over the application's main window: at once on the GUI
// thread, posted to it from any other thread.
void PostHelpIndexWarning(TE::SDK::IApplication *app, const QString &message);

// Reads an XML data file with the SAX reader into the handler: path is the file's full
// path, or relative to the application folder ("Plugins/VantorData/..."). A file that
// cannot be opened reads nothing and says nothing; a malformed one keeps what the handler
// got before the fault and, with warn, shows one "Warning" box with the reader's message
// (PostHelpIndexWarning). True when the whole file was read.
bool ReadXmlDataFile(TE::SDK::IApplication *app, const std::wstring &path, TE::XML::IXmlElementHandler *handler,
                     bool warn = true);

} // namespace DynHelp
} // namespace TE
