/*
 * Shows an image referenced under the mouse as a thumbnail with its dimensions and file size.
 * CheckPosition tries an attribute value, then a style sheet's parentheses, then a Markdown link;
 * the check that matches turns the reference into a path and passes local ones to LoadImage. The
 * outcome is kept in m_pImage, m_nLoaded, m_tooLarge and m_imageText. The drawer reads that state
 * from the handler: GetSize works out the thumbnail and Draw paints it, or paints the handler's
 * text when no image is loaded.
 */
#include "Components/ToolTip/ImageToolTip.h"

#include "Interface/IApplication.h"
#include "Interface/IControlService.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Interface/IParserComponent.h"
#include "Interface/IPortfolio.h"
#include "Interface/IViewEdit.h"
#include "Lib/FileLink.h"
#include "Controls/Image.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

using TE::Base::CTextPoint;

namespace {

bool SameNoCase(const std::wstring &a, const wchar_t *b)
{
    return QString::fromStdWString(a).compare(QString::fromWCharArray(b), Qt::CaseInsensitive) == 0;
}

// The part between the first and the last quote, when the text holds that quote and the
// word "image" (a style attribute's background-image: url('...')).
std::wstring InnerQuoted(const std::wstring &text, wchar_t quote)
{
    // For background-image: url('a.png') the result is a.png. A text with a single quote character
    // in it gives what follows that quote. Without the quote or the word "image" the text comes
    // back unchanged, so a plain src value passes through.
    const size_t first = text.find(quote);
    if (first == std::wstring::npos || text.find(L"image") == std::wstring::npos)
        return text;
    const size_t last = text.rfind(quote);
    return last > first ? text.substr(first + 1, last - first - 1) : text.substr(first + 1);
}

std::wstring DropQuotes(std::wstring text, wchar_t quote)
{
    // The length test keeps the subtraction from wrapping around on a lone quote. For 'a.png', 7
    // characters long, the 5 in the middle remain.
    if (text.find(quote) != std::wstring::npos && text.size() >= 2)
        text = text.substr(1, text.size() - 2);
    return text;
}

std::wstring ProjectFolder(TE::SDK::IApplication *app)
{
    // Only with a project component that has a project open.
    try {
        auto projects = app->GetComponentAs<TE::Portfolio::IPMComponent>(L"IPMComponent");
        TE::Portfolio::IPortfolio *portfolio = projects ? projects->GetPortfolio() : nullptr;
        return portfolio ? portfolio->GetProjectFolder() : std::wstring();
    } catch (...) {
        // A missing project component or a failing call counts as no project; the caller then uses
        // the value as it was written.
        return std::wstring();
    }
}

} // namespace

boost::shared_ptr<CImageTTHandler> CImageTTHandler::Create(TE::SDK::IToolTipManager *manager,
                                                           TE::SDK::IApplication *app)
{
    auto handler = boost::shared_ptr<CImageTTHandler>(new CImageTTHandler(app));
    manager->AddHandler(handler, false);
    // The drawer keeps a plain pointer to the handler, while the manager takes over the drawer and
    // releases it.
    manager->SetDrawer(handler, new CImageTTDrawer(handler.get()));
    return handler;
}

CImageTTHandler::CImageTTHandler(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

CImageTTHandler::~CImageTTHandler()
{
    if (m_pImage)
        m_pImage->Release();
}

// Empty for a loaded image, since the drawer then paints picture and caption. Otherwise it is the
// message that Draw centres in the tooltip.
std::wstring CImageTTHandler::GetText()
{
    if (m_nLoaded)
        return std::wstring();
    // A default QSize is invalid, which is how m_tooLarge says that no image was refused for its
    // size.
    if (m_tooLarge.isValid())
        return QStringLiteral("The image is too large to show: %1x%2 pixels")
            .arg(m_tooLarge.width())
            .arg(m_tooLarge.height())
            .toStdWString();
    return std::wstring(L"Cannot show image");
}

TE::Base::CTextPoint CImageTTHandler::GetTextPosition()
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

bool CImageTTHandler::IsRemote(const std::wstring &path)
{
    const QString text = QString::fromStdWString(path).trimmed();
    if (text.startsWith(QLatin1String("//")) || text.startsWith(QLatin1String("\\\\")))
        return true;
    // A scheme ("http:", "mailto:", "file:" ...): letters before a colon, more than one,
    // so that a drive letter does not count.
    const int colon = text.indexOf(QLatin1Char(':'));
    if (colon > 1) {
        bool scheme = text.at(0).isLetter();
        for (int i = 1; i < colon && scheme; ++i) {
            const QChar c = text.at(i);
            scheme = c.isLetterOrNumber() || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('.');
        }
        if (scheme)
            return true;
    }
    return false;
}

// Drops the previous image before anything else, so a refused path leaves no old picture behind.
// After a failed Load m_pImage is still set, which is why the other code tests m_nLoaded together
// with the pointer.
bool CImageTTHandler::LoadImage(const std::wstring &path)
{
    if (m_pImage) {
        m_pImage->Release();
        m_pImage = nullptr;
    }
    m_nLoaded = 0;
    m_tooLarge = QSize();
    Controls::IControlService *controls = m_pApp ? m_pApp->GetControlService() : nullptr;
    if (!controls || IsRemote(path))
        return false;
    const QFileInfo info(QString::fromStdWString(path));
    if (!info.isFile())
        return false;   // no pipe, device or folder, and nothing to fetch
    m_pImage = controls->CreateImage();
    if (!m_pImage)
        return false;
    // The thumbnail is at most 200 x 100: twice that is enough on any screen.
    if (auto *image = dynamic_cast<Controls::CImage *>(m_pImage))
        image->SetDecodeBound(QSize(400, 200));
    m_nLoaded = m_pImage->Load(info.absoluteFilePath().toStdWString()) ? 1 : 0;
    if (!m_nLoaded) {
        if (auto *image = dynamic_cast<Controls::CImage *>(m_pImage))
            m_tooLarge = image->GetTooLargeSize();
    }
    return m_nLoaded != 0;
}

bool CImageTTHandler::CheckPosition(int x, int y)
{
    // Reset at the start, because the image of the last position stays in m_pImage until the next
    // LoadImage and must not pass for the result of this one.
    m_nLoaded = 0;
    m_tooLarge = QSize();
    try {
        TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
        if (!edit)
            return false;
        const QPoint text = edit->GetPositioning()->GetScroller()->WidgetToText(QPoint(x, y));
        const int lineHeight = edit->GetLineHeight();
        if (text.x() < 0 || text.y() < 0 || lineHeight <= 0)
            return false;
        TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        if (!buffer || text.y() / lineHeight >= buffer->GetLinesCount())
            return false;
        const CTextPoint position = edit->GetPosFromPoint(QPoint(x, y));
        TE::SDK::IStandartDocument *document = edit->GetDocument();
        const std::wstring documentPath = document ? document->GetTitle() : std::wstring();

        auto parser = m_pApp->GetComponentAs<TE::SyntaxParser::IParserComponent>(L"IParserComponent");
        TE::SyntaxParser::GRDocumentPtr parsed;
        if (parser && document)
            parsed = parser->GetDocManager()->FindDocument(document);
        TE::SyntaxParser::IStructureKeeper *keeper = parsed ? parsed->GetStructureKeeper() : nullptr;

        const int lineLength = buffer->GetLineLength(position.y);
        const std::wstring line
            = buffer->GetRangeText(CTextPoint(0, position.y), CTextPoint(lineLength, position.y), L"\n");

        // The three checks run from the most exact knowledge to the least: the parsed structure,
        // the language at the position, and last the document's file type.
        if (keeper && CheckAttributeValue(documentPath, position, keeper))
            return true;
        if (parsed) {
            const std::wstring language = parsed->GetAreaAt(position).GetLanguage();
            if ((language == L"CSS" || language == L"SCSS" || language == L"LESS")
                && CheckParenthesised(line, position.x, documentPath))
                return true;
        }
        TE::SDK::IDocManager *documents = m_pApp->GetDocManager();
        if (documents && document && documents->GetFileTypeName(document, 0) == L"Markdown")
            return CheckMarkdown(line, position.x, documentPath);
        return false;
    } catch (...) {
        return false;
    }
}

// Answers true for a src, background or style value even if nothing could be loaded; the tooltip
// then shows the message from GetText. The path comes from the first of these that gives one: the
// link resolved against the document, a file beside the document, a file in the project, the value
// itself.
bool CImageTTHandler::CheckAttributeValue(const std::wstring &document, const CTextPoint &position,
                                          TE::SyntaxParser::IStructureKeeper *keeper)
{
    const std::vector<TE::SyntaxParser::SPathElement> path = keeper->GetElementPath(position);
    // The last path element is the value and the one before it the attribute, so at least two are
    // needed.
    if (path.size() < 2 || path.back().m_nKind != TE::SyntaxParser::PathAttributeValue)
        return false;
    const std::wstring &attribute = path[path.size() - 2].m_sName;
    if (!SameNoCase(attribute, L"src") && !SameNoCase(attribute, L"background") && !SameNoCase(attribute, L"style"))
        return false;
    std::wstring value = path.back().m_sName;
    // The value as written may still carry its quotes.
    for (wchar_t quote : {L'\'', L'"'}) {
        if (value.size() >= 2 && value.front() == quote && value.back() == quote)
            value = value.substr(1, value.size() - 2);
    }
    value = InnerQuoted(value, L'\'');
    value = InnerQuoted(value, L'"');

    CFileLink link(value, CFileLink::DocLink, document);
    std::wstring imagePath = link.m_sPath;
    if (imagePath.empty() && !IsRemote(value) && !document.empty()) {
        const QFileInfo besideDocument(QFileInfo(QString::fromStdWString(document)).dir(), QString::fromStdWString(value));
        if (besideDocument.isFile())
            imagePath = besideDocument.canonicalFilePath().toStdWString();
    }
    if (imagePath.empty() && !IsRemote(value)) {
        const std::wstring folder = ProjectFolder(m_pApp);
        const QFileInfo inProject(QString::fromStdWString(folder + value));
        // Folder and value are joined without adding a separator: "/site" and "/img/a.png" give
        // "/site/img/a.png".
        imagePath = !folder.empty() && inProject.exists() ? inProject.canonicalFilePath().toStdWString() : value;
    }
    if (imagePath.empty())
        imagePath = value;
    m_imageText = imagePath;
    // Both the resolved path and the value as written are tested, so a remote address in either
    // one keeps LoadImage from being called.
    if (link.m_nIsURL || IsRemote(imagePath) || IsRemote(value))
        m_nLoaded = 0;
    else
        LoadImage(imagePath);
    if (m_pImage && m_nLoaded)
        m_imageText = m_pImage->GetPath();
    return true;
}

bool CImageTTHandler::CheckParenthesised(const std::wstring &line, int column, const std::wstring &document)
{
    // Takes the nearest opening parenthesis at or before the column and the first closing one
    // after it. In "background: url(a.png);" these are at 15 and 21, so column 18 gives the 5
    // characters of a.png. Column 22 lies behind the closing one and is refused.
    const size_t open = line.rfind(L'(', size_t(std::max(column, 0)));
    if (open == std::wstring::npos)
        return false;
    const size_t close = line.find(L')', open);
    if (close == std::wstring::npos || int(close) < column)
        return false;
    std::wstring text = line.substr(open + 1, close - open - 1);
    text = DropQuotes(text, L'\'');
    text = DropQuotes(text, L'"');
    if (IsRemote(text)) {
        m_imageText = text;
        m_nLoaded = 0;
        return true;
    }
    CFileLink link(text, CFileLink::DocLink, document);
    LoadImage(link.m_sPath);
    m_imageText = m_pImage && m_nLoaded ? m_pImage->GetPath() : link.m_sPath;
    return true;
}

// Unlike the other two checks, this one answers true just for an image that was loaded, so an
// ordinary link to a page brings up no message.
bool CImageTTHandler::CheckMarkdown(const std::wstring &line, int column, const std::wstring &document)
{
    auto delimiter = [](wchar_t c, bool opening) {
        return c == L'"' || c == L'\'' || c == (opening ? L'(' : L')');
    };
    if (column < 0 || column > int(line.size()))
        return false;
    // Walks left to the nearest opening delimiter and right to the nearest closing one. In
    // "![a](x.png)" a column inside the name gives start 5 and end 10, hence x.png. Quotes stop
    // the walk too, and the test below then refuses them because the opening character is not a
    // parenthesis.
    int start = column;
    while (start > 0 && !delimiter(line[size_t(start - 1)], true))
        --start;
    if (start == 0)
        return false;
    const wchar_t opening = line[size_t(start - 1)];
    int end = column;
    while (end < int(line.size()) && !delimiter(line[size_t(end)], false))
        ++end;
    if (start < 5 || start > int(line.size()) - 2 || opening != L'(' || end >= int(line.size()))
        return false;
    const std::wstring text = line.substr(size_t(start), size_t(end - start));
    if (IsRemote(text)) {
        m_nLoaded = 0;
        return false;
    }
    CFileLink link(text, CFileLink::DocLink, document);
    LoadImage(link.m_sPath);
    m_imageText = link.m_sPath;
    return m_nLoaded != 0;
}

// Also stores the thumbnail size that Draw uses, so it has to run before Draw for a new image.
// Images that fit into 200 x 100 keep their size; larger ones shrink in proportion, 800 x 200 to
// 200 x 50.
QSize CImageTTDrawer::GetSize(const QFont &font)
{
    Controls::IImage *image = m_pHandler->GetImage();
    if (!m_pHandler->IsLoaded() || !image)
        return QSize(0, 0);
    const QSize natural = image->GetSize();
    const QSize most(200, 100);
    m_thumbnail = natural.width() <= most.width() && natural.height() <= most.height()
                      ? natural
                      : natural.scaled(most, Qt::KeepAspectRatio);
    const QFontMetrics metrics(font);
    const int a = metrics.horizontalAdvance(QLatin1Char('A'));
    QSize size = m_thumbnail;
    // The minimum of 25 letter widths leaves room for the caption under a narrow image. With a
    // letter 8 wide and a font height of 16, a 200 x 50 thumbnail gives a tooltip of 216 x 114.
    size.setWidth(std::max(size.width(), 25 * a) + 2 * a);
    size.setHeight(size.height() + 4 * metrics.height());
    return size;
}

void CImageTTDrawer::Draw(QPainter *painter, const QRect &area)
{
    Controls::IImage *image = m_pHandler->GetImage();
    if (!m_pHandler->IsLoaded() || !image) {
        painter->drawText(area, Qt::AlignCenter, QString::fromStdWString(m_pHandler->GetText()));
        return;
    }
    const int h = QFontMetrics(painter->font()).height();
    // Centred across the area and one text line below its top; the caption gets the space that
    // remains underneath.
    const QRect thumbnail(area.left() + (area.width() - m_thumbnail.width()) / 2, area.top() + h,
                          m_thumbnail.width(), m_thumbnail.height());
    image->Draw(painter, thumbnail);
    const QSize natural = image->GetSize();
    QString info = QStringLiteral("%1x%2").arg(natural.width()).arg(natural.height());
    const QFileInfo file(QString::fromStdWString(m_pHandler->GetImageText()));
    // The image text may also be a reference that names no file, so the byte count is added just
    // when there is one.
    if (file.isFile())
        info += QStringLiteral(", %1 bytes").arg(file.size());
    painter->setBackgroundMode(Qt::TransparentMode);
    QRect below = area;
    // QRect::bottom is the last row inside the rectangle, so the caption starts one row further
    // down.
    below.setTop(thumbnail.bottom() + 1);
    painter->drawText(below, Qt::AlignHCenter | Qt::AlignVCenter, info);
}
