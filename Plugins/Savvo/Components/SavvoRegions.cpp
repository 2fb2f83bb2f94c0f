/*
 * Builds the three tables from which lexer rules and the semantic parser fetch region kinds by
 * index, giving each entry a full name and a packed colour.
 */
#include "SavvoRegions.h"

namespace TE {
namespace Savvo {

namespace {

// Colours are packed with the first byte highest: 0xFF * 65536 + 0xA3 * 256 + 0x4F = 16753487.
const int kVariable = 16753487;   // FF A3 4F
const int kBase = 0;
const int kString = 34816;        // 00 88 00
const int kComment = 7888928;     // 78 60 20
const int kModifier = 16711680;   // FF 00 00

} // namespace

// Row order must follow EVar, EMain and EFunc exactly, because Var, Main and Func turn the entry
// into a row index. EMain::ModifierName is 12, so it reads the thirteenth row of the main table; a
// row inserted above it would shift the later entries to a neighbour's name and colour.
CSavvoRegionSet::CSavvoRegionSet()
    : m_pVars(AddTable({
        {L"Savvo:Var Grate", kVariable},
        {L"Savvo:Var Dollar", kVariable},
        {L"Savvo:Var Name", kVariable},
    }))
    , m_pMain(AddTable({
          {L"Savvo:Savvo Base", kBase},      // TagText
          {L"Savvo:Savvo Base", kBase},      // ParenOpen
          {L"Savvo:Savvo Base", kBase},      // ParenClose
          {L"Savvo:Savvo String", kString},  // QuoteOpen
          {L"Savvo:Savvo String", kString},  // QuoteBody
          {L"Savvo:Savvo String", kString},  // QuoteClose
          {L"Savvo:Savvo Base", kBase},      // CommaSign
          {L"Savvo:Savvo Base", kBase},      // SemicolonSign
          {L"Savvo:Savvo Comment", kComment},// CommentOpen
          {L"Savvo:Savvo Comment", kComment},// CommentBody
          {L"Savvo:Savvo Comment", kComment},// CommentClose
          {L"Savvo:Savvo Base", kBase},      // ArrowSign
          {L"Savvo:Savvo Modifier", kModifier},
          {L"Savvo:Savvo Base", kBase},      // BraceOpen
          {L"Savvo:Savvo Base", kBase},      // BraceClose
          {L"Savvo:Savvo Base", kBase},      // EqualsSign
          {L"Savvo:Savvo Base", kBase},      // Extra17
          {L"Savvo:Savvo Base", kBase},      // Extra18
          {L"Savvo:Savvo Area", kBase},      // TagArea
      }))
    , m_pFuncs(AddTable({
          {L"Savvo:Function Name", 255},                // 00 00 FF
          {L"Savvo:Function param name", 7888928},      // 78 60 20
          {L"Savvo:Function param value", 3883084},     // 3B 40 4C
          {L"Savvo:Method call", 65535},                // 00 FF FF
      }))
{}

} // namespace Savvo
} // namespace TE
