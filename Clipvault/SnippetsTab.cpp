/*
 * Edits a working copy of the snippet list, m_working, through a tree and a text editor.
 * CreatePage copies the keeper's list and FillTree makes a tree item for each snippet whose type
 * has a group; the item points straight at the list entry, so renames, text commits and removals
 * change m_working at once. Entries must stay at their address while items point to them, which
 * std::list gives when others are added or removed. Selecting an item loads its text, and
 * CommitText writes it back when the editor loses focus and again in Apply, the point where the
 * keeper receives the list.
 */
#include "Clipvault/SnippetsTab.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>

namespace TE {
namespace Clipvault {

namespace {

// These strings are both the group captions and the sType values: FillTree looks up a snippet's
// type among them, and a new snippet takes its type from its group's caption. A translated caption
// would break both.
const wchar_t *const kGroups[] = {L"PHP", L"Javascript", L"CSS", L"XML/HTML", L"SQL", L"All"};

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

QWidget *MainWindow()
{
    SDK::IApplication *app = SDK::GetApplication();
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

} // namespace

CSnippetTree::CSnippetTree(CSnippetsTab *tab, QWidget *parent)
    : QTreeWidget(parent)
    , m_pTab(tab)
{
    setObjectName(QStringLiteral("CSnippetTree"));
    setHeaderHidden(true);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
}

void CSnippetCodeEditHighlighter::highlightBlock(const QString &text)
{
    // The name after "@" may be empty, so in "f(@x, @)" both "@x" and the bare "@" are coloured.
    static const QRegularExpression marker(QStringLiteral("@\\w*"));
    QTextCharFormat format;
    format.setFontWeight(75);
    format.setForeground(QBrush(QColor::fromRgba(0xFF880000u), Qt::SolidPattern));
    QRegularExpressionMatchIterator matches = marker.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        setFormat(match.capturedStart(), match.capturedLength(), format);
    }
}

CSnippetCodeEdit::CSnippetCodeEdit(CSnippetsTab *tab, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_pTab(tab)
{
    setObjectName(QStringLiteral("CSnippetCodeEdit"));
    // The document is the highlighter's parent and deletes it.
    new CSnippetCodeEditHighlighter(document());
}

void CSnippetCodeEdit::focusOutEvent(QFocusEvent *event)
{
    // A click in the tree moves the focus before the tree handles the click, so the selected item
    // is still the one whose text the editor shows.
    if (m_pTab)
        m_pTab->CommitText();
    QPlainTextEdit::focusOutEvent(event);
}

CSnippetsTab::CSnippetsTab(CSMTemplatesKeeper *storage)
    : CCustomPreferenceTab(__FILE__)
    , m_pStorage(storage)
{
    setObjectName(QStringLiteral("CSnippetsTab"));
}

CSnippetsTab::~CSnippetsTab() = default;

std::wstring CSnippetsTab::GetName()
{
    return Polyglot::CPolyglot::LoadStr(std::wstring(L"Snippets/Templates"));
}

void CSnippetsTab::CreatePage(QWidget *parent, std::vector<QWidget *> &)
{
    m_pTree = new CSnippetTree(this, parent);
    connect(m_pTree, &QTreeWidget::currentItemChanged, this, &CSnippetsTab::OnSnippetChanged);
    connect(m_pTree, &QTreeWidget::itemChanged, this, &CSnippetsTab::OnEndSnippetNameEdit);
    m_pCodeEdit = new CSnippetCodeEdit(this, parent);
    auto *create = new QPushButton(Tr(L"Create"), parent);
    connect(create, &QPushButton::clicked, this, &CSnippetsTab::OnCreateNewTemplate);
    auto *remove = new QPushButton(Tr(L"Remove"), parent);
    connect(remove, &QPushButton::clicked, this, &CSnippetsTab::OnRemoveTemplate);

    // The list must be in place before FillTree, because the tree items keep pointers into it.
    m_working = m_pStorage ? m_pStorage->GetSnippets() : SnippetList();
    FillTree();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    auto *left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_pTree, 10);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(create);
    buttons->addWidget(remove);
    left->addLayout(buttons);
    row->addLayout(left);
    row->addWidget(m_pCodeEdit, 5);
    if (auto *box = qobject_cast<QBoxLayout *>(parent ? parent->layout() : nullptr))
        box->addLayout(row);
    else if (parent && !parent->layout())
        parent->setLayout(row);
}

// Rebuilds the whole tree from m_working, dropping the old items and their pointers. Without a
// page it does nothing, so RestoreDefaults can still change the list.
void CSnippetsTab::FillTree()
{
    if (!m_pTree)
        return;
    const QSignalBlocker blocker(m_pTree);
    m_pTree->clear();
    m_groups.clear();
    for (const wchar_t *group : kGroups) {
        auto *item = new CSnippetTreeItem(nullptr);
        item->setText(0, QString::fromWCharArray(group));
        m_pTree->addTopLevelItem(item);
        m_groups[group] = item;
    }
    for (SSnippet &snippet : m_working) {
        const auto group = m_groups.find(snippet.sType);
        // A snippet of another type gets no item but stays in m_working, so Apply hands it back
        // unchanged.
        if (group == m_groups.end())
            continue;
        auto *item = new CSnippetTreeItem(&snippet);
        item->setText(0, QString::fromStdWString(snippet.sName));
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        group->second->addChild(item);
    }
    for (auto &group : m_groups)
        group.second->sortChildren(0, Qt::AscendingOrder);
    QTreeWidgetItem *first = m_pTree->topLevelItem(0);
    first->setExpanded(true);
    m_pTree->setCurrentItem(first);
    first->setSelected(true);
    // The blocker keeps OnSnippetChanged from running for the new current item, so the old text
    // has to be cleared here.
    if (m_pCodeEdit)
        m_pCodeEdit->setPlainText(QString());
}

void CSnippetsTab::OnSnippetChanged(QTreeWidgetItem *current, QTreeWidgetItem *)
{
    if (!m_pCodeEdit)
        return;
    auto *item = dynamic_cast<CSnippetTreeItem *>(current);
    // A group heading has no snippet and shows an empty editor.
    m_pCodeEdit->setPlainText(item && item->m_pSnippet ? QString::fromStdWString(item->m_pSnippet->sText) : QString());
}

void CSnippetsTab::CommitText()
{
    if (!m_pTree || !m_pCodeEdit)
        return;
    const QList<QTreeWidgetItem *> selected = m_pTree->selectedItems();
    auto *item = selected.isEmpty() ? nullptr : dynamic_cast<CSnippetTreeItem *>(selected.first());
    if (!item || !item->m_pSnippet)
        return;
    QString text = m_pCodeEdit->toPlainText();
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const std::wstring value = text.toStdWString();
    // Merely leaving the editor must not clear bDefault, so an unchanged text is not written.
    if (value != item->m_pSnippet->sText) {
        item->m_pSnippet->sText = value;
        item->m_pSnippet->bDefault = 0;
    }
}

// Runs for any itemChanged signal, not just a finished edit, so the name is compared before
// bDefault is cleared.
void CSnippetsTab::OnEndSnippetNameEdit(QTreeWidgetItem *changed, int)
{
    auto *item = dynamic_cast<CSnippetTreeItem *>(changed);
    if (item && item->m_pSnippet) {
        const std::wstring name = item->text(0).toStdWString();
        if (name != item->m_pSnippet->sName) {
            item->m_pSnippet->sName = name;
            item->m_pSnippet->bDefault = 0;
        }
    }
    if (m_pTree && changed)
        m_pTree->setCurrentItem(changed);
}

void CSnippetsTab::OnCreateNewTemplate()
{
    if (!m_pTree)
        return;
    const QList<QTreeWidgetItem *> selected = m_pTree->selectedItems();
    if (selected.isEmpty())
        return;
    auto *group = dynamic_cast<CSnippetTreeItem *>(selected.first());
    // With a snippet selected, the new one goes into the same group.
    if (group && group->m_pSnippet)
        group = dynamic_cast<CSnippetTreeItem *>(group->parent());
    if (!group)
        return;
    // The entry is added first so that the item can point at it; push_back leaves the addresses
    // held by the other items valid.
    m_working.push_back(SSnippet{std::wstring(), std::wstring(), group->text(0).toStdWString(), 0});
    auto *item = new CSnippetTreeItem(&m_working.back());
    {
        const QSignalBlocker blocker(m_pTree);
        item->setFlags(item->flags() | Qt::ItemIsEditable);
        group->addChild(item);
        group->setExpanded(true);
    }
    // Outside the blocker on purpose of order: OnSnippetChanged must run here to empty the editor
    // for the new snippet.
    m_pTree->setCurrentItem(item);
    m_pTree->editItem(item, 0);
}

void CSnippetsTab::OnRemoveTemplate()
{
    if (!m_pTree)
        return;
    const QList<QTreeWidgetItem *> selected = m_pTree->selectedItems();
    if (selected.isEmpty())
        return;
    const int answer = Base::ShowMessage(MainWindow(), QMessageBox::Question, QStringLiteral("Remove template"),
                                         QStringLiteral("Do you want to remove this template?"),
                                         QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton);
    if (answer != QMessageBox::Yes)
        return;
    auto *item = dynamic_cast<CSnippetTreeItem *>(selected.first());
    if (!item || !item->parent() || !item->m_pSnippet)
        return;
    SSnippet *snippet = item->m_pSnippet;
    // Compares addresses, so a second snippet with the same name and type stays. From here until
    // the delete the item's pointer is dead and must not be read.
    m_working.remove_if([snippet](const SSnippet &s) { return &s == snippet; });
    delete item;
}

// Puts the default texts back into m_working: a snippet with the same name and type gets the
// default text in place, a default that is gone is added, and the user's other snippets stay. The
// keeper's list does not change until Apply.
void CSnippetsTab::RestoreDefaults()
{
    if (!m_pStorage)
        return;
    // Texts come in trimmed, as at start-up.
    for (SSnippet &restored : m_pStorage->LoadDefaults()) {
        const QString raw = QString::fromStdWString(restored.sText);
        // Takes off one line break at each end, and only when both are there: "\nabc\n" becomes
        // "abc" and "\n\n" becomes empty. The size test keeps a lone "\n", which both starts and
        // ends with the same character, as it is.
        if (raw.size() > 1 && raw.startsWith(QLatin1Char('\n')) && raw.endsWith(QLatin1Char('\n')))
            restored.sText = raw.mid(1, raw.size() - 2).toStdWString();
        auto found = std::find_if(m_working.begin(), m_working.end(), [&restored](const SSnippet &s) {
            return s.sName == restored.sName && s.sType == restored.sType;
        });
        if (found != m_working.end())
            found->sText = restored.sText;
        else
            m_working.push_back(restored);
    }
    // Added entries need items, and the editor may show a text that has just been replaced.
    FillTree();
}

void CSnippetsTab::Apply()
{
    // The editor may still have the focus, in which case its text has not reached m_working yet.
    CommitText();
    if (m_pStorage)
        m_pStorage->SetSnippets(m_working);
}

void CSnippetsTab::Release()
{
    // The page must have been created with new, and the caller must not touch it afterwards.
    delete this;
}

} // namespace Clipvault
} // namespace TE
