#include "Outside/Parser/ParserComponent.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"
#include "Outside/Parser/GRDocManager.h"
#include "Outside/Parser/GRDocument.h"
#include "Outside/Parser/LangBase.h"
#include "Outside/Parser/LanguageColors.h"

namespace TE {
namespace SyntaxParser {

CParserComponent::CParserComponent()
    : m_pColors(std::make_unique<CLanguageColors>())
    , m_pManager(std::make_unique<CGRDocManager>())
{}

CParserComponent::~CParserComponent()
{
    m_saved.disconnect();
    // Documents first: their region kinds are coloured from the colours.
    m_pManager.reset();
    m_pColors.reset();
}

void CParserComponent::InitComponent(TE::SDK::IApplication *app)
{
    CApplicationComponent::InitComponent(app);
    if (!app)
        return;
    m_pColors->Declare(app);
    if (TE::SDK::IASManager *preferences = app->GetASManager())
        m_saved = preferences->sigSaved.connect([this]() { ApplyColorPreferences(); });
    m_pManager->Connect(app);
}

IGRDocManager *CParserComponent::GetDocManager()
{
    return m_pManager.get();
}

void CParserComponent::ApplyColorPreferences()
{
    if (!m_pColors->Reload())
        return;
    CLangSystem::ApplySharedColors();
    for (const GRDocumentPtr &document : m_pManager->GetDocuments()) {
        auto *parsed = dynamic_cast<CGRDocument *>(document.get());
        if (!parsed)
            continue;
        for (CStatesSystemBase *system : parsed->GetDriver().GetSystems()) {
            if (auto *lang = dynamic_cast<CLangSystem *>(system))
                lang->ApplyColors();
        }
        parsed->Recolour();
    }
}

} // namespace SyntaxParser
} // namespace TE
