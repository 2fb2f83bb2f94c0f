/*
 * Registers the find preference with the application and changes the variables that mark the
 * search text in the views. Init adds the checkbox and the two run-time variables, which start as
 * zero and as an empty text. The static setters need no CFindSettings object: they look their
 * variable up by name, write it and then repaint the active view, so that the marking follows the
 * change.
 */
#include "Components/FindReplComponent/UI/FindSettings.h"

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"
#include "Interface/IViewEdit.h"

using namespace TE::SDK;

namespace {
const wchar_t kAtCursor[] = L"te_findtextatcursor";
const wchar_t kMarkerText[] = L"Find:MarkerText";
const wchar_t kFlags[] = L"Find:Flags";

// Adds the variable when it is not known yet, so the static methods do not depend on Init having
// run. Returns null without an application or a preference manager, and the callers test for that.
IPreferenceVariable *Variable(IApplication *app, const wchar_t *name)
{
    IASManager *prefs = app ? app->GetASManager() : nullptr;
    if (!prefs)
        return nullptr;
    if (IPreferenceVariable *known = prefs->FindVariable(name))
        return known;
    return prefs->AddVariable(name);
}
} // namespace

void CFindSettings::Init(IApplication *app)
{
    TE::Base::CheckValidity(app ? app->m_nValid : 0, __LINE__, __FILE__);
    m_pApp = app;
    IASManager *prefs = app->GetASManager();
    if (!prefs)
        return;
    IPreferenceTab *tab = prefs->AddTab(L"IDE/General");
    if (tab)
        tab->AddText(400, L"Find & Replace:");
    m_pAtCursor = prefs->AddCheckBoxVariable(kAtCursor, tab, 1, L"Find text at cursor", 0, -1, -1);
    // Both live only while the program runs.
    m_pFlags = prefs->AddVariable(kFlags);
    if (m_pFlags) {
        m_pFlags->SetRuntime(1);
        m_pFlags->SetInt(0);
    }
    if (IPreferenceVariable *marker = prefs->AddVariable(kMarkerText)) {
        marker->SetRuntime(1);
        marker->SetString(std::wstring());
    }
}

int CFindSettings::IsFindTextAtCursor() const
{
    // Until Init has made the checkbox the answer is 1.
    return m_pAtCursor ? m_pAtCursor->GetInt() : 1;
}

void CFindSettings::RepaintActiveView(IApplication *app)
{
    try {
        if (TE::Editor::IViewEdit *edit = app ? app->FindActiveViewEdit() : nullptr)
            edit->Redraw();
    } catch (const std::exception &) {
        // A view on its way out is not worth a repaint.
    }
}

void CFindSettings::SetMarkerText(IApplication *app, const QString &text)
{
    if (IPreferenceVariable *marker = Variable(app, kMarkerText))
        marker->SetString(text.toStdWString());
    RepaintActiveView(app);
}

QString CFindSettings::GetMarkerText(IApplication *app)
{
    IPreferenceVariable *marker = Variable(app, kMarkerText);
    return marker ? QString::fromStdWString(marker->GetString()) : QString();
}

void CFindSettings::SetFlagBit(IApplication *app, int bit, bool on)
{
    // With flags 5, switching bit 4 off gives 5 & ~4 = 1, and switching bit 2 on gives 5 | 2 = 7.
    if (IPreferenceVariable *flags = Variable(app, kFlags))
        flags->SetInt(on ? (flags->GetInt() | bit) : (flags->GetInt() & ~bit));
    RepaintActiveView(app);
}
