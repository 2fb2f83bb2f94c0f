#include "App/View/CodeColapsing/CodeColapsingManager.h"

#include "Interface/IApplication.h"
#include "Interface/IEditor.h"
#include "Interface/IViewEdit.h"

CCodeColapsingManager::CCodeColapsingManager(TE::SDK::IDocument *document)
    : m_pDocument(document)
{
    TE::SDK::IApplication *app = TE::SDK::GetApplication();
    try {
        auto editor = app ? app->GetComponentAs<TE::Editor::IEditor>(L"IEditor") : nullptr;
        if (TE::Editor::IEditorSettings *settings = editor ? editor->GetSettings() : nullptr) {
            m_nEnabled = settings->IsCodeCollapsing();
            m_settingChanged = settings->sigCodeCollapsingChanged.connect([this](int enabled) {
                m_nEnabled = enabled;
                if (!enabled)
                    ExpandAll();
            });
        }
    } catch (const TE::Base::CException &) {
        // Without an editor nothing is collapsed.
    }
}

CCodeColapsingManager::~CCodeColapsingManager()
{
    m_settingChanged.disconnect();
}

void CCodeColapsingManager::Attach(TE::Editor::IViewEdit *edit)
{
    m_pEdit = edit;
    m_nAttached = 1;
}

void CCodeColapsingManager::ExpandAll()
{
    if (m_pEdit && m_pEdit->m_nValid == TE::Base::IBase::Alive)
        m_pEdit->ExpandAll();
}
