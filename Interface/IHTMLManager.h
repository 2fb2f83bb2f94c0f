#pragma once
// Page providers of the web preview. A plug-in that can show a document better than the
// file itself (a theme file turned into a static page, say) registers a provider with the
// web preview component ("IWebBrowserComponent", AddHTMLManager). Before a preview the
// component asks its providers in the order they came; the first that attaches the
// document gives the page's address through its preview handler.

#include "Interface/ISymbolInfo.h"
#include "Lib/buffer/TextPoint.h"

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IDocument;
}

namespace Glance {

// One element of a previewed page as its inspector shows it, in tree order: parent is
// the index of the enclosing element (-1 for a top one). begin and end are page
// positions (column, line). kind is the parser's HTML element kind.
struct SHTMLElement
{
    std::wstring name;
    const void *source = nullptr;
    Base::CTextPoint begin;
    Base::CTextPoint end;
    int kind = 0;
    SyntaxParser::CSymbolInfo info;
    int parent = -1;
    bool ordered = false;
};

using HTMLElementTree = std::vector<SHTMLElement>;

// What an inspector forwards to a code view: a range (begin column, begin line, end
// column, end line, flags) or a line.
class ICodeContentHandler
{
public:
    virtual ~ICodeContentHandler() = default;
    virtual bool IsEnabled() = 0;
    virtual void ForwardRange(int beginColumn, int beginLine, int endColumn, int endLine, int flags)
        = 0;
    virtual void ForwardLine(int line) = 0;
};

// The bridge between a provided page and the source it came from.
class IHTMLInspectorHandlerWraper : public ICodeContentHandler
{
public:
    virtual const HTMLElementTree &GetElementTree() = 0;
    // A page position (column, line and the column offset the host adds) in the source.
    virtual Base::CTextPoint PageToSource(int column, int line, int offset) = 0;
    // The index of the page element that shows a source position; -1 when the tree is
    // empty.
    virtual int SourceToElement(int column, int line) = 0;
    // The source changed; the next Refresh rebuilds the page.
    virtual void MarkChanged() = 0;
    virtual void Refresh() = 0;
};

class IHTMLPreviewHandlerWraper
{
public:
    virtual ~IHTMLPreviewHandlerWraper() = default;
    // Builds the page and answers its address.
    virtual std::wstring GetPreviewUrl() = 0;
};

class IHTMLManager
{
public:
    // Whether this provider shows the document; true makes it the provider's current one.
    virtual bool AttachDocument(SDK::IDocument *document) = 0;
    // New handlers on the current document; the caller owns them.
    virtual IHTMLInspectorHandlerWraper *CreateInspectorHandler() = 0;
    virtual IHTMLPreviewHandlerWraper *CreatePreviewHandler() = 0;

protected:
    ~IHTMLManager() = default;
};

} // namespace Glance
} // namespace TE
