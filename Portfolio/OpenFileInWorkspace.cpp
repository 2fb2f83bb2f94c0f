/*
 * Lets the user pick a file of the open project from a pop-up and opens it. Execute gathers the
 * items from the project tree, runs the pop-up, copies its result and passes it to the document
 * manager. IsMatch tells whether a row fits the filter, by its name or through MatchPath by its
 * path, and the delegate paints long paths with the front cut off. An empty result is the sign
 * that there is nothing to open.
 */
#include "Portfolio/OpenFileInWorkspace.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QFileInfo>
#include <QMainWindow>
#include <QPainter>

namespace TE {
namespace Portfolio {

namespace {

QString Tr(const wchar_t *english)
{
    return QString::fromStdWString(Polyglot::CPolyglot::LoadStr(std::wstring(english)));
}

const wchar_t kSeparators[] = L"/\\";

} // namespace

bool MatchPath(const std::wstring &path, const std::wstring &filter)
{
    // A plain substring is enough, and an empty filter matches here too.
    if (path.find(filter) != std::wstring::npos)
        return true;
    size_t position = 0;
    size_t start = 0;
    while (start <= filter.size()) {
        size_t end = filter.find_first_of(kSeparators, start);
        if (end == std::wstring::npos)
            end = filter.size();
        // Doubled, leading or trailing separators give empty pieces, which are skipped.
        if (end > start) {
            if (position == std::wstring::npos)
                return false;
            const size_t found = path.find(filter.substr(start, end - start), position);
            if (found == std::wstring::npos)
                return false;
            // The next piece is searched from the separator after this match, so each piece needs
            // a later path level. For /home/app/src/main.cpp the filter ap/ma finds ap at 6, moves
            // on to the slash at 9 and finds ma at 14; ma/ap fails, as no separator follows
            // main.cpp.
            position = path.find_first_of(kSeparators, found);
        }
        start = end + 1;
    }
    return true;
}

QVariant CFileWorkSpaceSpeedListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QVariant();
    if (section == 0)
        return Tr(L"File name");
    if (section == 1)
        return Tr(L"File path");
    return QVariant();
}

bool CFileWorkSpaceSpeedListModel::IsMatch(const std::wstring &filter, size_t index) const
{
    const Item &row = m_search[index];
    if (filter.find_first_of(kSeparators) != std::wstring::npos)
        return MatchPath(row.path, filter);
    // Without a separator the filter must be a case-sensitive start of the file name: ma fits
    // main.cpp, ain does not.
    return row.name.compare(0, filter.size(), filter) == 0;
}

QString CFilePathItemDelegate::ShortenPath(const QString &path, int textWidth, int cellWidth)
{
    if (textWidth <= cellWidth || cellWidth == 0)
        return path;
    // Estimates from the average character width: 100 characters 500 wide in a cell of 250 give
    // 100 / 2 - 3 = 47 kept from the end, the 3 making room for the dots.
    const int keep = int(double(path.size()) / (double(textWidth) / double(cellWidth)) - 3);
    const QString tail = keep > 0 ? path.right(keep) : QStringLiteral("...");
    return QStringLiteral("...") + tail;
}

void CFilePathItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    if (!PaintCommon(painter, option, index)) {
        if (const Item *row = RowOf(index)) {
            const QString path = QString::fromStdWString(row->path);
            const int flags = Qt::AlignLeft | Qt::AlignVCenter;
            const int textWidth = painter->boundingRect(option.rect, flags, path).width();
            if (textWidth > option.rect.width() && option.rect.width() != 0)
                painter->drawText(option.rect, flags, ShortenPath(path, textWidth, option.rect.width()));
            else
                painter->drawText(QRectF(option.rect), path, QTextOption());
        }
    }
    painter->restore();
}

COpenFileInWorkSpaceCtrl::COpenFileInWorkSpaceCtrl(QWidget *parent, SDK::IApplication *app)
    : CWorkSpaceCommandCtrl(TE::Base::OnlineHelpSite() + QStringLiteral("#project_open_workspace.html"), parent, app)
    , m_fileIcon(m_iconProvider.icon(QFileIconProvider::File))
    , m_folderIcon(m_iconProvider.icon(QFileIconProvider::Folder))
{}

void COpenFileInWorkSpaceCtrl::InitTitle()
{
    setWindowTitle(Tr(L"Open File In Workspace"));
}

QIcon COpenFileInWorkSpaceCtrl::GetItemIcon(Item item)
{
    const QString path = QString::fromStdWString(item.path);
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return QFileInfo(path).isDir() ? m_folderIcon : m_fileIcon;
    const std::wstring key = path.mid(dot + 1).toStdWString();
    // Icons are cached by extension, so the first .cpp file asked for sets the icon for later ones
    // and saves further calls to the provider.
    const auto cached = m_iconCache.find(key);
    if (cached != m_iconCache.end())
        return cached->second;
    const QIcon icon = m_iconProvider.icon(QFileInfo(path));
    m_iconCache.emplace(key, icon);
    return icon;
}

CWorkSpaceSpeedList *COpenFileInWorkSpaceCtrl::CreateSpeedList()
{
    auto *model = new CFileWorkSpaceSpeedListModel;
    auto *delegate = new CFilePathItemDelegate(model);
    return new CFileWorkSpaceSpeedList(model, delegate);
}

void COpenFileInWorkSpaceCtrl::accept()
{
    m_result.clear();
    if (const Item *row = GetSelectedItem()) {
        // A row whose file is gone from disk gives an empty result, and Execute then opens
        // nothing.
        if (QFileInfo::exists(QString::fromStdWString(row->path)))
            m_result = row->path;
    }
    CWorkSpaceCommandCtrl::accept();
}

SDK::HotKeys COpenFileInWorkspace::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_O, SDK::SHotKey::Shift | SDK::SHotKey::Alt}};
}

void COpenFileInWorkspace::Update(SDK::ICommandUI *ui)
{
    if (!ui)
        return;
    auto component = boost::dynamic_pointer_cast<IPMComponent>(m_pApp->GetComponent(L"IPMComponent"));
    IPortfolio *model = component ? component->GetPortfolio() : nullptr;
    // The conditional covers the whole expression: 1 needs both a model and an open project.
    ui->Enable(model && model->IsProjectOpen() ? 1 : 0);
}

void COpenFileInWorkspace::Execute(int)
{
    auto component = boost::dynamic_pointer_cast<IPMComponent>(m_pApp->GetComponent(L"IPMComponent"));
    IPortfolio *model = component ? component->GetPortfolio() : nullptr;
    // The command is off without a project; a hotkey pressed before the refresh too.
    if (!model || !model->IsProjectOpen())
        return;
    CWorkSpaceItemsSource source(model->GetProjectTree());
    auto *popup = new COpenFileInWorkSpaceCtrl(MainWindowOf(m_pApp), m_pApp);
    popup->Run(source);
    // Copied before deleteLater, so the text does not depend on the pop-up's lifetime.
    const std::wstring result = popup->GetResult();
    popup->deleteLater();
    if (result.empty())
        return;
    if (SDK::IDocManager *documents = m_pApp->GetDocManager())
        documents->OpenFile(result, nullptr);
}

} // namespace Portfolio
} // namespace TE
