#pragma once
// A completion item of a framework plug-in that writes its text in place of the word at
// the selection: the selection widened back and on over word characters (letters, digits,
// "_" and the plug-in's extra ones), replaced as one undo step, the caret after the
// written text. The view it writes into is the subclass's to say.

#include "Interface/IACManager.h"
#include "Lib/Exceptions.h"

#include <QIcon>

#include <string>

namespace TE {
namespace Editor {
class IViewEdit;
}
namespace SDK {
class IApplication;
class IPlugin;
} // namespace SDK

namespace PluginLib {

class CWordReplaceACItem : public SyntaxParser::IACItem, public Base::IBase
{
public:
    // wordChars: characters that count as word characters besides letters, digits, "_".
    CWordReplaceACItem(const std::wstring &text,
                       const QIcon &icon,
                       const std::wstring &group,
                       const std::wstring &type,
                       const std::wstring &wordChars = std::wstring());

    QIcon GetIcon() override { return m_icon; }
    std::wstring GetText() override { return m_sText; }
    const std::wstring &GetDescriptionRef() override { return m_sLowerText; }
    std::wstring GetGroup() override { return m_sGroup; }
    std::wstring GetType() override { return m_sType; }
    std::wstring GetToolTip() override { return std::wstring(); }
    // Same text, case included.
    bool IsEqual(const SyntaxParser::ACItemPtr &other) override;
    // Writes into TargetEdit(); nothing without one. A failure of the editor ends the
    // completion quietly.
    void Complete() override;

    // The character right after the word at the selection of the view (the word widened
    // as ReplaceWord does), or a null character at a line's end or without a selection.
    static QChar CharAfterWord(Editor::IViewEdit *edit, const std::wstring &wordChars = std::wstring());

    // The word replacement itself, on any view edit (throws what the editor throws; an
    // undo group left open is closed on the way out).
    static void ReplaceWord(Editor::IViewEdit *edit,
                            const std::wstring &text,
                            const std::wstring &wordChars = std::wstring());

protected:
    // The view the item completes in; null when there is none.
    virtual Editor::IViewEdit *TargetEdit() = 0;
    // What Complete writes in place of the word: the text, unless the item adds to it.
    virtual std::wstring InsertText() const { return m_sText; }
    // Complete writes the suffix after InsertText, unless the character right after the
    // word is unlessNext ("name()" but "name" before a "(").
    void SetSuffix(const std::wstring &suffix, wchar_t unlessNext)
    {
        m_sSuffix = suffix;
        m_cUnlessNext = unlessNext;
    }

    std::wstring m_sText;
    std::wstring m_sLowerText;
    QIcon m_icon;
    std::wstring m_sGroup;
    std::wstring m_sType;
    std::wstring m_sWordChars;
    std::wstring m_sSuffix;
    wchar_t m_cUnlessNext = 0;
};

// A word-replacing item that completes in the application's active view.
class CActiveViewACItem : public CWordReplaceACItem
{
public:
    CActiveViewACItem(const std::wstring &text,
                      const QIcon &icon,
                      const std::wstring &group,
                      const std::wstring &type,
                      SDK::IApplication *app,
                      const std::wstring &wordChars = std::wstring());

protected:
    Editor::IViewEdit *TargetEdit() override;

private:
    SDK::IApplication *m_pApp;
};

// Makes a plug-in's active-view items: its icon, one group and type for all.
class CPluginItemFactory
{
public:
    CPluginItemFactory(const std::wstring &group, const std::wstring &type);
    virtual ~CPluginItemFactory() = default;
    void Init(SDK::IApplication *app, SDK::IPlugin *component);
    // An item of the text with the plug-in's icon.
    virtual SyntaxParser::ACItemPtr CreateItem(const std::wstring &text) const;

    SDK::IApplication *GetApp() const { return m_pApp; }
    // The plug-in's icon; none before Init.
    QIcon GetIcon() const;

private:
    std::wstring m_sGroup;
    std::wstring m_sType;
    SDK::IApplication *m_pApp = nullptr;
    SDK::IPlugin *m_pComponent = nullptr;
};

} // namespace PluginLib
} // namespace TE
