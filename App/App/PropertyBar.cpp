#include "App/App/PropertyBar.h"

#include <QHBoxLayout>

namespace TE {
namespace SDK {

CPropertyBar::CPropertyBar(CDocBarManager *manager)
    : m_pManager(manager)
{
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setSpacing(0);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
}

CPropertyBar::~CPropertyBar()
{
    m_nValid = TE::Base::IBase::Dead;
}

} // namespace SDK
} // namespace TE
