#pragma once
// The base of a framework plug-in's per-document region handler: a handler of the
// document's parser that takes part in whole-document passes only and asks for the whole
// document after every edit, and a component of the parsed document through which the
// document owns it. Added to a document's components, it registers with the document's
// "IParser" and keeps its "IReader"; it leaves the parser when it goes (the parser is
// held weakly), so a closed document calls nothing on it.

#include "Interface/Component.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/buffer/TextPoint.h"

#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include <functional>
#include <string>

namespace TE {
namespace SyntaxParser {
class IGRDocument;
class IParser;
class IReader;
class IRegionKinds;
} // namespace SyntaxParser

namespace PluginLib {

// Moves a position kept from before a typing pass's edit to where its text is now: an
// insertion at or before it pushes it on, a deletion before it pulls it back, a deletion
// over it leaves it at the deletion's start. A whole-document change moves nothing.
// The text without the blanks and line ends (space, tab, line feed, vertical tab, form
// feed, carriage return) at its two ends.
std::wstring TrimBlanks(const std::wstring &text);

Base::CTextPoint MovedByEdit(const Base::CTextPoint &point, const SyntaxParser::SDocChange &change);

// The text from..to that reader reads. When it is the document's own reader, the range
// is read where the document's parser keeps the text (the same text, a UTF-16 unit a
// wchar_t, edits not parsed yet applied first), so that the reader never has to build a
// copy of the whole text for it; any other reader reads the range itself and throws as
// it does for a range outside its text. document may be null; when set it must be
// alive.
std::wstring ReadRange(SyntaxParser::IGRDocument *document,
                       const SyntaxParser::IReader &reader,
                       const Base::CTextPoint &from,
                       const Base::CTextPoint &to);

class CStateRegionHandlerBase : public SyntaxParser::IStateRegionHandler,
                                public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    // name: what the handler answers as region handler and as component.
    explicit CStateRegionHandlerBase(const std::wstring &name);
    ~CStateRegionHandlerBase() override;
    CStateRegionHandlerBase(const CStateRegionHandlerBase &) = delete;
    CStateRegionHandlerBase &operator=(const CStateRegionHandlerBase &) = delete;

    // --- IStateRegionHandler ---------------------------------------------------------
    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // Keeps the reader; a whole-document pass (kind 2) calls BeginPass and takes part
    // (true); any other pass is left alone (false).
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    void End() override {}
    void Complete() override {}
    std::wstring GetName() override { return m_sName; }
    Base::CTextPoint GetFirstChanged() override { return kBeforeAll; }
    Base::CTextPoint GetLastChanged() override { return kAfterAll; }

    // --- IComponent1<IGRDocument> ----------------------------------------------------
    // Keeps the document and attaches to its "IParser" and "IReader" (once).
    void InitComponent(SyntaxParser::IGRDocument *document) override;
    std::wstring GetComponentName() override { return m_sName; }

    // Registers with the parser (leaving the one it was with), then keeps the reader.
    // Attaching twice to one parser registers once.
    void Attach(const boost::shared_ptr<SyntaxParser::IParser> &parser,
                const boost::shared_ptr<SyntaxParser::IReader> &reader);
    // Leaves the parser it registered with, when that still exists.
    void Detach();
    bool IsAttached() const { return !m_pParser.expired(); }

    SyntaxParser::IGRDocument *GetDocument() const { return m_pDocument; }
    const boost::shared_ptr<SyntaxParser::IReader> &GetReader() const { return m_pReader; }

protected:
    // A pass that the handler takes part in starts: forget what the last one found.
    virtual void BeginPass() {}

    // The text from..to through the kept reader; empty without one.
    std::wstring Text(const Base::CTextPoint &from, const Base::CTextPoint &to) const;
    std::wstring TextOf(const SyntaxParser::SRegion &region) const;
    // The region's text without the blanks and line ends at its two ends.
    std::wstring TrimmedTextOf(const SyntaxParser::SRegion &region) const;

    // The parser hands a variable over as its "$" and its name. For a handler that reads
    // variables with their "$": step(region, textStart) once per region, where a "$"
    // right before a variable's name comes as that name with textStart at the "$"; a "$"
    // alone goes on as itself when the next region comes, or at FlushVariable. Each
    // whole pass starts with no "$" waiting.
    using RegionStep = std::function<void(const SyntaxParser::SRegion &, const Base::CTextPoint &)>;
    void JoinVariables(const SyntaxParser::SRegion &region,
                       SyntaxParser::IRegionKinds *kinds,
                       const RegionStep &step);
    void FlushVariable(const RegionStep &step);

private:
    bool m_bSigil = false;
    SyntaxParser::SRegion m_sigil;
    std::wstring m_sName;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    boost::weak_ptr<SyntaxParser::IParser> m_pParser;
};

} // namespace PluginLib
} // namespace TE
