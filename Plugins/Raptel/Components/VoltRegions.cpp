/*
 * Builds the table that gives each Volt region kind its full name and colours. Kinds that share a
 * name, such as the brackets and the plain base text, still have rows of their own, so code can
 * tell them apart.
 */
#include "VoltRegions.h"

namespace TE {
namespace Raptel {

namespace {

const int kBase = 0x000000;
const int kDelimiter = 0x6464FF;
const int kString = 0x008800;
const int kComment = 0x7F7F7F;

} // namespace

// The rows must keep the order of EVolt, because At uses the enumerator as an index: VoltStart is
// 8 and so finds the ninth row.
CVoltRegionSet::CVoltRegionSet()
    : m_pTable(AddTable({
        {L"Volt:Volt Base", kBase},
        {L"Volt:Volt KeyWord", 0x0000FF},
        {L"Volt:Volt Variable", 0x880000},
        {L"Volt:Volt Function", 0x000088},
        {L"Volt:Volt Number", 0x1E643C},
        {L"Volt:Volt Filter", 0x007F7F},
        {L"Volt:Volt Base", kBase}, // VoltOpenBracket
        {L"Volt:Volt Base", kBase}, // VoltCloseBracket
        {L"Volt:Volt Start", kDelimiter},
        {L"Volt:Volt End", kDelimiter},
        {L"Volt:Volt String", kString},   // VoltStringOpen
        {L"Volt:Volt String", kString},   // VoltStringBody
        {L"Volt:Volt String", kString},   // VoltStringClose
        {L"Volt:Volt Comment", kComment}, // VoltCommentOpen
        {L"Volt:Volt Comment", kComment}, // VoltCommentBody
        {L"Volt:Volt Comment", kComment}, // VoltCommentClose
        {L"Volt:Area", kBase, 0xFEFCF5, 0},
    }))
{}

} // namespace Raptel
} // namespace TE
