/*
 * Fills the three colour tables, whose rows are found by position through the enums in the header.
 * RubyComment is 10, for example, and picks the eleventh row of the main table, so rows must not
 * be moved or removed without changing the enums.
 */
#include "RubyRegions.h"

CRubyRegionSet::CRubyRegionSet()
    : m_pVariables(AddTable({
        {L"Ruby:Global Var", 0x320000},
        {L"Ruby:Class Var", 0x7F0000},
        {L"Ruby:Instance Var", 0xFF0000},
        {L"Ruby:Local Var", 0x7F0000},
        {L"Ruby:Constant", 0xFF0000},
    }))
    , m_pNames(AddTable({
        {L"Ruby:Class Name", 0x0000FF},
        {L"Ruby:Method Name", 0x880000},
    }))
    , m_pMain(AddTable({
        {L"Ruby:Ruby Base", 0x000000},
        {L"Ruby:Ruby Keyword", 0x0000FF},
        {L"Ruby:Ruby Base", 0x000000},
        {L"Ruby:Ruby Base", 0x000000},
        {L"Ruby:Ruby String", 0x008800},
        {L"Ruby:Ruby String", 0x008800},
        {L"Ruby:Ruby String", 0x008800},
        {L"Ruby:Ruby Base", 0x000000},
        {L"Ruby:Ruby Base", 0x000000},
        {L"Ruby:Ruby Base", 0x000000},
        {L"Ruby:Ruby Comment", 0x808080},
        {L"Ruby:Ruby Number", 0x1E9696},
    }))
{}
