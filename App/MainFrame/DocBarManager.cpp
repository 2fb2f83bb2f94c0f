/*
 * Creates the docking bars, numbers them and passes show, hide and toggle requests to the main
 * frame and its central area. A bar's id is its index in m_aBars, and m_areas runs parallel to it.
 * Entries are not removed, so an id stays with its bar even after the bar is destroyed and its
 * pointer turns null. Two signals of the main frame drive the rest: one creates the Properties
 * bar, the other fills the menu with a command per live bar.
 */
#include "App/MainFrame/DocBarManager.h"

#include "App/App/PropertyBar.h"
#include "App/MainFrame/Bar.h"
#include "App/MainFrame/BarCmd.h"
#include "App/MainFrame/CentralArea.h"
#include "App/MainFrame/MainFrm.h"
#include "Interface/IApplication.h"
#include "Interface/SDKExceptions.h"

using namespace TE::SDK;

namespace {
const char kSourceFile[] = "App/MainFrame/DocBarManager";
// Fixed numbers handed to the checks as the source line; unlike __LINE__ they stay the same when
// the file is edited.
constexpr int kConstructionLine = 113;
constexpr int kToggleLine = 131;
constexpr int kTooManyLine = 168;
// Ids run from 0 to this.
constexpr size_t kLastBarId = 100;
// These separate the parts of the saved layout.
const wchar_t kLayoutCharacters[] = L";:,*";

QString translated(const std::wstring &name)
{
    IApplication *app = GetApplication();
    return app ? app->LoadQString(name) : QString::fromStdWString(name);
}
} // namespace

CDocBarManager::CDocBarManager(CMainFrame *frame)
    : m_pFrame(frame)
{
    // A null frame is passed on as 0, so it goes through the same check as a frame that is no
    // longer alive.
    TE::Base::CheckValidity(frame ? static_cast<IMainFrame *>(frame)->m_nValid : 0,
                            kConstructionLine,
                            kSourceFile);
    m_pPropertyBar = new CPropertyBar(this);
    m_connections.emplace_back(frame->sigMainFrameAddBars.connect([this](IMainFrame *) {
        m_pPropertiesBar = static_cast<CBar *>(CreateBar(L"Properties", m_pPropertyBar, 2, 10));
    }));
    m_connections.emplace_back(
        frame->sigFillMenu.connect([this](IMenu *menu) { AddCommands(menu, {L"&View", L"Panels"}); }));
}

CDocBarManager::~CDocBarManager()
{
    // Disconnected first, so that no frame signal reaches a manager that is being torn down.
    m_connections.clear();
    // Without its bar the property widget has no parent to end it.
    if (m_pPropertyBar && !m_pPropertyBar->parent())
        delete m_pPropertyBar.data();
    m_nValid = TE::Base::IBase::Dead;
}

int CDocBarManager::AreaOfType(unsigned type)
{
    switch (type) {
    case 1:
        return 8;
    case 2:
        return 6;
    case 3:
        return 7;
    default:
        return 5;
    }
}

IBar *CDocBarManager::CreateBar(const std::wstring &name, QWidget *content, unsigned type, int)
{
    // With 101 bars the ids 0 to 100 are taken, and the next call throws.
    if (m_aBars.size() > kLastBarId)
        throw TE::Base::CCriticalError("nID <= ID_BAR_LAST", kTooManyLine, kSourceFile);
    if (name.empty())
        throw TE::Base::CWorkError(L"A docking bar needs a name: the saved layout knows bars by it",
                                   __LINE__,
                                   kSourceFile);
    // Such a character would be read back as a separator: a bar "A,B" would be saved as "A,B,1",
    // three pieces where the layout reader accepts only two.
    const size_t bad = name.find_first_of(kLayoutCharacters);
    if (bad != std::wstring::npos) {
        throw TE::Base::CWorkError(L"The docking bar name \"" + name + L"\" contains the character \""
                                       + name[bad] + L"\", which the saved layout of the bars cannot hold",
                                   __LINE__,
                                   kSourceFile);
    }

    auto *bar = new CBar(this, content, m_pFrame);
    bar->setWindowTitle(translated(name));
    // The object name stays untranslated, so a saved layout still matches its bars after a change
    // of language.
    bar->setObjectName(QString::fromStdWString(name));
    const int area = AreaOfType(type);
    m_pFrame->AddBar(bar, area);
    // The bar's id is its index.
    m_aBars.emplace_back(bar);
    m_areas.push_back(area);
    return bar;
}

int CDocBarManager::GetBarArea(QObject *bar)
{
    for (size_t id = 0; id < m_aBars.size(); ++id) {
        // Destroyed bars leave null pointers in the list, which a null argument would otherwise
        // match.
        if (bar && m_aBars[id] == bar)
            return m_areas[id];
    }
    return 5;
}

void CDocBarManager::ShowBar(IBar *bar, int, int activate)
{
    auto *widget = dynamic_cast<CBar *>(bar);
    if (!widget)
        return;
    m_pFrame->ShowBar(widget, true);
    if (activate)
        m_pFrame->GetCentralArea()->PinBarGroup(widget);
}

void CDocBarManager::ShowPropertyBar()
{
    if (m_pPropertiesBar)
        ShowBar(m_pPropertiesBar, 1, 0);
}

IPropertyBar *CDocBarManager::GetPropertyBar()
{
    return m_pPropertyBar.data();
}

void CDocBarManager::AddBarCommands(IMenu *menu)
{
    AddCommands(menu, {});
}

void CDocBarManager::AddCommands(IMenu *menu, const MenuPath &path)
{
    MenuItemPtr item;
    try {
        // A menu without this path throws, and then no commands are added.
        item = menu->GetMenuItem(path);
    } catch (const CMenuException &) {
        return;
    }
    for (size_t id = 0; id < m_aBars.size(); ++id) {
        if (!m_aBars[id])
            continue;
        // The command gets the id rather than the bar, so it may outlive the bar: ToggleBar then
        // does nothing and IsBarIdVisible returns -1.
        ICommand *command = new CBarCmd(m_aBars[id]->objectName().toStdWString(), this, int(id));
        item->InsertCommand(command, -1);
    }
}

void CDocBarManager::ToggleBar(int id)
{
    // An id outside the list is an error, while the id of a destroyed bar is merely ignored below.
    if (id < 0 || size_t(id) >= m_aBars.size())
        throw TE::Base::CCriticalError("nID >= ID_BAR_FIRST && nID - ID_BAR_FIRST < m_aBars.size()",
                                       kToggleLine,
                                       kSourceFile);
    CBar *bar = m_aBars[size_t(id)];
    if (!bar)
        return;
    if (m_pFrame->IsBarVisible(bar))
        m_pFrame->ShowBar(bar, false);
    else
        m_pFrame->GetCentralArea()->RedockBar(bar);
}

int CDocBarManager::IsBarIdVisible(int id) const
{
    if (id < 0 || size_t(id) >= m_aBars.size() || !m_aBars[size_t(id)])
        return -1;
    return m_pFrame->IsBarVisible(m_aBars[size_t(id)]) ? 1 : 0;
}
