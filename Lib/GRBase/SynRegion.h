#pragma once
// A plug-in's syntax region: a kind of text with a two-part name and the colours and
// font style the preferences give it.

#include "Lib/GRBase/ISynRegion.h"

namespace TE {
namespace SyntaxParser {

class CSynRegion : public ISynRegion
{
public:
    // fullName is "<group>:<name>"; without ":" the whole text is both.
    CSynRegion(const std::wstring &fullName,
               const SSynStyle &defaultStyle,
               const QIcon &icon = QIcon(),
               int id = -1);
    CSynRegion(const CSynRegion &) = delete;
    CSynRegion &operator=(const CSynRegion &) = delete;

    SSynStyle GetStyle() const override;
    void SetBackColor(int color) override;
    void SetTextColor(int color) override;
    std::wstring GetName() const override;
    std::wstring GetGroup() const override;
    std::wstring GetFullName() const override;
    void SetFontStyle(int fontStyle) override;
    int GetFontStyle() const override;
    QIcon GetIcon() const override;
    int GetId() const override;
    bool IsSql() const override;
    ~CSynRegion() override;
    void SetStyle(int color, int bkColor, int style) override;
    void SetIconName(const std::wstring &name) override;
    void ReloadIcon() override;

    // The group and name of "<group>:<name>"; without ":" the whole text is both.
    static void SplitFullName(const std::wstring &fullName, std::wstring &group, std::wstring &name);
    // Sets icon to the application's icon of that name; without a running application
    // (tests, tools) icon stays as it is.
    static void LoadIcon(const std::wstring &name, QIcon &icon);

    SSynStyle GetDefaultStyle() const { return m_defaultStyle; }
    std::wstring GetIconName() const { return m_sIconName; }

    int m_nAlive = Base::IBase::Alive;

private:
    SSynStyle m_style;
    SSynStyle m_defaultStyle;
    int m_nId;
    int m_nFontStyle = 0;
    std::wstring m_sName;
    std::wstring m_sGroup;
    std::wstring m_sFullName;
    std::wstring m_sIconName;
    QIcon m_icon;
    bool m_bSql;
};

} // namespace SyntaxParser
} // namespace TE
