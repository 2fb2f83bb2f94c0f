#pragma once
// The code collapsing manager of a view. This form knows no blocks yet: every line is
// shown, positions map to themselves, and it follows the editor's collapsing switch.

#include "Interface/ICodeColapsingManager.h"

#include <boost/signals2/connection.hpp>

#include <vector>

namespace TE {
namespace SDK {
class IDocument;
}
} // namespace TE

class CCodeColapsingManager final : public TE::Editor::ICodeColapsingManager
{
public:
    explicit CCodeColapsingManager(TE::SDK::IDocument *document);
    ~CCodeColapsingManager() override;
    CCodeColapsingManager(const CCodeColapsingManager &) = delete;
    CCodeColapsingManager &operator=(const CCodeColapsingManager &) = delete;

    void Attach(TE::Editor::IViewEdit *edit) override;
    int IsEnabled() override { return m_nEnabled; }
    int IsActive() override { return m_nActive; }
    void OnTextInserted(const TE::CTextPoint &, const TE::CTextPoint &, const std::wstring &) override {}
    void OnTextRemoving(const TE::CTextPoint &, const TE::CTextPoint &) override {}
    void Invalidate(int, int) override {}

    TE::Editor::IViewEdit *GetViewEdit() const { return m_pEdit; }
    // Blocks handed over for the next parse, and the collapsed ones.
    void SetPendingBlocks(std::vector<TE::Editor::SBlockRange> blocks) { m_pending = std::move(blocks); }
    std::vector<TE::Editor::SBlockRange> GetCollapsedBlocks() const { return {}; }
    void ExpandAll();

private:
    TE::SDK::IDocument *m_pDocument;
    TE::Editor::IViewEdit *m_pEdit = nullptr;
    int m_nEnabled = 0;
    int m_nActive = 0;
    int m_nAttached = 0;
    std::vector<TE::Editor::SBlockRange> m_pending;
    boost::signals2::scoped_connection m_settingChanged;
};
