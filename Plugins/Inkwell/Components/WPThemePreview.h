#pragma once
// The theme preview: the plug-in's page provider for the web preview. For a PHP file of a
// theme ("wp-content/themes" in its path) it writes a static page beside the file, the
// theme conversion's output wrapped into a whole HTML page, and hands the preview its
// address; the page maps its positions back to the theme source.

#include "WPThemeConvertor.h"

#include "Interface/IGRStructure.h"
#include "Interface/IHTMLManager.h"
#include "Interface/IParserComponent.h"

#include <boost/signals2/connection.hpp>

#include <memory>
#include <string>

namespace TE {
namespace SDK {
class IApplication;
class IDocument;
} // namespace SDK

namespace Inkwell {

// The page of one previewed theme file. It deletes its file when it goes.
class CWPThemePage
{
public:
    CWPThemePage(SDK::IApplication *app, CWPThemeConvertor *engine, SDK::IDocument *document);
    ~CWPThemePage();
    CWPThemePage(const CWPThemePage &) = delete;
    CWPThemePage &operator=(const CWPThemePage &) = delete;

    // The page's file for a theme file: its name up to the last "." and
    // "_tewptetmp.html".
    static std::wstring PagePathOf(const std::wstring &title);
    // The page text around converted HTML, shifting the map's output lines by what goes
    // in front.
    static std::wstring
    Wrap(const std::wstring &html, const std::wstring &baseUrl, WPSourceMap &map);

    // Converts the theme file and writes the page; false when it could not be written.
    bool Build();
    const std::wstring &GetPath() const { return m_sPath; }
    const WPSourceMap &GetSourceMap() const { return m_sourceMap; }
    // The parsed page (HTML), after a Build that wrote it.
    const SyntaxParser::GRDocumentPtr &GetParsedPage() const { return m_page; }
    CWPThemeConvertor *GetEngine() const { return m_pEngine; }

private:
    SDK::IApplication *m_pApp;
    CWPThemeConvertor *m_pEngine;
    SDK::IDocument *m_pDocument;
    std::wstring m_sTitle;
    std::wstring m_sPath;
    WPSourceMap m_sourceMap;
    SyntaxParser::GRDocumentPtr m_page;
    bool m_bWritten = false;
};

using WPThemePagePtr = std::shared_ptr<CWPThemePage>;

class CWPThemePreviewHandler : public Glance::IHTMLPreviewHandlerWraper
{
public:
    explicit CWPThemePreviewHandler(WPThemePagePtr page)
        : m_page(std::move(page))
    {}
    // "file://" and the page's path once written; empty when it could not be.
    std::wstring GetPreviewUrl() override;

private:
    WPThemePagePtr m_page;
};

// The inspector's bridge between the page and the theme source: the page's elements (from
// its parsed HTML) and the source map both ways. Without a code view to forward to (none
// is given in this program) ForwardRange and ForwardLine do nothing.
class CWPThemeInspectorHandler : public Glance::IHTMLInspectorHandlerWraper
{
public:
    // Throws when the page's parsed document has no HTML part.
    explicit CWPThemeInspectorHandler(WPThemePagePtr page);

    bool IsEnabled() override { return true; }
    void
    ForwardRange(int beginColumn, int beginLine, int endColumn, int endLine, int flags) override;
    void ForwardLine(int line) override;
    const Glance::HTMLElementTree &GetElementTree() override { return m_tree; }
    Base::CTextPoint PageToSource(int column, int line, int offset) override;
    int SourceToElement(int column, int line) override;
    void MarkChanged() override { m_bChanged = true; }
    void Refresh() override;

    // Where a code view shows what the inspector forwards.
    void SetContentTarget(Glance::ICodeContentHandler *target) { m_pTarget = target; }

    // The page's elements in tree order from the parser's HTML records: an element with a
    // body (kind 1) becomes kind 3 and gets a closing record ("/name", kind 34) after it.
    static Glance::HTMLElementTree ElementsOf(const SyntaxParser::CSymbolRecordTree &records);
    static Base::CTextPoint PageToSource(const WPSourceMap &map, int column, int line, int offset);
    // The index of the element showing a source position; -1 for an empty tree.
    static int SourceToElement(const WPSourceMap &map,
                               const Glance::HTMLElementTree &tree,
                               int column,
                               int line);

private:
    void BuildTree();

    WPThemePagePtr m_page;
    Glance::ICodeContentHandler *m_pTarget = nullptr;
    Glance::HTMLElementTree m_tree;
    bool m_bChanged = false;
};

class CWPThemeWBManager : public Glance::IHTMLManager
{
public:
    CWPThemeWBManager(SDK::IApplication *app, CWPThemeConvertor *engine);
    CWPThemeWBManager(const CWPThemeWBManager &) = delete;
    CWPThemeWBManager &operator=(const CWPThemeWBManager &) = delete;
    ~CWPThemeWBManager();

    // Whether a document's title names a theme's PHP file.
    static bool IsThemeFile(const std::wstring &title);

    // The provider answers while the plug-in is on; switching off lets the page go.
    void SetEnabled(bool on)
    {
        m_bEnabled = on;
        if (!on)
            m_page.reset();
    }
    bool IsEnabled() const { return m_bEnabled; }

    bool AttachDocument(SDK::IDocument *document) override;
    Glance::IHTMLInspectorHandlerWraper *CreateInspectorHandler() override;
    Glance::IHTMLPreviewHandlerWraper *CreatePreviewHandler() override;

    const WPThemePagePtr &GetPage() const { return m_page; }

private:
    SDK::IApplication *m_pApp;
    CWPThemeConvertor *m_pEngine;
    WPThemePagePtr m_page;
    bool m_bEnabled = false;
};

// The parser's text requests: the plug-in answers none of them (0).
class CWPThemeGoToInclude
{
public:
    void Init(SDK::IApplication *app);
    void Release() { m_connection.disconnect(); }
    int OnRequest(const std::wstring &text);

private:
    SDK::IApplication *m_pApp = nullptr;
    boost::signals2::scoped_connection m_connection;
};

} // namespace Inkwell
} // namespace TE
