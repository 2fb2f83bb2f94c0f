/*
 * Walks script text backwards and gathers the names it passes, so a chain comes out nearest name
 * first without a reversal. DetectMemberAccess finds the word at the text's end and hands the
 * index of the dot before it to CollectNameChain. SplitNameChain is a separate walk with its own
 * rules, and SplitTypeName cuts forwards and reverses at the end. Nothing is kept between calls.
 */
#include "JavaScript/NameChain.h"

#include "JavaScript/JsContext.h"

#include <algorithm>

namespace TE {
namespace PluginLib {

namespace {

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

void ChopDot(std::wstring &part)
{
    if (!part.empty() && part.back() == L'.')
        part.pop_back();
}

void ChopBlanks(std::wstring &part)
{
    while (!part.empty() && IsBlank(part.back()))
        part.pop_back();
}

// Whether a part is kept in the chain by the rules.
bool Keep(const std::wstring &part, const SSplitRules &rules)
{
    return !(rules.dropThis && part == L"this");
}

} // namespace

NameChain CollectNameChain(const std::wstring &text, int dot)
{
    NameChain chain;
    // An index past the end is pulled back to the text's length; one of 0 or below gives an empty
    // chain.
    int i = std::min(dot, int(text.size())) - 1;
    while (i >= 0) {
        while (i >= 0 && IsBlank(text[size_t(i)]))
            --i;
        const int end = i + 1;
        while (i >= 0 && IsJsWordChar(text[size_t(i)]))
            --i;
        if (end <= i + 1)
            break;
        chain.push_back(text.substr(size_t(i + 1), size_t(end - (i + 1))));
        if (i < 0 || text[size_t(i)] != L'.')
            break;
        --i;
    }
    return chain;
}

SMemberAccess DetectMemberAccess(const std::wstring &text)
{
    SMemberAccess access;
    size_t start = text.size();
    while (start > 0 && IsJsWordChar(text[start - 1]))
        --start;
    if (start == 0 || text[start - 1] != L'.')
        return access;
    access.afterDot = true;
    access.chain = CollectNameChain(text, int(start) - 1);
    // "().fo" has no name before its dot, so objectName becomes "fo"; "a.b.fo" gives the chain b,
    // a and the root a.
    access.objectName = access.chain.empty() ? text.substr(start) : access.chain.back();
    return access;
}

NameChain SplitNameChain(const std::wstring &text, int last, const SSplitRules &rules)
{
    NameChain chain;
    int j = last < 0 ? last : last - 1;
    j = std::min(j, int(text.size()) - 1);
    for (;;) {
        while (j >= 0 && IsBlank(text[size_t(j)]))
            --j;
        const int end = j + 1;
        while (j >= 0 && IsJsWordChar(text[size_t(j)]))
            --j;
        if (j < 0) {
            // Takes the name and the one character after it, hence end + 1. In ".b." with last 2
            // the final round has end 0, so the part is "." and becomes empty.
            std::wstring part = text.substr(0, size_t(std::max(0, end + 1)));
            ChopDot(part);
            if (rules.trimBlanks)
                ChopBlanks(part);
            if ((!part.empty() || rules.keepEmptyRoot) && Keep(part, rules))
                chain.push_back(part);
            break;
        }
        std::wstring part = text.substr(size_t(j + 1), size_t(std::max(0, end - j)));
        ChopDot(part);
        if (rules.trimBlanks)
            ChopBlanks(part);
        // An empty part is skipped but the walk goes on past its dot: "a..b." with last 4 gives b,
        // a, where CollectNameChain would stop after b.
        if (!part.empty() && !IsJsWordChar(text[size_t(j)])) {
            if (rules.secondDot)
                ChopDot(part);
            if (Keep(part, rules))
                chain.push_back(part);
        }
        if (text[size_t(j)] != L'.')
            break;
        --j;
    }
    return chain;
}

NameChain SplitTypeName(const std::wstring &type)
{
    NameChain parts;
    size_t from = 0;
    while (from < type.size()) {
        const size_t dot = type.find(L'.', from);
        if (dot == std::wstring::npos) {
            parts.push_back(type.substr(from));
            break;
        }
        parts.push_back(type.substr(from, dot - from));
        from = dot + 1;
    }
    return NameChain(parts.rbegin(), parts.rend());
}

} // namespace PluginLib
} // namespace TE
