#pragma once
// The base of the JavaScript plug-ins' function tooltip handlers: what the handler keeps
// of its last preparation (the position and the name found there), the alive marker the
// layer asks for (10), the anchor and the one-character hot range over the active view,
// and the reading steps the handlers share: the language at a position, the forward scan
// to the end of the word at the caret and the text window of the caret line and the ten
// lines above it.
//
// A plug-in's handler is a small class over it: how it finds the name (FindFunction),
// the text it writes (GetText) and its class name. Errors of the iterators and of the
// document's services are not caught here: they reach the layer, which skips the handler
// for that request.

#include "Interface/IFunctionHelpTTManager.h"
#include "Interface/IParserComponent.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/weak_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace Editor {
class IDocBuffer;
class IViewEdit;
} // namespace Editor
namespace SDK {
class IApplication;
}

namespace PluginLib {

// A letter or digit (Qt's classification), "_", or one of extra.
bool IsTipNameChar(wchar_t c, const std::wstring &extra = std::wstring());

// The longest run of name characters (and extra) that ends the text; begin gets the
// index of its first character (the text's length when the run is empty).
std::wstring RunEndingText(const std::wstring &text,
                           int *begin = nullptr,
                           const std::wstring &extra = std::wstring());

// The text in lower case, as Qt lowers it.
std::wstring LowerTipText(const std::wstring &text);

// The descriptions of the entries that have a name, each as write makes it, "<br><br>"
// between two of them; empty when no entry has a name.
template<typename Entry, typename Write>
std::wstring JoinNamedEntries(const std::vector<Entry> &entries, Write write)
{
    std::wstring text;
    for (const Entry &entry : entries) {
        if (entry.name.empty())
            continue;
        if (!text.empty())
            text += L"<br><br>";
        text += write(entry);
    }
    return text;
}

class CJsFunctionTip : public SyntaxParser::IFunctionToolTipHandler, public Base::IBase
{
public:
    // app: the application the active view is taken from (null: the process's).
    CJsFunctionTip(SDK::IApplication *app, const SyntaxParser::GRDocumentPtr &document);
    ~CJsFunctionTip() override;
    CJsFunctionTip(const CJsFunctionTip &) = delete;
    CJsFunctionTip &operator=(const CJsFunctionTip &) = delete;

    int IsAlive() override { return Alive; }
    // Nothing is looked up by name unless a handler says otherwise.
    bool PrepareByName(const std::wstring &, const std::wstring &) override { return false; }
    // Keeps the position, forgets the name, and keeps what FindFunction finds there; the
    // third argument is not read (a handler looks at the word, not at the call). True
    // when a name was found and the text for it is not empty: a name the data does not
    // describe shows no tooltip.
    bool Prepare(int column, int line, bool onlyArguments) override;
    using IFunctionToolTipHandler::Prepare;
    std::vector<std::wstring> GetOwnerNames(const Base::CTextPoint &) override { return {}; }
    // An iterator of the active view at the prepared position.
    Editor::CViewIterator GetStartPos() override;
    // From the prepared position to one character further (across a line end); empty at
    // the end of the text.
    Editor::CViewTextRange GetHotRange() override;

    int GetColumn() const { return m_nColumn; }
    int GetLine() const { return m_nLine; }
    const std::wstring &GetFunctionName() const { return m_sFunctionName; }
    const std::wstring &GetOwnerName() const { return m_sOwnerName; }

    // The handler's own marker beside the IBase one: 10 while alive, 100 after.
    int m_nAlive = Alive;

protected:
    // The lookup key of the name at the position; empty when there is none.
    virtual std::wstring FindFunction(int column, int line) = 0;

    // The parsed document; throws CCriticalError when it is gone.
    SyntaxParser::GRDocumentPtr Document() const;
    // The editor text behind the parsed document; throws CCriticalError when there is
    // none.
    Editor::IDocBuffer *Buffer() const;
    // The active view's editing object; throws when no standard view is active.
    Editor::IViewEdit *ActiveEdit() const;
    SDK::IApplication *App() const { return m_pApp; }

    // The language at the position ("JS", "TS", "HTML", ...).
    std::wstring LanguageAt(int column, int line) const;
    // Whether the position is inside a string literal, as the document's string-area
    // keeper of the language tells ("CTSStringAreasKeeper" for "TS", else
    // "CJSStringAreasKeeper"); throws CCriticalError when the document has none.
    bool InString(int column, int line, const std::wstring &language) const;
    // From the position forward while the character there is a name character (or one of
    // extra), stopping at the end of the text.
    Base::CTextPoint WordEnd(int column, int line, const std::wstring &extra) const;
    // The text from the start of line end.y - 10 (of the text when that line is above
    // its start) up to end, the character at end not included, lines joined by "\n"; a
    // column past the end of its line reads as that line's end.
    std::wstring TextWindow(const Base::CTextPoint &end) const;

    int m_nColumn = 0;
    int m_nLine = 0;
    std::wstring m_sFunctionName;
    // The object the function is called on, where a handler keeps one.
    std::wstring m_sOwnerName;

private:
    SDK::IApplication *m_pApp;
    boost::weak_ptr<SyntaxParser::IGRDocument> m_document;
};

} // namespace PluginLib
} // namespace TE
