#include "JavaScript/NameChain.h"

namespace TE {
namespace PluginLib {

namespace {

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

bool IsJsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

NameChain CollectNameChain(const QString &text, int dot)
{
    NameChain chain;
    int i = dot - 1;
    while (i >= 0) {
        while (i >= 0 && IsBlank(text.at(i)))
            --i;
        const int end = i + 1;
        while (i >= 0 && IsJsNameChar(text.at(i)))
            --i;
        if (end - (i + 1) <= 0)
            break;
        chain.push_back(text.mid(i + 1, end - (i + 1)).toStdWString());
        if (i < 0 || text.at(i) != QLatin1Char('.'))
            break;
        --i;
    }
    return chain;
}

SMemberAccess DetectMemberAccess(const QString &text)
{
    SMemberAccess access;
    int start = text.size();
    while (start > 0 && IsJsNameChar(text.at(start - 1)))
        --start;
    if (start == 0 || text.at(start - 1) != QLatin1Char('.'))
        return access;
    access.afterDot = true;
    access.chain = CollectNameChain(text, start - 1);
    access.objectName = access.chain.empty() ? text.mid(start).toStdWString() : access.chain.back();
    return access;
}

NameChain SplitNameChain(const QString &text, int last, const SSplitRules &rules)
{
    NameChain chain;
    const auto chopDot = [](QString &part) {
        if (part.endsWith(QLatin1Char('.')))
            part.chop(1);
    };
    int j = last < 0 ? last : last - 1;
    j = qMin(j, text.size() - 1);
    for (;;) {
        while (j >= 0 && IsBlank(text.at(j)))
            --j;
        const int end = j + 1;
        while (j >= 0 && IsJsNameChar(text.at(j)))
            --j;
        if (j < 0) {
            QString part = text.left(end + 1);
            chopDot(part);
            if (!part.isEmpty() || rules.keepEmptyRoot)
                chain.push_back(part.toStdWString());
            break;
        }
        QString part = text.mid(j + 1, end - j);
        chopDot(part);
        if (!part.isEmpty() && !IsJsNameChar(text.at(j))) {
            if (rules.secondDot)
                chopDot(part);
            chain.push_back(part.toStdWString());
        }
        if (text.at(j) != QLatin1Char('.'))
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
