#pragma once
// What the Vantor region parsers share. Each of them reads the structure of a PHP
// document (field definitions, form elements, menu items, menu paths) out of the regions
// the document's syntax parser hands to its region handlers, and keeps what it found as
// records with start and end positions, in document order.
//
// The base is both faces a parser needs: the region handler of the document's parser and
// a component of the parsed document. It keeps the document, the document's reader
// (shared, or weakly for a parser built so) and the region-kinds table of the parser
// component, whose kinds are asked at every comparison.
//
// Between passes the records stay valid by the shared change handling of Begin: a change
// that may alter what was found (an opening parenthesis, a multi-character edit inside a
// record) asks for a whole pass that rebuilds the records; any other change only moves
// the stored positions behind it (AdjustPositions). A parser exposes its records to that
// handling through the small virtual interface below.

#include "Interface/Component.h"
#include "Interface/IStatesRegistry.h"
#include "Lib/GRBase/IStateRegionHandler.h"
#include "Lib/buffer/TextPoint.h"
#include "Lib/sweak_ptr.h"

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
}
namespace SyntaxParser {
class IGRDocument;
class IParser;
class IReader;
} // namespace SyntaxParser

namespace Vantor {

// A range of text: start column, start line, end column, end line.
struct STextRange
{
    int startColumn = 0;
    int startLine = 0;
    int endColumn = 0;
    int endLine = 0;

    STextRange() = default;
    STextRange(const Base::CTextPoint &start, const Base::CTextPoint &end)
        : startColumn(start.x)
        , startLine(start.y)
        , endColumn(end.x)
        , endLine(end.y)
    {}
    Base::CTextPoint Start() const { return Base::CTextPoint(startColumn, startLine); }
    Base::CTextPoint End() const { return Base::CTextPoint(endColumn, endLine); }
    bool operator==(const STextRange &other) const
    {
        return startColumn == other.startColumn && startLine == other.startLine
               && endColumn == other.endColumn && endLine == other.endLine;
    }
    bool operator!=(const STextRange &other) const { return !(*this == other); }
};

// Whether start <= point <= end.
inline bool
Within(const Base::CTextPoint &point, const Base::CTextPoint &start, const Base::CTextPoint &end)
{
    return !(point < start) && !(end < point);
}

// The position of the last character of a region that ends at end: one column back,
// never before the line's start.
inline Base::CTextPoint Before(const Base::CTextPoint &end)
{
    return Base::CTextPoint(end.x > 0 ? end.x - 1 : 0, end.y);
}

class CVantorRegionParserBase : public SyntaxParser::IStateRegionHandler,
                                public SDK::IComponent1<SyntaxParser::IGRDocument>
{
public:
    using EPhpRole = SyntaxParser::IRegionKinds::EPhpRole;

    enum class EReaderHold {
        // The parser keeps the reader alive.
        Shared,
        // The parser only refers to it; a read after the reader is gone throws
        // "Bad sweak pointer".
        Weak
    };

    // Reads the region kinds of the application's "IParserComponent" (a missing component
    // throws from the application's storage). name is the class name the parser answers
    // as handler and as component.
    CVantorRegionParserBase(SDK::IApplication *app,
                            const std::wstring &name,
                            EReaderHold hold = EReaderHold::Shared);
    ~CVantorRegionParserBase() override;
    CVantorRegionParserBase(const CVantorRegionParserBase &) = delete;
    CVantorRegionParserBase &operator=(const CVantorRegionParserBase &) = delete;

    // --- IStateRegionHandler -------------------------------------------------------------
    void SetReader(const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    // Keeps the reader; a whole-document pass or a change that needs one drops every
    // record and restarts the state machine (true); any other change moves the stored
    // positions (false).
    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    void End() override {}
    void Complete() override {}
    std::wstring GetName() override { return m_sName; }
    Base::CTextPoint GetFirstChanged() override { return kBeforeAll; }
    Base::CTextPoint GetLastChanged() override { return kAfterAll; }

    // --- IComponent1<IGRDocument> --------------------------------------------------------
    // Keeps the document.
    void InitComponent(SyntaxParser::IGRDocument *document) override;
    std::wstring GetComponentName() override { return m_sName; }

    // Registers with the document's parser, then keeps the reader. Called with the
    // document's "IParser" and "IReader" components.
    void Attach(const boost::shared_ptr<SyntaxParser::IParser> &parser,
                const boost::shared_ptr<SyntaxParser::IReader> &reader);
    // The same with the document's own parser and reader.
    void AttachTo(SyntaxParser::IGRDocument *document);
    // Leaves the parser it registered with (nothing when none is left); the destructor
    // does it too.
    void Detach();

    SyntaxParser::IGRDocument *GetDocument() const { return m_pDocument; }
    SyntaxParser::IRegionKinds *GetKinds() const { return m_pKinds; }
    // The reader kept; null when there is none (or, held weakly, it is gone).
    boost::shared_ptr<SyntaxParser::IReader> GetReader() const;

    // --- the shared change handling ------------------------------------------------------
    // Whether the change may alter the records, so that the coming pass has to rebuild
    // them: an opening parenthesis typed; within a record, anything but one character
    // typed or deleted on one line (a ">" or "," always); outside the records, any
    // change that may alter what the code means there. Only blanks and line breaks put
    // between the regions of the last pass (or taken out there, no two regions brought
    // together), and letters, digits and blanks typed inside a comment, are known to
    // alter nothing; everything else may (a quote opens a string, a letter completes a
    // keyword or a name, a ")" closes an array).
    bool NeedsFullPass(const SyntaxParser::SDocChange &change) const;
    // Moves the stored positions behind the change; a deletion first drops the records
    // whose start or end it removed.
    void AdjustPositions(const SyntaxParser::SDocChange &change);

    // The records as the change handling sees them, in document order.
    virtual std::size_t RecordCount() const = 0;
    virtual Base::CTextPoint RecordStart(std::size_t index) const = 0;
    virtual Base::CTextPoint RecordEnd(std::size_t index) const = 0;
    // Keeps the records whose flag is set, in their order (keep has RecordCount() flags).
    virtual void KeepRecords(const std::vector<bool> &keep) = 0;
    // Hands every position the record holds, its nested parts' included, to visit.
    virtual void VisitPositions(std::size_t index,
                                const std::function<void(Base::CTextPoint &)> &visit)
        = 0;

protected:
    // Drops every record and puts the state machine back to its start.
    virtual void ResetState() = 0;

    // --- reading regions -----------------------------------------------------------------
    // The text from..to through the kept reader; empty without a reader or out of range.
    // Held weakly, a reader that is gone throws "Bad sweak pointer".
    std::wstring Text(const Base::CTextPoint &from, const Base::CTextPoint &to) const;
    std::wstring TextOf(const SyntaxParser::SRegion &region) const;
    // The region's last character; 0 for an empty region.
    wchar_t LastCharOf(const SyntaxParser::SRegion &region) const;
    // The region's text, lower-cased.
    std::wstring LowerTextOf(const SyntaxParser::SRegion &region) const;
    // Whether the region's text, lower-cased, is lower (itself in lower case).
    bool IsTextNoCase(const SyntaxParser::SRegion &region, const std::wstring &lower) const;

    // --- region kinds, asked of the table at every call --------------------------------
    // Whether the region plays the role.
    bool Is(const SyntaxParser::SRegion &region, EPhpRole role) const;
    // An opening (closing) bracket region whose last character is c.
    bool IsOpen(const SyntaxParser::SRegion &region, wchar_t c) const;
    bool IsClose(const SyntaxParser::SRegion &region, wchar_t c) const;
    // A keyword region whose text, lower-cased, is lower.
    bool IsKeyword(const SyntaxParser::SRegion &region, const std::wstring &lower) const;

    // Keeps the records whose flag is set: the usual KeepRecords of a vector of records.
    template<typename T>
    static void KeepFlagged(std::vector<T> &records, const std::vector<bool> &keep)
    {
        std::size_t to = 0;
        for (std::size_t from = 0; from < records.size(); ++from) {
            if (from < keep.size() && keep[from]) {
                if (to != from)
                    records[to] = std::move(records[from]);
                ++to;
            }
        }
        records.erase(records.begin() + std::ptrdiff_t(to), records.end());
    }

    SDK::IApplication *m_pApp;

private:
    void KeepReader(const boost::shared_ptr<SyntaxParser::IReader> &reader);

    std::wstring m_sName;
    EReaderHold m_hold;
    SyntaxParser::IGRDocument *m_pDocument = nullptr;
    boost::shared_ptr<SyntaxParser::IReader> m_pReader;
    sweak_ptr<SyntaxParser::IReader> m_weakReader;
    bool m_bReaderSet = false;
    SyntaxParser::IRegionKinds *m_pKinds = nullptr;
    boost::weak_ptr<SyntaxParser::IParser> m_pParser;

    // Where the regions of the last pass lay, kept by a handler of the frame's own that
    // takes part in every pass of the same parser.
    class CRegionMap;
    // Whether the change, judged by the regions before it, alters no region.
    bool LeavesRegions(const SyntaxParser::SDocChange &change) const;
    std::shared_ptr<CRegionMap> m_pRegionMap;
    // Whether this parser has taken part in a pass since it registered.
    bool m_bPassSeen = false;
};

} // namespace Vantor
} // namespace TE
