/*
 * Registers the Blade colour table and finds the row number of a region. The rest of the plug-in
 * picks regions by entry, so the order of the rows carries meaning.
 */
#include "BladeRegions.h"

namespace TE {
namespace Morwen {

namespace {

const int kBlack = 0x000000;
const int kKeyword = 0x0000FF;
const int kVariable = 0x880000;
const int kString = 0x008800;
const int kComment = 0x7F7F7F;
const int kEcho = 0x80C800;

} // namespace

// Rows count from 0: Base is 0, StringOpen 3, OpenBracket 10, EchoClose 15. A row inserted in the
// middle shifts the numbers of those after it.
CBladeRegionSet::CBladeRegionSet()
    : m_pTable(AddTable({
        {L"Blade:Blade Base", kBlack},      // Base
        {L"Blade:Blade Keyword", kKeyword}, // Keyword
        {L"Blade:Blade Varname", kVariable},// Varname
        {L"Blade:Blade String", kString},   // StringOpen
        {L"Blade:Blade String", kString},   // StringBody
        {L"Blade:Blade String", kString},   // StringClose
        {L"Blade:Blade Number", kString},   // Number
        {L"Blade:Blade Comment", kComment}, // CommentOpen
        {L"Blade:Blade Comment", kComment}, // CommentBody
        {L"Blade:Blade Comment", kComment}, // CommentClose
        {L"Blade:Blade Bracket", kBlack},   // OpenBracket
        {L"Blade:Blade Bracket", kBlack},   // CloseBracket
        {L"Blade:Blade Bracket", kBlack},   // DirectiveOpen
        {L"Blade:Blade Bracket", kBlack},   // DirectiveClose
        {L"Blade:Blade Base", kEcho},       // EchoOpen
        {L"Blade:Blade Base", kEcho},       // EchoClose
        {L"Blade:Area", kBlack, 0xFEFCF5, 0},
    }))
{}

// Compares addresses, not names, because rows share names: 3, 4 and 5 are all "Blade:Blade
// String". A region from another table gives -1, which callers must check before using it as an
// index.
int CBladeRegionSet::EntryOf(const SyntaxParser::ISynRegion *region) const
{
    const auto &regions = m_pTable->Regions();
    for (size_t i = 0; i < regions.size(); ++i) {
        if (regions[i] == region)
            return int(i);
    }
    return -1;
}

} // namespace Morwen
} // namespace TE
