#pragma once
// The block finders: they read the parser's language areas, bracket pairs and tags of a
// document and turn them into collapsible blocks. Comments, strings and nesting are the
// parser's business; a finder never scans the text on its own.

#include "Interface/CollapsingBlock.h"
#include "Interface/IGRStructure.h"
#include "Lib/Exceptions.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>

#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IStandartDocument;
}
namespace SyntaxParser {
class IGRDocument;
}
} // namespace TE

using TE::Editor::SCollapsingBlock;

// Compares two texts without regard to case: negative, 0 or positive.
int CompareNoCase(const std::wstring &a, const std::wstring &b);

// The text a finder reads: the parsed document's in the program, a plain text in tests.
class ICollapsingText
{
public:
    // The text between two positions, lines joined by "\n".
    virtual std::wstring GetText(const TE::CTextPoint &from, const TE::CTextPoint &to) = 0;
    virtual int GetLineLength(int line) = 0;
    // Whether the text between two positions holds the character.
    virtual bool Holds(const TE::CTextPoint &from, const TE::CTextPoint &to, wchar_t c)
    {
        return GetText(from, to).find(c) != std::wstring::npos;
    }

protected:
    virtual ~ICollapsingText() = default;
};

// The parsed document's own text: after the pass the buffer's, and what the positions
// of its trees count in.
class CParsedCollapsingText final : public ICollapsingText
{
public:
    explicit CParsedCollapsingText(TE::SyntaxParser::IGRDocument &parsed)
        : m_parsed(parsed)
    {}
    std::wstring GetText(const TE::CTextPoint &from, const TE::CTextPoint &to) override;
    int GetLineLength(int line) override;
    bool Holds(const TE::CTextPoint &from, const TE::CTextPoint &to, wchar_t c) override;

private:
    TE::SyntaxParser::IGRDocument &m_parsed;
    // Read into again and again.
    std::wstring m_sRead;
};

class CCodeCollapsingHandler
{
public:
    int m_nValid = TE::Base::IBase::Alive;

    explicit CCodeCollapsingHandler(TE::SDK::IStandartDocument *document)
        : m_pDocument(document)
    {}
    virtual ~CCodeCollapsingHandler() { m_nValid = TE::Base::IBase::Dead; }
    CCodeCollapsingHandler(const CCodeCollapsingHandler &) = delete;
    CCodeCollapsingHandler &operator=(const CCodeCollapsingHandler &) = delete;

    // Appends this finder's blocks of the document (the parser's result for it; none
    // when the parser has no parsed document for it).
    virtual void FindBlocks(std::vector<SCollapsingBlock> &blocks, int reserved = 0);
    // The same over a given parsed document, its language areas and its text.
    virtual void FindBlocksIn(TE::SyntaxParser::IGRDocument &parsed,
                              const std::vector<TE::SyntaxParser::CGRArea> &areas,
                              ICollapsingText &text,
                              std::vector<SCollapsingBlock> &blocks)
        = 0;
    // The parser's document of the view's document; empty when there is none (yet).
    static boost::shared_ptr<TE::SyntaxParser::IGRDocument> ParsedDocument(TE::SDK::IStandartDocument *document);
    // Whether an inserted or removed text may have changed the blocks.
    virtual int IsInsertTrigger(const std::wstring &text) = 0;
    virtual int IsRemoveTrigger(const std::wstring &text) = 0;
    virtual std::wstring GetName() = 0;
    virtual void OnTextChanged(TE::CTextPoint, TE::CTextPoint, std::wstring, std::vector<SCollapsingBlock> &) {}

protected:
    TE::SDK::IStandartDocument *m_pDocument;
};

// Blocks of brace pairs: "PHP"; the subclasses differ only in their language.
class CCCBracketMngr : public CCodeCollapsingHandler
{
public:
    using CCodeCollapsingHandler::CCodeCollapsingHandler;
    void FindBlocksIn(TE::SyntaxParser::IGRDocument &parsed,
                      const std::vector<TE::SyntaxParser::CGRArea> &areas,
                      ICollapsingText &text,
                      std::vector<SCollapsingBlock> &blocks) override;
    int IsInsertTrigger(const std::wstring &text) override;
    int IsRemoveTrigger(const std::wstring &text) override;
    std::wstring GetName() override { return L"PHP"; }
    // The block of one bracket pair: false for an unmatched pair and for one whose text
    // holds no "{".
    static bool BlockOfPair(const TE::SyntaxParser::SBracketPair &pair, ICollapsingText &text, SCollapsingBlock &block);
};

#define TESSEL_BRACKET_FINDER(Class, Name)                                   \
    class Class final : public CCCBracketMngr                                \
    {                                                                        \
    public:                                                                  \
        using CCCBracketMngr::CCCBracketMngr;                                \
        std::wstring GetName() override { return Name; }                     \
    };
TESSEL_BRACKET_FINDER(CCSSCCHandler, L"CSS")
TESSEL_BRACKET_FINDER(CSCSSCCHandler, L"SCSS")
TESSEL_BRACKET_FINDER(CLESSCCHandler, L"LESS")
TESSEL_BRACKET_FINDER(CJSCCHandler, L"JS")
TESSEL_BRACKET_FINDER(CJSonCCHandler, L"JSON")
TESSEL_BRACKET_FINDER(CTSCCHandler, L"TS")
#undef TESSEL_BRACKET_FINDER

// Blocks of elements of XML and HTML, with the start of the start tag as placeholder.
class CCCHTMLTagMngr final : public CCodeCollapsingHandler
{
public:
    explicit CCCHTMLTagMngr(TE::SDK::IStandartDocument *document);
    void FindBlocksIn(TE::SyntaxParser::IGRDocument &parsed,
                      const std::vector<TE::SyntaxParser::CGRArea> &areas,
                      ICollapsingText &text,
                      std::vector<SCollapsingBlock> &blocks) override;
    int IsInsertTrigger(const std::wstring &text) override;
    int IsRemoveTrigger(const std::wstring &text) override;
    std::wstring GetName() override { return L"XML"; }
    void OnTextChanged(TE::CTextPoint, TE::CTextPoint, std::wstring text, std::vector<SCollapsingBlock> &blocks) override;

    TE::SyntaxParser::CTagTree &GetTagTree() { return m_tree; }

private:
    TE::SyntaxParser::CTagTree m_tree;
};
