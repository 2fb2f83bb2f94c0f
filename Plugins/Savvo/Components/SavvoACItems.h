#pragma once
// The items of Savvo completion. All of them belong to the group "Savvo", show the
// plug-in's icon and write into the active view in place of the word at the caret, as
// one undo step. They differ in their type and in what they write: a parameter adds "="
// unless one follows already; a variable writes its "$", taking over a "$" typed before
// the word.

#include "PluginLib/Framework/WordReplaceACItem.h"

namespace TE {
namespace SDK {
class IApplication;
}

namespace Savvo {

class CSavvoACItemBase : public PluginLib::CWordReplaceACItem
{
public:
    CSavvoACItemBase(SDK::IApplication *app,
                     const QIcon &icon,
                     const std::wstring &text,
                     const std::wstring &type,
                     const std::wstring &wordChars = std::wstring());

protected:
    Editor::IViewEdit *TargetEdit() override;

    SDK::IApplication *m_pApp;
};

class CSavvoFunctionACItem final : public CSavvoACItemBase
{
public:
    CSavvoFunctionACItem(SDK::IApplication *app, const QIcon &icon, const std::wstring &text)
        : CSavvoACItemBase(app, icon, text, L"Function")
    {}
};

class CSavvoModifierACItem final : public CSavvoACItemBase
{
public:
    CSavvoModifierACItem(SDK::IApplication *app, const QIcon &icon, const std::wstring &text)
        : CSavvoACItemBase(app, icon, text, L"Modifier")
    {}
};

// A property of an object, or a member of the special variable.
class CSavvoObjectMember final : public CSavvoACItemBase
{
public:
    CSavvoObjectMember(SDK::IApplication *app, const QIcon &icon, const std::wstring &text)
        : CSavvoACItemBase(app, icon, text, L"ObjectMember")
    {}
};

// A method of an object: shown and written as "name()"; the list filters it by the
// name alone.
class CSavvoObjectFunc final : public CSavvoACItemBase
{
public:
    CSavvoObjectFunc(SDK::IApplication *app, const QIcon &icon, const std::wstring &name);
};

// A function's parameter: "name=", or the name alone when an "=" follows the word.
class CSavvoParamACItem final : public CSavvoACItemBase
{
public:
    CSavvoParamACItem(SDK::IApplication *app, const QIcon &icon, const std::wstring &text)
        : CSavvoACItemBase(app, icon, text, L"Parameter")
    {
        SetSuffix(L"=", L'=');
    }
};

// A template variable, shown by its name without "$"; written with exactly one "$"
// before it. The list filters it as "$name": the word the list filters by takes in a
// "$" typed before it (and a word typed without one matches all the same).
class CSavvoVarACItem final : public CSavvoACItemBase
{
public:
    CSavvoVarACItem(SDK::IApplication *app, const QIcon &icon, const std::wstring &text)
        : CSavvoACItemBase(app, icon, text, L"Variable", L"$")
    {
        m_sLowerText = L"$" + m_sLowerText;
    }

protected:
    std::wstring InsertText() const override { return L"$" + m_sText; }
};

} // namespace Savvo
} // namespace TE
