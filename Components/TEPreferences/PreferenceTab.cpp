/*
 * Records what a page should contain and builds it later. The Add calls only append entries;
 * CreatePage turns the variables into controls, puts them and the custom controls into group
 * layouts, and collects the controls in m_aControls, over which Cancel, Apply and StoreControls
 * loop. DestroyPage empties that list but keeps the entries, so the page can be built again.
 */
#include "Components/TEPreferences/PreferenceTab.h"

#include "Controls/PFControl.h"
#include "Interface/IApplication.h"
#include "Interface/IControlService.h"

#include <QBoxLayout>
#include <QWidget>

namespace TE {
namespace SDK {

CPreferenceTab::CPreferenceTab(const std::wstring &name)
    : m_sName(name)
{}

// Creators belong to the tab once added and are released here; the variables are not.
CPreferenceTab::~CPreferenceTab()
{
    for (SCustomControl &control : m_aCustomControls) {
        if (control.pCreator)
            control.pCreator->Release();
    }
    m_nValid = TE::Base::IBase::Dead;
}

void CPreferenceTab::Release()
{
    delete this;
}

// The result is the index that later calls pass as group or parentGroup: 0 for the first group, 1
// for the second.
int CPreferenceTab::AddGroup(int horizontal, int parentGroup)
{
    m_aGroups.push_back({horizontal, parentGroup});
    return static_cast<int>(m_aGroups.size()) - 1;
}

void CPreferenceTab::AddVariable(IPreferenceVariable *variable, int stretch, int group, int position)
{
    // Groups may be added after their members (the language choice joins group 0 of
    // "IDE/General" before anyone adds it), so the index is only resolved when the page
    // is built.
    if (!variable)
        return;
    m_aVariables.push_back({variable, group, position, stretch});
}

void CPreferenceTab::AddText(int position, const std::wstring &text)
{
    // A new text ends the one before it 10 short of its own position: texts at 0 and 100 give the
    // first an end of 90, while the last keeps -1.
    if (!m_aTexts.empty())
        m_aTexts.back().nEnd = position - 10;
    m_aTexts.push_back({position, text, -1});
}

void CPreferenceTab::AddCustomControl(IPFCustomControlCreator *creator,
                                      int stretch,
                                      int group,
                                      int position)
{
    if (!creator)
        return;
    m_aCustomControls.push_back({creator, group, position, stretch});
}

void CPreferenceTab::AddItem(const QRect &rect, const std::wstring &text, int value)
{
    m_aItems.push_back({rect, text, value});
}

// Layouts are made at first use, so a group takes its place in the parent when something is first
// placed in it, not when it was added. An index outside the list, such as -1, means the top level.
// The recursion ends because it only follows a parent with a smaller index.
QBoxLayout *CPreferenceTab::GroupLayout(int group)
{
    if (group < 0 || group >= static_cast<int>(m_aGroups.size()))
        return m_pTopLayout;
    const auto known = m_mapGroupLayouts.find(group);
    if (known != m_mapGroupLayouts.end())
        return known->second;
    const SGroup &entry = m_aGroups[static_cast<size_t>(group)];
    auto *layout = new QBoxLayout(entry.nHorizontal ? QBoxLayout::LeftToRight
                                                    : QBoxLayout::TopToBottom);
    m_mapGroupLayouts[group] = layout;
    // A group that names itself (or a later group) as parent stands at the top level.
    QBoxLayout *parent = entry.nParent < group ? GroupLayout(entry.nParent) : m_pTopLayout;
    parent->addLayout(layout, 0);
    return layout;
}

void CPreferenceTab::Place(QWidget *widget, int group, int position, int stretch)
{
    QBoxLayout *layout = GroupLayout(group);
    if (!layout || !widget)
        return;
    // A position of -1 appends; another value is an index among the items already in the layout,
    // so the order of the calls matters.
    if (position == -1)
        layout->addWidget(widget, stretch);
    else
        layout->insertWidget(position, widget, stretch);
}

void CPreferenceTab::CreatePage(QWidget *parent, std::vector<QWidget *> &controls)
{
    // Pointers from an earlier page are dropped first, even if the lack of a box layout ends the
    // method early.
    m_aControls.clear();
    m_mapGroupLayouts.clear();
    m_pTopLayout = parent ? qobject_cast<QBoxLayout *>(parent->layout()) : nullptr;
    if (!m_pTopLayout)
        return;

    IApplication *app = GetApplication();
    Controls::IControlService *service = app ? app->GetControlService() : nullptr;
    for (const SVariableEntry &entry : m_aVariables) {
        QWidget *widget = service ? service->CreatePrefControl(parent, entry.pVariable, m_aControls)
                                  : CreatePrefControl(parent, entry.pVariable, m_aControls);
        Place(widget, entry.nGroup, entry.nPosition, entry.nStretch);
    }
    for (CPFControl *control : m_aControls) {
        control->Repaint();
        control->ShowEditValue();
        if (auto *widget = dynamic_cast<QWidget *>(control))
            controls.push_back(widget);
    }
    for (const SCustomControl &entry : m_aCustomControls)
        Place(entry.pCreator->CreateControl(), entry.nGroup, entry.nPosition, entry.nStretch);
    // Added after all controls, so that spare room gathers at the end of the layout.
    m_pTopLayout->addStretch(1);
}

void CPreferenceTab::DestroyPage()
{
    // Drops the pointers and deletes no widget. Afterwards Cancel, Apply and StoreControls loop
    // over nothing and cannot reach controls of a page that is gone.
    m_aControls.clear();
    m_mapGroupLayouts.clear();
    m_pTopLayout = nullptr;
}

void CPreferenceTab::RestoreDefaults()
{
    // Works on the variables rather than the controls, so it needs no page.
    for (const SVariableEntry &entry : m_aVariables)
        entry.pVariable->DefaultToSaved();
}

void CPreferenceTab::Cancel()
{
    for (CPFControl *control : m_aControls)
        control->ShowCurrentValue();
}

void CPreferenceTab::Apply()
{
    for (CPFControl *control : m_aControls)
        control->ApplyToVariable();
}

void CPreferenceTab::StoreControls()
{
    for (CPFControl *control : m_aControls)
        control->StoreEditValue();
}

} // namespace SDK
} // namespace TE
