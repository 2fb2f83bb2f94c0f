#pragma once
// Snippets in the completion list of a parsed document: every snippet whose type fits
// the language at the position, unless the position follows a character that cannot
// end a word or lies in a comment or a string. Choosing an item inserts its snippet.

#include "Clipvault/SMTemplatesKeeper.h"
#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"

#include <QIcon>

namespace TE {
namespace SDK {
class IApplication;
}

namespace Clipvault {

class CSMPlaceholderManager;

// The group and the type of a snippet item.
constexpr const wchar_t *kSnippetGroup = L"Snippet";

class CSMACItem : public SyntaxParser::IACItem
{
public:
    CSMACItem(CSMPlaceholderManager *manager, const SSnippet &snippet, const QIcon &icon);
    ~CSMACItem() override;

    void Release() override { delete this; }
    QIcon GetIcon() override { return m_icon; }
    std::wstring GetText() override { return m_snippet.sName; }
    const std::wstring &GetDescriptionRef() override { return m_sLowerName; }
    std::wstring GetGroup() override { return kSnippetGroup; }
    std::wstring GetType() override { return kSnippetGroup; }
    void Complete() override;
    std::wstring GetToolTip() override { return m_snippet.sText; }
    bool IsEqual(const SyntaxParser::ACItemPtr &other) override;

    const SSnippet &GetSnippet() const { return m_snippet; }

    int m_nValid = Base::IBase::Alive;

private:
    CSMPlaceholderManager *m_pManager;
    SSnippet m_snippet;
    QIcon m_icon;
    std::wstring m_sLowerName;
};

class CSMACHandler : public SyntaxParser::IACHandler
{
public:
    CSMACHandler(SDK::IApplication *app, CSMTemplatesKeeper *storage, CSMPlaceholderManager *manager, const QIcon &icon);
    ~CSMACHandler() override;

    bool IsTriggerChar(const wchar_t *) override { return false; }
    bool IsMyItem(const SyntaxParser::ACItemPtr &) override { return false; }
    int Reserved3() override { return 0; }
    int Reserved4() override { return 0; }
    void GetObjectItems(SyntaxParser::ACItems &, const std::wstring &, int, int) override {}
    bool FillItems(int column, int line) override;
    void GetItemsForChar(SyntaxParser::ACItems &items, const Base::CTextPoint &pos, wchar_t) override
    {
        GetItems(items, pos.x, pos.y);
    }
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    void GetItemsFor(SyntaxParser::ACItems &, int, int, const SyntaxParser::ACItemPtr &) override {}
    std::wstring GetName() override { return L"CSMACHandler"; }

    const SnippetList &GetMatched() const { return m_matched; }

    int m_nValid = Base::IBase::Alive;

private:
    SDK::IApplication *m_pApp;
    CSMTemplatesKeeper *m_pStorage;
    CSMPlaceholderManager *m_pManager;
    SnippetList m_matched;
    QIcon m_icon;
};

} // namespace Clipvault
} // namespace TE
