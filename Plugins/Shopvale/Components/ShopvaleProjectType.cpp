/*
 * Wires the project type's wizard and creator to each other by address; both are its own members,
 * so the pointers hold for as long as the object lives and stays where it is in memory.
 */
#include "ShopvaleProjectType.h"

namespace TE {
namespace Shopvale {

namespace {

PluginLib::SProjectTypeTexts Texts()
{
    PluginLib::SProjectTypeTexts texts;
    texts.name = L"Empty Shopvale Site";
    texts.description = L"Empty project based on Shopvale Framework";
    texts.imageResource = L":/res/shopvaleproject.bmp";
    texts.iconKey = L"shopvale";
    return texts;
}

} // namespace

CShopvaleProjectType::CShopvaleProjectType()
    : CFrameworkProjectType(Texts())
{}

void CShopvaleProjectType::Init(SDK::IApplication *app, PluginLib::CTaskExecutor *executor)
{
    CFrameworkProjectType::Init(app, &m_wizard);
    m_wizard.Init(app, &m_creator);
    m_creator.Init(app, &m_wizard, executor);
}

} // namespace Shopvale
} // namespace TE
