#pragma once
// The "IACManager" of a parsed document: its completion handlers, the requests made of
// them on typed trigger characters and on the explicit request, and the completion
// list of the document's views.

#include "Interface/IACManager.h"
#include "Outside/Editor/CompletionList.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <memory>
#include <vector>

namespace TE {
namespace SDK {
class IView;
}
namespace Editor {
class IViewEdit;
} // namespace Editor

namespace SyntaxParser {

class CACLibraries;
class CPhpCompletion;
class CJsCompletion;
class IGRServices;
class IParserComponent;

// What every document's manager shares: the libraries, the PHP and JavaScript
// completions and the catalogues of web-language names.
struct SCompletionServices
{
    CACLibraries *libraries = nullptr;
    CPhpCompletion *php = nullptr;
    CJsCompletion *js = nullptr;
    IGRServices *web = nullptr;
    // Asked whether its own completions stand back at a place (sigLanguageQuery).
    IParserComponent *parser = nullptr;
};

class CACManager final : public IACManager
{
public:
    explicit CACManager(const SCompletionServices &services);
    ~CACManager() override;

    void InitComponent(IGRDocument *document) override;

    void AddHandler(const ACHandlerPtr &handler) override;
    void RemoveHandler(const std::wstring &name) override;
    std::vector<ACHandlerPtr> GetHandlers() override { return m_handlers; }

    ACItems CollectItems(const Base::CTextPoint &caret, const wchar_t *typed) override;
    ACItems CollectItemsAfter(const ACItemPtr &chosen, const Base::CTextPoint &caret) override;

    bool ShowList(Editor::IViewEdit *edit) override;
    bool IsListVisible() override;
    void HideList() override;

    // A character typed in a view of the document.
    void OnChar(Editor::IViewEdit *edit, wchar_t c);
    // The items a list shows for the word: those whose text starts with it (case does
    // not matter), sorted by their lower-case text.
    static ACItems Filter(const ACItems &items, const std::wstring &word);
    // What the list shows of an item.
    static Editor::CCompletionList::SEntry EntryOf(const ACItemPtr &item);
    // Drops every item equal (IsEqual) to one before it.
    static ACItems DropDuplicates(const ACItems &items);

private:
    void Watch(SDK::IView *view);
    void WatchEdit(Editor::IViewEdit *edit);
    bool OpenList(Editor::IViewEdit *edit, const ACItems &items);
    // Shows the items matching the word before the caret; hides the list when none do or
    // the caret left the word.
    void Refilter();
    int OnKey(Editor::IViewEdit *edit, int key, int modifiers);
    void Choose(int row);
    bool InCommentOrString(const Base::CTextPoint &pos);

    IGRDocument *m_pDocument = nullptr;
    SCompletionServices m_services;
    std::vector<ACHandlerPtr> m_handlers;
    std::unique_ptr<Editor::CCompletionList> m_pList;
    Editor::IViewEdit *m_pListEdit = nullptr;
    ACItems m_all;
    ACItems m_shown;
    // Where the word being completed starts.
    Base::CTextPoint m_wordStart;
    bool m_bBusy = false;
    // The words of the last request hold "-" (names of HTML and style sheets).
    bool m_bHyphenWords = false;
    std::map<Editor::IViewEdit *, std::vector<boost::signals2::scoped_connection>> m_views;
    std::vector<boost::signals2::scoped_connection> m_connections;
};

} // namespace SyntaxParser
} // namespace TE
