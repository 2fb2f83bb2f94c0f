#pragma once
// Completion of the helpers in a view template (".ctp"): after "$" the helper
// variables, after "$this->" the helper names, after a helper and "->" the members of
// its class. The helpers are those the rendering controller declares (the folder below
// "/views/" names it) followed by "html", "form" and "session".

#include "CakeComponentsACHandler.h"

namespace TE {
namespace Tortel {

class CCakeViewHelpersACHandler : public CCakeACHandlerBase
{
public:
    enum EMode { Nothing = -1, Variables = 0, Members = 1, Names = 2 };

    CCakeViewHelpersACHandler(const CCakeItemFactory *items,
                              CCakeHelperLists *helpers,
                              SyntaxParser::IGRDocument *document,
                              SDK::IApplication *app);

    bool FillItems(int column, int line) override;
    void GetItems(SyntaxParser::ACItems &items, int column, int line) override;
    std::wstring GetName() override { return L"CCakeViewHelpersACHandler"; }

    // The controller a view's path names: the folder after "/views/", capitalised;
    // empty when there is none.
    static std::wstring ControllerOfView(const std::wstring &path);
    int GetMode() const { return m_nMode; }

private:
    CCakeHelperLists *m_pHelpers;
    CakeNames m_helpers;
    int m_nMode = Nothing;
    std::wstring m_sHelper;
};

} // namespace Tortel
} // namespace TE
