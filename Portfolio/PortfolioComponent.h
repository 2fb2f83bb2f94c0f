#pragma once
// The project manager component: it owns the project model.

#include "Interface/IPortfolio.h"
#include "Interface/SDKImpl.h"

#include <memory>

namespace TE {
namespace Portfolio {

class CPortfolio;

class CPortfolioComponent : public TE::SDK::CApplicationComponent, public IPMComponent
{
public:
    CPortfolioComponent();
    ~CPortfolioComponent() override;
    std::wstring GetComponentName() override { return L"IPMComponent"; }
    void InitComponent(TE::SDK::IApplication *app) override;
    IPortfolio *GetPortfolio() override;
    CPortfolio *GetModel() { return m_pModel.get(); }

private:
    std::unique_ptr<CPortfolio> m_pModel;
};

} // namespace Portfolio
} // namespace TE
