/*
 * Shows the preference pages in a dialog, with a section tree beside one page at a time.
 * FillSections has to run first, since it takes the manager and builds the tree; a selection then
 * travels through OnSelChanged and sigPageSelected to OnPageSelected, which settles unsaved edits
 * and swaps the page. m_bPageOpen and m_pCurrentTab together tell whether the current tab has
 * widgets. Closing the dialog leaves the page built, and the next exec rebuilds it.
 */
#include "Components/TEPreferences/PreferencesDlg.h"

#include "App/MainFrame/DocBarHelp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Interface/IApplication.h"
#include "Interface/IControlService.h"
#include "Interface/IMainFrame.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace TE {
namespace SDK {

namespace {

const wchar_t kSizeName[] = L"PrefDlg";
const wchar_t kFirstPage[] = L"IDE/General";

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(english));
}

// The cast is unchecked, so the tree may hold items of this class only; a plain QTreeWidgetItem
// would be read as something it is not. Null stays null.
CPrefSectionsTreewidgetItem *PageItem(QTreeWidgetItem *item)
{
    return static_cast<CPrefSectionsTreewidgetItem *>(item);
}

} // namespace

CPrefSectionsTreewidgetItem::CPrefSectionsTreewidgetItem(const QString &text, IPreferenceTab *tab)
    : QTreeWidgetItem(QStringList{text})
    , m_pTab(tab)
{}

// ---------------------------------------------------------------------------------------

CPrefSectionsTreeWidget::CPrefSectionsTreeWidget(QWidget *parent)
    : QTreeWidget(parent)
{
    header()->hide();
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CPrefSectionsTreeWidget::OnSelChanged);
}

CPrefSectionsTreewidgetItem *CPrefSectionsTreeWidget::FindTopLevel(const QString &text) const
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        if (topLevelItem(i)->text(0) == text)
            return PageItem(topLevelItem(i));
    }
    return nullptr;
}

void CPrefSectionsTreeWidget::OnSelChanged()
{
    const QList<QTreeWidgetItem *> selected = selectedItems();
    if (selected.isEmpty())
        return;
    CPrefSectionsTreewidgetItem *item = PageItem(selected.first());
    if (item->GetTab()) {
        // A page chosen by path shows where it stands in the tree.
        if (item->parent())
            item->parent()->setExpanded(true);
        if (item->childCount() > 0)
            item->setExpanded(true);
        emit sigPageSelected(item);
        return;
    }
    // A section without a page of its own passes the selection to its first child. That raises the
    // selection signal again, and the nested call finds the child's tab and emits sigPageSelected,
    // so listeners are told only of items with a page.
    item->setExpanded(true);
    if (item->childCount() > 0)
        setCurrentItem(item->child(0));
}

// A header without a page is skipped, because selecting it would lead straight back to its first
// child. If what stands above it is a closed section, also without a page, that section is opened
// and its last child taken. On the first page of the tree nothing happens.
void CPrefSectionsTreeWidget::MoveUp()
{
    QTreeWidgetItem *above = itemAbove(currentItem());
    if (above && !PageItem(above)->GetTab())
        above = itemAbove(above);
    if (!above)
        return;
    if (PageItem(above)->GetTab()) {
        setCurrentItem(above);
    } else if (above->childCount() > 0 && !above->isExpanded()) {
        above->setExpanded(true);
        setCurrentItem(above->child(above->childCount() - 1));
    }
}

void CPrefSectionsTreeWidget::MoveDown()
{
    QTreeWidgetItem *below = itemBelow(currentItem());
    if (!below)
        return;
    if (PageItem(below)->GetTab()) {
        setCurrentItem(below);
    } else if (below->childCount() > 0) {
        below->setExpanded(true);
        setCurrentItem(below->child(0));
    }
}

void CPrefSectionsTreeWidget::keyPressEvent(QKeyEvent *event)
{
    // PageUp and PageDown move one page, like the arrows. None of these keys reaches QTreeWidget,
    // whose own Up from a section's first page would select the header and bounce back.
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_PageUp:
        if (currentItem())
            MoveUp();
        return;
    case Qt::Key_Down:
    case Qt::Key_PageDown:
        if (currentItem())
            MoveDown();
        return;
    default:
        QTreeWidget::keyPressEvent(event);
    }
}

// ---------------------------------------------------------------------------------------

CPreferencesArea::CPreferencesArea(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    setFocusPolicy(Qt::TabFocus);
}

void CPreferencesArea::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // The area itself has nothing to edit, so focus that arrives here goes on to the next widget
    // in the chain.
    focusNextChild();
}

// ---------------------------------------------------------------------------------------

CTEPreferencesDlg::CTEPreferencesDlg(QWidget *mainWindow, IApplication *app)
    : CDialogWithOnlineHelp(mainWindow,
                            DocBarHelp::SiteAddress() + QStringLiteral("#settings.html"))
    , m_pApp(app)
{
    m_pButtons = new QDialogButtonBox(this);
    m_pButtons->addButton(Tr(L"&OK"), QDialogButtonBox::AcceptRole);
    m_pButtons->addButton(Tr(L"&Cancel"), QDialogButtonBox::RejectRole);
    QPushButton *apply = m_pButtons->addButton(Tr(L"&Apply"), QDialogButtonBox::ApplyRole);
    m_pButtons->addButton(Tr(L"&Default"), QDialogButtonBox::ResetRole);
    connect(m_pButtons, &QDialogButtonBox::accepted, this, &CTEPreferencesDlg::accept);
    connect(m_pButtons, &QDialogButtonBox::rejected, this, &CTEPreferencesDlg::reject);
    connect(m_pButtons, &QDialogButtonBox::clicked, this, &CTEPreferencesDlg::clicked);

    m_pTree = new CPrefSectionsTreeWidget(this);
    connect(m_pTree,
            &CPrefSectionsTreeWidget::sigPageSelected,
            this,
            &CTEPreferencesDlg::OnPageSelected);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_pTree, 2);
    m_pColumn = new QVBoxLayout;
    m_pColumn->setContentsMargins(0, 0, 0, 0);
    // Made without a parent; it gets the dialog as its parent when the column joins the dialog's
    // layout below. ClosePage and ShowTab replace it at each change of page.
    m_pArea = new CPreferencesArea;
    m_pColumn->addWidget(m_pArea);
    m_pColumn->addWidget(m_pButtons);
    layout->addLayout(m_pColumn, 5);
    setWindowTitle(Tr(L"Preferences"));

    const float scale = Scale();
    ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    const QSize stored = registry ? registry->LoadDialogSize(kSizeName) : QSize();
    // m_size is held without the scale and the registry's size with it: a stored width of 1200 at
    // scale 1.5 becomes 800 here, and PrepareToShow makes it 1200 again.
    m_size = QSize(int(float(stored.width()) / scale), int(float(stored.height()) / scale));
    // Without a registry the size is invalid, which also ends up below 20. A screen of 1920 by
    // 1080 then gives 768 by 540, and the width is raised to 800.
    if (m_size.width() < 20 || m_size.height() < 20) {
        const QSize screen = m_pApp ? m_pApp->GetScreenSize() : QSize(1920, 1080);
        m_size = QSize(screen.width() * 40 / 100, screen.height() * 50 / 100);
        if (m_size.width() < 800)
            m_size.setWidth(800);
    }

    m_pTree->setFocusPolicy(Qt::StrongFocus);
    apply->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(m_pArea, m_pButtons);
    setTabOrder(apply, m_pTree);
    setTabOrder(m_pTree, m_pArea);
    setModal(true);
}

CTEPreferencesDlg::~CTEPreferencesDlg()
{
    // Writes the size noted by the last accept or reject, or the starting size if there was none.
    // The application object must still be alive here.
    if (ITERegistryManager *registry = m_pApp ? m_pApp->GetRegistryManager() : nullptr) {
        const float scale = Scale();
        registry->SaveDialogSize(
            kSizeName,
            QSize(int(float(m_size.width()) * scale), int(float(m_size.height()) * scale)));
    }
}

float CTEPreferencesDlg::Scale() const
{
    const float scale = m_pApp ? m_pApp->GetScaleFactor() : 1.0f;
    // The size code divides by this, so zero or a negative factor becomes 1.
    return scale > 0.0f ? scale : 1.0f;
}

// Null before FillSections and for a manager of another class; callers then skip the check for
// changes and the reset of edit values.
CASManager *CTEPreferencesDlg::Manager() const
{
    return dynamic_cast<CASManager *>(m_pManager);
}

void CTEPreferencesDlg::FillSections(IASManager *manager)
{
    // Only the first call with a manager counts, so pages added to the manager later do not show
    // up in the tree.
    if (m_bFilled || !manager)
        return;
    m_bFilled = true;
    m_pManager = manager;
    m_bPageOpen = false;

    const std::vector<IPreferenceTab *> tabs = manager->GetTabs();
    for (IPreferenceTab *tab : tabs) {
        // split gives at least one part even for an empty name, so first() and last() are valid.
        // "Editor/Colors" gives the section "Editor" and the page "Colors".
        const QStringList parts = QString::fromStdWString(tab->GetName()).split(QLatin1Char('/'));
        CPrefSectionsTreewidgetItem *section = nullptr;
        for (int i = 0; i < m_pTree->topLevelItemCount() && !section; ++i) {
            if (m_pTree->topLevelItem(i)->text(0) == parts.first())
                section = PageItem(m_pTree->topLevelItem(i));
        }
        if (parts.size() == 1) {
            // A page named as a section is that section's own page ("Editor" above
            // "Editor/Colors"), whichever came first.
            if (section && !section->GetTab())
                section->SetTab(tab);
            else
                m_pTree->addTopLevelItem(new CPrefSectionsTreewidgetItem(parts.last(), tab));
            continue;
        }
        auto *item = new CPrefSectionsTreewidgetItem(parts.last(), tab);
        if (!section) {
            section = new CPrefSectionsTreewidgetItem(parts.first());
            m_pTree->addTopLevelItem(section);
        }
        section->addChild(item);
    }
    for (IPreferenceTab *tab : tabs)
        tab->OnDialogOpened();

    // The pages' font: the application's family at 9 points.
    m_font = QFont(QApplication::font().family(), 9);
    if (Controls::IControlService *service = m_pApp ? m_pApp->GetControlService() : nullptr)
        service->SetPFControlsFont(m_font);
}

// Works through the tree: setCurrentItem starts the chain that shows the page. The path is
// compared with the translated item texts, and one that is not found leaves the selection as it
// is.
void CTEPreferencesDlg::SelectPage(const std::wstring &path)
{
    m_sPath = path;
    if (path.empty())
        return;
    const QStringList parts = QString::fromStdWString(path).split(QLatin1Char('/'));
    CPrefSectionsTreewidgetItem *section = m_pTree->FindTopLevel(parts[0]);
    if (!section)
        return;
    if (parts.size() < 2) {
        if (section->GetTab())
            m_pTree->setCurrentItem(section);
        return;
    }
    for (int i = 0; i < section->childCount(); ++i) {
        if (section->child(i)->text(0) == parts[1]) {
            m_pTree->setCurrentItem(section->child(i));
            return;
        }
    }
}

void CTEPreferencesDlg::OnPageSelected(CPrefSectionsTreewidgetItem *item)
{
    IPreferenceTab *tab = item ? item->GetTab() : nullptr;
    if (!tab || tab == m_pCurrentTab)
        return;
    // Has to come before the test for changes, because the latest input may so far be only in the
    // controls.
    if (m_bPageOpen && m_pCurrentTab)
        m_pCurrentTab->StoreControls();
    CASManager *manager = Manager();
    if (manager && manager->IsAnyModified()) {
        IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
        const int answer = TE::Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                                                 QMessageBox::Warning,
                                                 QStringLiteral("Warning"),
                                                 QStringLiteral("Some preferences was changed.\n"
                                                                "Do you want to apply changes?"),
                                                 QMessageBox::Yes | QMessageBox::No,
                                                 QMessageBox::Yes);
        if (answer == QMessageBox::Yes) {
            manager->SaveAll();
            if (m_bPageOpen && m_pCurrentTab)
                m_pCurrentTab->Apply();
        } else {
            // The refused edits go now, or they would still count as changes at the next change of
            // page.
            manager->ResetEditValues();
        }
    }
    ClosePage();
    ShowTab(tab);
}

void CTEPreferencesDlg::ClosePage()
{
    // Emptied first, because deleting the area also deletes the widgets in it and would leave
    // these pointers dangling.
    m_aControls.clear();
    if (m_pArea) {
        m_pColumn->removeWidget(m_pArea);
        delete m_pArea;
        m_pArea = nullptr;
    }
    if (m_bPageOpen && m_pCurrentTab)
        m_pCurrentTab->DestroyPage();
    m_bPageOpen = false;
}

// ClosePage has to run before this, since m_pArea is overwritten without a look at the old widget.
void CTEPreferencesDlg::ShowTab(IPreferenceTab *tab)
{
    m_pArea = new CPreferencesArea;
    m_pColumn->insertWidget(0, m_pArea);
    m_pArea->resize(width() - 170, height() - 50);
    tab->CreatePage(m_pArea, m_aControls);
    m_bPageOpen = true;
    m_pCurrentTab = tab;
    // The new area has no set place in the tab chain yet, so it is put between the tree and the
    // buttons again.
    setTabOrder(m_pTree, m_pArea);
    setTabOrder(m_pArea, m_pButtons);
}

void CTEPreferencesDlg::PrepareToShow()
{
    if (m_pTree->selectedItems().isEmpty()) {
        // Page names are translated, so the English path has to be translated before the
        // comparison. If no page matches, the dialog opens with nothing selected.
        const QString first = Tr(kFirstPage);
        for (int i = 0; i < m_pTree->topLevelItemCount(); ++i) {
            QTreeWidgetItem *section = m_pTree->topLevelItem(i);
            for (int j = 0; j < section->childCount(); ++j) {
                IPreferenceTab *tab = PageItem(section->child(j))->GetTab();
                if (tab && QString::fromStdWString(tab->GetName()) == first) {
                    m_pTree->setCurrentItem(section->child(j));
                    i = m_pTree->topLevelItemCount();
                    break;
                }
            }
        }
    } else if (m_bPageOpen && m_pCurrentTab) {
        // The manager has just reset the edit values: the page shows them afresh.
        IPreferenceTab *tab = m_pCurrentTab;
        ClosePage();
        ShowTab(tab);
    }
    m_pTree->setFocus();
    const float scale = Scale();
    resize(int(float(m_size.width()) * scale), int(float(m_size.height()) * scale));
}

int CTEPreferencesDlg::exec()
{
    PrepareToShow();
    return CDialogWithOnlineHelp::exec();
}

void CTEPreferencesDlg::accept()
{
    if (m_bPageOpen && m_pCurrentTab) {
        m_pCurrentTab->StoreControls();
        m_pCurrentTab->Apply();
    }
    if (m_pManager)
        m_pManager->SaveAll();
    RememberSize();
    CDialogWithOnlineHelp::accept();
}

// Esc and the window's close button also end here through QDialog, so they drop edits the same way
// as Cancel.
void CTEPreferencesDlg::reject()
{
    if (m_pCurrentTab)
        m_pCurrentTab->Cancel();
    // What was edited and not committed is dropped, so that shut-down, which writes the
    // edit values, does not store it.
    if (CASManager *manager = Manager())
        manager->ResetEditValues();
    RememberSize();
    CDialogWithOnlineHelp::reject();
}

void CTEPreferencesDlg::clicked(QAbstractButton *button)
{
    // OK and Cancel raise this signal too; they fall to the default branch, since accept and
    // reject already deal with them.
    switch (m_pButtons->buttonRole(button)) {
    case QDialogButtonBox::ApplyRole:
        if (m_bPageOpen && m_pCurrentTab)
            m_pCurrentTab->StoreControls();
        if (m_pManager)
            m_pManager->SaveAll();
        if (m_bPageOpen && m_pCurrentTab)
            m_pCurrentTab->Apply();
        break;
    case QDialogButtonBox::ResetRole:
        if (m_pCurrentTab)
            m_pCurrentTab->RestoreDefaults();
        break;
    default:
        break;
    }
}

// Turns the window size back into unscaled units, as PrepareToShow and the destructor multiply by
// the scale again. Without the division the dialog would grow at each opening on a scale above 1.
void CTEPreferencesDlg::RememberSize()
{
    const float scale = Scale();
    m_size = QSize(int(float(width()) / scale), int(float(height()) / scale));
}

} // namespace SDK
} // namespace TE
