/*
 * Holds the name, style, icon and id of one kind of text. The constructor copies the given style
 * twice, splits the full name once and derives the SQL flag from the group. The setters then
 * change the current style and leave the default as it was. An icon can also be replaced by name
 * through the application's resource manager.
 */
#include "Lib/GRBase/SynRegion.h"

#include "Interface/IApplication.h"
#include "Interface/IResourceManager.h"

namespace TE {
namespace SyntaxParser {

CSynRegion::CSynRegion(const std::wstring &fullName,
                       const SSynStyle &defaultStyle,
                       const QIcon &icon,
                       int id)
    : m_style(defaultStyle)
    , m_defaultStyle(defaultStyle)
    , m_nId(id)
    , m_sFullName(fullName)
    , m_icon(icon)
{
    SplitFullName(fullName, m_sGroup, m_sName);
    // The comparison is case-sensitive: "SQL:Comment" sets the flag, "Sql:Comment" does not. It
    // needs the group, so it follows the split.
    m_bSql = m_sGroup == L"SQL";
}

void CSynRegion::SplitFullName(const std::wstring &fullName, std::wstring &group, std::wstring &name)
{
    // Splits at the first colon, so "A:B:C" gives the group "A" and the name "B:C".
    const auto colon = fullName.find(L':');
    if (colon == std::wstring::npos) {
        group = fullName;
        name = fullName;
    } else {
        group = fullName.substr(0, colon);
        name = fullName.substr(colon + 1);
    }
}

void CSynRegion::LoadIcon(const std::wstring &name, QIcon &icon)
{
    SDK::IApplication *app = SDK::GetApplication();
    // Either pointer may be null; the caller's icon is then kept.
    if (SDK::IResourceManager *resources = app ? app->GetResourceManager() : nullptr)
        icon = resources->GetIcon(name);
}

CSynRegion::~CSynRegion()
{
    m_nAlive = Base::IBase::Dead;
}

SSynStyle CSynRegion::GetStyle() const
{
    return m_style;
}

void CSynRegion::SetBackColor(int color)
{
    m_style.nSecond = color;
}

void CSynRegion::SetTextColor(int color)
{
    m_style.nFirst = color;
}

std::wstring CSynRegion::GetName() const
{
    return m_sName;
}

std::wstring CSynRegion::GetGroup() const
{
    return m_sGroup;
}

std::wstring CSynRegion::GetFullName() const
{
    return m_sFullName;
}

void CSynRegion::SetFontStyle(int fontStyle)
{
    m_nFontStyle = fontStyle;
}

int CSynRegion::GetFontStyle() const
{
    return m_nFontStyle;
}

QIcon CSynRegion::GetIcon() const
{
    return m_icon;
}

int CSynRegion::GetId() const
{
    return m_nId;
}

bool CSynRegion::IsSql() const
{
    return m_bSql;
}

void CSynRegion::SetStyle(int color, int bkColor, int style)
{
    m_style.nFirst = color;
    m_style.nSecond = bkColor;
    m_style.nFlags = style;
}

void CSynRegion::SetIconName(const std::wstring &name)
{
    m_sIconName = name;
    // ReloadIcon reads the stored name, so the name has to be set first.
    ReloadIcon();
}

void CSynRegion::ReloadIcon()
{
    LoadIcon(m_sIconName, m_icon);
}

} // namespace SyntaxParser
} // namespace TE
