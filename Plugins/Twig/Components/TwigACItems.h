#pragma once
// The items of Twig completion: keywords, filters and functions, in the group "Twig"
// with the plug-in's icon. Each writes into the active view in place of the word at the
// caret (letters, digits, "_" and "-"), as one undo step. A function writes "name()"
// with the caret after ")", or the bare name when a "(" follows the word already.

#include "PluginLib/Framework/WordReplaceACItem.h"

namespace TE {
namespace Twig {

class CTwigACItemBase : public PluginLib::CActiveViewACItem
{
public:
    CTwigACItemBase(SDK::IApplication *app, const QIcon &icon, const std::wstring &text,
                    const std::wstring &type = std::wstring());
    ~CTwigACItemBase() override { m_nAlive = 100; }

    int m_nAlive = 10;
};

class CTwigFunctionACItem final : public CTwigACItemBase
{
public:
    CTwigFunctionACItem(SDK::IApplication *app, const QIcon &icon, const std::wstring &text)
        : CTwigACItemBase(app, icon, text, L"Function")
    {
        SetSuffix(L"()", L'(');
    }
};

} // namespace Twig
} // namespace TE
