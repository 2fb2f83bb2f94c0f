/*
 * Manages the top-level menus of a menu bar in two ordered sets, a full and a lite one, of which
 * the bar shows one. GetMenuItem turns a path of titles into an item around the matching QMenu; an
 * empty path gives the bar itself, where InsertSubMenu adds top-level menus. Lite mode decides
 * which sets lookups and inserts use, while ShowMenuSet separately picks the set on display.
 * Inserting a top-level menu does not touch the bar: it appears when Rebuild or ShowMenuSet
 * refills it.
 */
#include "App/Menu/Menu.h"

#include "App/Menu/MenuItem.h"
#include "Interface/SDKExceptions.h"
#include "Polyglot/Polyglot.h"

#include <QMenu>

#include <algorithm>

using TE::Base::CNotImplementedYetError;
using TE::Base::IBase;
using TE::SDK::CMenuException;
using TE::SDK::ICommand;
using TE::SDK::MenuItemPtr;
using TE::SDK::MenuPath;

namespace {
const char kSource[] = "App/Menu/Menu";
const wchar_t kInvalidPath[] = L"Invalid Menu Path!!!";
} // namespace

// One top-level menu of a set. Its menu has no Qt parent and ends with the entry.
struct CTEMenu::STopMenu
{
    STopMenu(const std::wstring &englishTitle, int pos)
        : menu(new QMenu(CMenuItem::Localized(englishTitle)))
        , title(englishTitle)
        , position(pos)
    {}
    ~STopMenu() { m_nValid = IBase::Dead; }
    Q_DISABLE_COPY(STopMenu)

    int m_nValid = IBase::Alive;
    std::unique_ptr<QMenu> menu;
    // The unlocalized title, which lookups compare; the QMenu carries the localized one.
    std::wstring title;
    // Equals the entry's index in its set once AddTopMenu has renumbered it.
    int position;
};

CTEMenu::CTEMenu(CCommandsStorage *storage, QMenuBar *menuBar)
    : m_pStorage(storage)
    , m_pMenuBar(menuBar)
{}

CTEMenu::~CTEMenu() = default;

// The storage is checked here at each use, not in the constructor.
CCommandsStorage *CTEMenu::Storage() const
{
    TE::Base::CheckValid(m_pStorage.data(), __LINE__, kSource);
    return m_pStorage;
}

// ---------------------------------------------------------------------------------------
// IMenu

MenuItemPtr CTEMenu::GetMenuItem(const MenuPath &path)
{
    if (path.empty()) {
        if (m_rootReference)
            return m_rootReference;
        // The owner keeps the bar alive; the node must not end it.
        return MenuItemPtr(static_cast<IMenuItem *>(this), [](IMenuItem *) {});
    }
    // Null means the first title is unknown; a failure deeper in the path throws from ResolveIn.
    // Callers see a CMenuException either way.
    QMenu *full = Resolve(m_fullSet, path);
    if (!full)
        throw CMenuException(kInvalidPath, __LINE__, kSource);
    if (!m_bLiteMode)
        return MenuItemPtr(new CMenuItem(full, Storage()));
    // In lite mode the path must exist in both sets, because the item returned works on the lite
    // and the full menu together.
    QMenu *lite = Resolve(m_liteSet, path);
    if (!lite)
        throw CMenuException(kInvalidPath, __LINE__, kSource);
    return MenuItemPtr(new CMFMenuItem(lite, Storage(), full));
}

void CTEMenu::Rebuild()
{
    FillBar();
}

QMenu *CTEMenu::Resolve(const MenuSet &set, const MenuPath &vPath)
{
    // An empty path stands for the bar and is handled by GetMenuItem; front() below needs at least
    // one element.
    if (vPath.empty())
        throw TE::Base::CCriticalError("!vPath.empty()", __LINE__, kSource);
    for (const auto &entry : set) {
        if (entry->title == vPath.front())
            return ResolveIn(*entry, vPath);
    }
    return nullptr;
}

// Starts at index 1, as Resolve has matched the first title. For File, Export, Image it begins in
// the File menu, finds the action Export, enters its menu and does the same for Image. Each step
// must lead to a sub-menu, so a path ending at a plain command throws.
QMenu *CTEMenu::ResolveIn(const STopMenu &entry, const MenuPath &vPath)
{
    QMenu *current = entry.menu.get();
    for (size_t i = 1; i < vPath.size(); ++i) {
        // Below the top level no unlocalized title is kept, so the path element is localized and
        // compared with the action's text.
        const QString text = CMenuItem::Localized(vPath[i]);
        QAction *found = nullptr;
        const QList<QAction *> actions = current->actions();
        for (QAction *action : actions) {
            if (action->text() == text) {
                found = action;
                break;
            }
        }
        if (!found || !found->menu())
            throw CMenuException(kInvalidPath, __LINE__, kSource);
        current = found->menu();
    }
    return current;
}

// The pointer stays good when more entries are inserted, since the set holds entries through
// owning pointers.
CTEMenu::STopMenu *CTEMenu::FindByTitle(const MenuSet &set, const std::wstring &title)
{
    for (const auto &entry : set) {
        if (entry->title == title)
            return entry.get();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// IMenuItem of the bar

void CTEMenu::Release() {}

void CTEMenu::InsertAction(QAction *, int)
{
    throw CNotImplementedYetError(__LINE__, kSource);
}

QAction *CTEMenu::InsertCommand(ICommand *&, int, int, QAction::MenuRole)
{
    throw CNotImplementedYetError(__LINE__, kSource);
}

// Returns the existing menu if the title is already there, otherwise adds it. The CMenuException
// caught here is the normal sign that the title is missing. In lite mode the title ends up in both
// sets, so each lite title has a full counterpart.
MenuItemPtr CTEMenu::InsertSubMenu(ICommand *title, int position)
{
    TE::Base::CheckValid(title, __LINE__, kSource);
    const std::wstring english = title->GetText();
    try {
        MenuItemPtr existing = GetMenuItem(MenuPath{english});
        CMenuItem::ReleaseTitle(title);
        return existing;
    } catch (const CMenuException &) {
    }
    // Fetched before a menu is added, so that a dead storage throws while the sets are still
    // unchanged.
    CCommandsStorage *storage = Storage();
    QMenu *lite = nullptr;
    QMenu *full = nullptr;
    if (m_bLiteMode) {
        lite = AddTopMenu(m_liteSet, english, position);
        // A title the full set has already gets its lite copy only, so that the full
        // set never shows it twice.
        if (STopMenu *existing = FindByTitle(m_fullSet, english))
            full = existing->menu.get();
    }
    if (!full)
        full = AddTopMenu(m_fullSet, english, position);
    CMenuItem::ReleaseTitle(title);
    if (lite)
        return MenuItemPtr(new CMFMenuItem(lite, storage, full));
    return MenuItemPtr(new CMenuItem(full, storage));
}

// Inserts before the first entry whose position is not smaller, or at the end if there is none.
// With entries 0, 1, 2, position 1 lands between the first two, and position 5 is appended and
// becomes 3.
QMenu *CTEMenu::AddTopMenu(MenuSet &set, const std::wstring &title, int position)
{
    auto entry = std::make_unique<STopMenu>(title, position);
    // Taken now because entry is empty after the move below.
    QMenu *menu = entry->menu.get();
    auto where = set.end();
    if (!set.empty() && position <= set.back()->position) {
        where = std::find_if(set.begin(), set.end(), [position](const auto &other) {
            return other->position >= position;
        });
    }
    set.insert(where, std::move(entry));
    // Renumbering keeps positions dense and ascending, which the comparison with the last entry
    // above relies on.
    for (size_t i = 0; i < set.size(); ++i)
        set[i]->position = int(i);
    return menu;
}

void CTEMenu::InsertSeparator(int)
{
    throw CNotImplementedYetError(__LINE__, kSource);
}

void CTEMenu::RemoveItem(const std::wstring &)
{
    throw CNotImplementedYetError(__LINE__, kSource);
}

void CTEMenu::RemoveAll()
{
    throw CNotImplementedYetError(__LINE__, kSource);
}

// Counts the set on display, which need not be the one that lite mode inserts into.
int CTEMenu::GetCount()
{
    return int(m_pShownSet->size());
}

// ---------------------------------------------------------------------------------------

void CTEMenu::SetLiteMode(bool lite)
{
    m_bLiteMode = lite;
}

void CTEMenu::ShowMenuSet(bool lite, bool force)
{
    MenuSet *chosen = lite ? &m_liteSet : &m_fullSet;
    // Without force, choosing the set already on display does nothing, even if menus were added to
    // it since.
    if (chosen == m_pShownSet && !force)
        return;
    m_pShownSet = chosen;
    FillBar();
}

// From now on an empty path hands out this pointer instead of a non-owning one.
void CTEMenu::SetRootReference(const MenuItemPtr &root)
{
    m_rootReference = root;
}

void CTEMenu::FillBar()
{
    if (!m_pMenuBar)
        return;
    // Clearing only detaches the menus; the sets own them, so they can be added again.
    m_pMenuBar->clear();
    for (const auto &entry : *m_pShownSet)
        m_pMenuBar->addMenu(entry->menu.get());
}
