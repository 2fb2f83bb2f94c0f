#include "Portfolio/PortfolioComponent.h"

#include "Portfolio/Portfolio.h"

namespace TE {
namespace Portfolio {

CPortfolioComponent::CPortfolioComponent()
    : m_pModel(std::make_unique<CPortfolio>())
{}

CPortfolioComponent::~CPortfolioComponent() = default;

void CPortfolioComponent::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    m_pModel->Init(app);
}

IPortfolio *CPortfolioComponent::GetPortfolio()
{
    return m_pModel.get();
}

} // namespace Portfolio
} // namespace TE
