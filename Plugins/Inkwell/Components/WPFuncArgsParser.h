#pragma once
// Where the string arguments of the known template tags lie in a PHP document and what
// they hold: a string right after the "(" of a tag named in "wpac.xml" is recorded with
// its range and its name=value pairs, positions as (column, line). A whole-document pass
// records them afresh; after a typing pass the records move with the edit and the lines
// the edit touched (with the whole of any argument on them) are read again, so that an
// argument edited or a call typed in is current while the rest of the text is not walked.

#include "PluginLib/Framework/StateRegionHandlerBase.h"

#include <set>
#include <string>
#include <vector>

namespace TE {
namespace Inkwell {

// One name=value pair of a query string: the name's range and the value's.
struct SWPQueryParam
{
    std::wstring name;
    Base::CTextPoint nameBegin;
    Base::CTextPoint nameEnd;
    Base::CTextPoint valueBegin;
    Base::CTextPoint valueEnd;
};

// A recorded argument: from after its opening quote to after its closing one.
struct SWPArgRecord
{
    std::wstring function;
    Base::CTextPoint begin;
    Base::CTextPoint end;
    std::vector<SWPQueryParam> params;
};

// The text without white space at both ends.
std::wstring WPTrimmed(const std::wstring &text);

// Splits a query string that starts at the position. Names are runs of letters, digits
// and "_"; a name right before "=" opens a pair whose value runs to the next "&". On the
// later lines of the text columns count from the line's start.
std::vector<SWPQueryParam> SplitQueryString(const std::wstring &text, const Base::CTextPoint &start);

class CWPFuncArgsParser : public PluginLib::CStateRegionHandlerBase
{
public:
    CWPFuncArgsParser(SyntaxParser::IRegionKinds *kinds, const std::vector<std::wstring> &functions);

    bool Begin(const SyntaxParser::SDocChange &change,
               const boost::shared_ptr<SyntaxParser::IReader> &reader) override;
    int OnRegion(const SyntaxParser::SRegion &region) override;
    void End() override;

    struct SContext
    {
        std::wstring function;
        std::wstring param;
    };
    // The tag whose recorded argument holds the position, and the pair whose value holds
    // it (both ends included); empty when none does.
    SContext GetContext(const Base::CTextPoint &pos) const;
    const std::vector<SWPArgRecord> &GetRecords() const { return m_records; }

protected:
    void BeginPass() override;

private:
    int RecordAt(const Base::CTextPoint &pos) const;
    bool Is(const SyntaxParser::SRegion &region, int role) const;

    SyntaxParser::IRegionKinds *m_pKinds;
    std::set<std::wstring> m_functions;
    int m_nState = 0;
    std::wstring m_sLastName;
    std::vector<SWPArgRecord> m_records;
    // A typing pass reads the lines first..last again into m_fresh.
    bool m_bWindow = false;
    int m_nWindowFirst = 0;
    int m_nWindowLast = 0;
    std::vector<SWPArgRecord> m_fresh;
};

} // namespace Inkwell
} // namespace TE
