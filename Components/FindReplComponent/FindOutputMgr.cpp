/*
 * Carries out the copy and clear commands of the find output window, which may disappear before
 * the manager, as the manager may before its commands. A command first checks the manager's life
 * token, and the manager then fetches the window through GetOutputWnd. If either is gone, the
 * command does nothing.
 */
#include "Components/FindReplComponent/FindOutputMgr.h"

#include <QPlainTextEdit>
#include <QTextEdit>

using namespace TE::SDK;

CFindOutputMgr::CFindOutputMgr()
    : m_pLife(std::make_shared<int>(0))
{}

CFindOutputMgr::~CFindOutputMgr() = default;

void CFindOutputMgr::Attach(IApplication *app, IOutputWnd *window)
{
    m_pApp = app;
    m_pWindow = window;
    // A window that is also a QObject is tracked as one. The flag remembers this, so that a
    // pointer that has become null later can be told from a window that never was a QObject.
    m_pWindowObject = dynamic_cast<QObject *>(window);
    m_bQtWindow = m_pWindowObject != nullptr;
    // Cut before a new link is made, so that attaching again leaves no link to the former window;
    // a null window just detaches.
    m_doubleClick.disconnect();
    if (window) {
        m_doubleClick = window->sigLineDoubleClicked.connect(
            [this](IOutputWnd *source, int line) { OnLineDoubleClicked(source, line); });
    }
}

IOutputWnd *CFindOutputMgr::GetOutputWnd() const
{
    // This test must come before m_nValid is read, because reading it from a destroyed window
    // would touch freed memory.
    if (!m_pWindow || (m_bQtWindow && !m_pWindowObject))
        return nullptr;
    return m_pWindow->m_nValid == TE::Base::IBase::Alive ? m_pWindow : nullptr;
}

void CFindOutputMgr::CopySelection()
{
    // Only a text view can copy just its selection; without one nothing is copied.
    if (auto *text = dynamic_cast<QPlainTextEdit *>(GetOutputWnd())) {
        if (text->textCursor().hasSelection())
            text->copy();
    } else if (auto *rich = dynamic_cast<QTextEdit *>(GetOutputWnd())) {
        if (rich->textCursor().hasSelection())
            rich->copy();
    }
}

void CFindOutputMgr::Copy()
{
    if (IOutputWnd *window = GetOutputWnd())
        window->Copy();
}

void CFindOutputMgr::ClearAll()
{
    if (IOutputWnd *window = GetOutputWnd())
        window->Clear();
}

void CFindOutputMgr::OnLineDoubleClicked(IOutputWnd *, int)
{
    // Going to the place a result line names belongs to the search-results reader.
}

CBaseFindOutputCmd::CBaseFindOutputCmd(CFindOutputMgr *manager,
                                       const std::wstring &text,
                                       const std::wstring &icon)
    : CEmptyCmd(text, icon)
    , m_pManager(manager)
    , m_managerLife(manager ? manager->GetLifeToken() : std::weak_ptr<void>())
{}

CFindOutputMgr *CBaseFindOutputCmd::Manager() const
{
    // The raw pointer alone can't show that the manager was destroyed; the token expires with it
    // and is therefore asked first.
    return m_managerLife.expired() ? nullptr : m_pManager;
}

CFindOutputCopySelCmd::CFindOutputCopySelCmd(CFindOutputMgr *manager, const std::wstring &icon)
    : CBaseFindOutputCmd(manager, L"Copy Selection", icon)
{}

void CFindOutputCopySelCmd::Execute(int)
{
    if (CFindOutputMgr *manager = Manager())
        manager->CopySelection();
}

CFindOutputCopyCmd::CFindOutputCopyCmd(CFindOutputMgr *manager, const std::wstring &icon)
    : CBaseFindOutputCmd(manager, L"Copy", icon)
{}

void CFindOutputCopyCmd::Execute(int)
{
    if (CFindOutputMgr *manager = Manager())
        manager->Copy();
}

CFindOutputClearAllCmd::CFindOutputClearAllCmd(CFindOutputMgr *manager, const std::wstring &icon)
    : CBaseFindOutputCmd(manager, L"Clear All", icon)
{}

void CFindOutputClearAllCmd::Execute(int)
{
    if (CFindOutputMgr *manager = Manager())
        manager->ClearAll();
}
