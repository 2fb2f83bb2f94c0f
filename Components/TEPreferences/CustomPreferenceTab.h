#pragma once
// A page built by hand rather than from variables: it takes no rows, and the row
// operations of IPreferenceTab throw, naming the page's own source file.

#include "Interface/IPreferences.h"
#include "Lib/Exceptions.h"

namespace TE {
namespace SDK {

class CCustomPreferenceTab : public IPreferenceTab
{
public:
    explicit CCustomPreferenceTab(const char *sourceFile)
        : m_pSourceFile(sourceFile)
    {}

    int AddGroup(int, int) override { throw TE::Base::CNotImplementedYetError(__LINE__, m_pSourceFile); }
    void AddVariable(IPreferenceVariable *, int, int, int) override
    {
        throw TE::Base::CNotImplementedYetError(__LINE__, m_pSourceFile);
    }
    void AddText(int, const std::wstring &) override
    {
        throw TE::Base::CNotImplementedYetError(__LINE__, m_pSourceFile);
    }
    void AddCustomControl(IPFCustomControlCreator *, int, int, int) override
    {
        throw TE::Base::CNotImplementedYetError(__LINE__, m_pSourceFile);
    }
    void AddItem(const QRect &, const std::wstring &, int) override
    {
        throw TE::Base::CNotImplementedYetError(__LINE__, m_pSourceFile);
    }

    int m_nValid = TE::Base::IBase::Alive;

protected:
    ~CCustomPreferenceTab() override { m_nValid = TE::Base::IBase::Dead; }

private:
    const char *m_pSourceFile;
};

} // namespace SDK
} // namespace TE
