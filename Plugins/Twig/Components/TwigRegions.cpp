#include "TwigRegions.h"

namespace TE {
namespace Twig {

CTwigRegionSet::CTwigRegionSet()
    : m_pTable(AddTable({
        {L"Twig:Twig Base", 0x000000},     // BaseText
        {L"Twig:Twig KeyWord", 0x000080},  // KeyWord
        {L"Twig:Twig Base", 0x000000},     // BracketOpen
        {L"Twig:Twig Base", 0x000000},     // BracketClose
        {L"Twig:Twig String", 0x008000},   // StringStart
        {L"Twig:Twig String", 0x008000},   // StringBody
        {L"Twig:Twig String", 0x008000},   // StringEnd
        {L"Twig:Twig Base", 0x000000},     // SpareBase1
        {L"Twig:Twig Base", 0x000000},     // SpareBase2
        {L"Twig:Twig Comment", 0x5A5A5A},  // CommentStart
        {L"Twig:Twig Comment", 0x5A5A5A},  // CommentBody
        {L"Twig:Twig Comment", 0x5A5A5A},  // CommentEnd
        {L"Twig:Twig Start", 0xFF0000},    // TagStart
        {L"Twig:Twig End", 0xFF0000},      // TagEnd
        {L"Twig:Twig Number", 0x1E9696},   // Number
        {L"Twig:Twig Varname", 0x800000},  // VarName
        {L"Twig:Twig Funcname", 0x323264}, // FuncName
        {L"Twig:Twig Filter", 0x000080},   // Filter
        {L"Twig:Twig Area", 0x000000},     // CodeArea
    }))
{
    m_sLanguage = L"Twig";
}

} // namespace Twig
} // namespace TE
