/*
 * Builds the tooltip with the style rules for the word under the mouse, and the dialog that lets
 * the user pick one rule from a list. CheckPosition does the whole lookup: it cuts the word out of
 * the line, has the web preview's class finder search for it, copies the matching rules out of the
 * style sheets and leaves the result in m_text and m_hotRect. The getters just hand these out, so
 * they count after CheckPosition has returned true. The dialog is filled through AddItem, shown by
 * Run and then asked through GetSelected.
 */
#include "Components/ToolTip/CSSToolTip.h"

#include "Components/ToolTip/ValueToolTips.h"
#include "Interface/IApplication.h"
#include "Interface/IClassFinder.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IViewEdit.h"
#include "Interface/IWebBrowserComponent.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QDialogButtonBox>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using TE::Base::CTextPoint;

namespace {

// A value beyond 0xFFFF is replaced by U+FFFD, which is neither a letter nor a digit, so it ends
// the word instead of being cut down to 16 bits and taken for another character.
bool WordChar(wchar_t c)
{
    const QChar ch(static_cast<ushort>(c < 0x10000 ? c : 0xFFFD));
    return ch.isLetterOrNumber() || c == L'_' || c == L'-';
}

// The tooltip is shown as HTML, so a selector such as "ul > li" has to be escaped. This must
// happen before Shorten inserts its line break tags, which would otherwise be escaped too.
std::wstring EscapeHtml(const std::wstring &text)
{
    return QString::fromStdWString(text).toHtmlEscaped().toStdWString();
}

// The search goes on behind the inserted text, so a replacement that contains the searched text is
// not replaced again. The searched text must not be empty, or the loop would not end.
void ReplaceAll(std::wstring &text, const std::wstring &what, const std::wstring &with)
{
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

boost::shared_ptr<CCSSTTHandler> CCSSTTHandler::Create(TE::SDK::IToolTipManager *manager,
                                                       TE::SDK::IApplication *app)
{
    auto handler = boost::shared_ptr<CCSSTTHandler>(new CCSSTTHandler(manager, app));
    // The false keeps this handler out of the list that is asked while automatic tooltips are off.
    manager->AddHandler(handler, false);
    return handler;
}

CCSSTTHandler::CCSSTTHandler(TE::SDK::IToolTipManager *manager, TE::SDK::IApplication *app)
    : m_pManager(manager)
    , m_pApp(app)
{}

// The manager asks for a text position just for keyboard tooltips, which this handler declines in
// HasKeyboardToolTip.
TE::Base::CTextPoint CCSSTTHandler::GetTextPosition()
{
    throw TE::Base::CNotImplementedYetError(__LINE__, __FILE__);
}

// Grows the word to both sides of the column, which is first clamped to the line. In "a.top-bar",
// column 4 walks back to 2 and forward to 9, giving "top-bar" with start 2. A column right behind
// a word still finds it; one between two other characters gives an empty word.
std::wstring CCSSTTHandler::WordAt(const std::wstring &line, int column, int *start)
{
    int from = std::max(0, std::min(column, int(line.size())));
    int to = from;
    while (from > 0 && WordChar(line[size_t(from - 1)]))
        --from;
    while (to < int(line.size()) && WordChar(line[size_t(to)]))
        ++to;
    if (start)
        *start = from;
    return line.substr(size_t(from), size_t(to - from));
}

std::wstring CCSSTTHandler::Shorten(const std::wstring &input)
{
    std::wstring text = input;
    if (std::count(text.begin(), text.end(), L'\n') > 10) {
        size_t cut = 0;
        // More than ten line feeds were counted, so find succeeds in all ten rounds and cut ends
        // just behind the tenth.
        for (int i = 0; i < 10; ++i)
            cut = text.find(L'\n', cut) + 1;
        text = text.substr(0, cut) + L"\n...\n" + text.substr(text.rfind(L'\n'));
    }
    ReplaceAll(text, L"\n", L"<br>");
    ReplaceAll(text, L"\t", L"   ");
    return text;
}

bool CCSSTTHandler::CheckPosition(int x, int y)
{
    try {
        TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->FindActiveViewEdit() : nullptr;
        if (!edit)
            return false;
        const CTextPoint position = edit->GetPosFromPoint(QPoint(x, y));
        TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        if (!buffer || position.y < 0 || position.y >= buffer->GetLinesCount())
            return false;
        const std::wstring line = buffer->GetRangeText(
            CTextPoint(0, position.y), CTextPoint(buffer->GetLineLength(position.y), position.y), L"\n");
        int start = 0;
        m_word = WordAt(line, position.x, &start);
        // Cleared first, so that a failure in FoundRangeRect does not leave the rectangle of an
        // earlier word.
        m_hotRect = QRect();
        m_hotRect = FoundRangeRect(edit, CTextPoint(start, position.y),
                                   CTextPoint(start + int(m_word.size()), position.y));

        // Only when the web preview is there to find the rules.
        TE::Glance::IClassFinder *finder = nullptr;
        try {
            auto browser = m_pApp->GetComponentAs<TE::Glance::IWebBrowserComponent>(L"IWebBrowserComponent");
            finder = browser ? browser->GetClassFinder() : nullptr;
        } catch (const TE::Base::CException &) {
            finder = nullptr;
        }
        if (!finder || m_word.empty())
            return false;
        // The search fills the finder, and the count and the rules are read back from it, so it
        // must come first.
        finder->FindClassDefinitions(edit->GetDocument(), m_word);
        const int count = finder->GetClassCount();
        m_text.clear();
        TE::SDK::IDocManager *documents = m_pApp->GetDocManager();
        for (int i = 0; i < count; ++i) {
            TE::Glance::STextRange range;
            const std::wstring path = finder->GetClass(i, &range);
            m_ruleLink = CFileLink(path, CFileLink::AsWritten, std::wstring());
            m_ruleLink.m_nLine = range.start.y;
            m_ruleFile = m_ruleLink.m_sPath;
            const QFileInfo file(QString::fromStdWString(m_ruleFile));
            TE::SDK::IStandartDocument *document
                = documents && file.exists() && !m_ruleLink.GetExtension().empty()
                      ? documents->FindStandartDocument(m_ruleFile)
                      : nullptr;
            TE::Editor::IEditorBuffer *editor = document ? document->GetBuffer() : nullptr;
            TE::Editor::IDocBuffer *rules = editor ? editor->GetDocBuffer() : nullptr;
            const int first = range.start.y;
            if (!rules || first < 0 || first >= rules->GetLinesCount())
                continue;
            // The rule runs to its closing brace, brace included, or to the end.
            CTextPoint end(rules->GetLineLength(rules->GetLinesCount() - 1), rules->GetLinesCount() - 1);
            for (int l = first; l < rules->GetLinesCount(); ++l) {
                const std::wstring text
                    = rules->GetRangeText(CTextPoint(0, l), CTextPoint(rules->GetLineLength(l), l), L"\n");
                const size_t brace = text.find(L'}');
                if (brace != std::wstring::npos) {
                    end = CTextPoint(int(brace) + 1, l);
                    break;
                }
            }
            m_text += L"<b>" + EscapeHtml(document->GetPlainTitle()) + L", " + std::to_wstring(first) + L":</b>\n";
            m_text += EscapeHtml(rules->GetRangeText(CTextPoint(0, first), end, L"\n"));
            m_text += L"\n";
        }
        // Nothing to show (no rule, or none in an open style sheet): the next handler
        // gets its turn.
        if (count == 0 || m_text.empty())
            return false;
        // The limit applies to all the rules together, not to each one, and counts the title lines
        // as well.
        m_text = Shorten(m_text);
        return true;
    } catch (...) {
        return false;
    }
}

// ---- the dialog

CCSSResolveDlg::CCSSResolveDlg(QWidget *parent)
    : QDialog(parent)
{
    m_pList = new QListWidget;
    m_pList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Double-clicking takes the same way as the OK button, through the accept override that stores
    // the row.
    connect(m_pList, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    auto *box = new QDialogButtonBox;
    box->addButton(QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(std::string("&OK"))),
                   QDialogButtonBox::AcceptRole);
    box->addButton(QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(std::string("&Cancel"))),
                   QDialogButtonBox::RejectRole);
    // QDialog::accept is virtual, so this connection also ends in the override below.
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setWindowTitle(QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(std::string("Resolve Ambiguity"))));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pList);
    layout->addWidget(box);
    resize(500, 300);
}

int CCSSResolveDlg::Run()
{
    m_pList->clear();
    for (const CFileLink &link : m_items)
        m_pList->addItem(QString::fromStdWString(link.m_sPath + L", " + std::to_wstring(link.m_nLine + 1)));
    m_pList->setCurrentRow(0);
    setModal(true);
    // A test that answers dialogs answers this one too.
    if (TE::Base::CurrentDialogAnswerer())
        return TE::Base::ShowDialog(*this);
    return exec();
}

// The row is stored before the dialog closes, because GetSelected reads m_nSelected and not the
// list.
void CCSSResolveDlg::accept()
{
    m_nSelected = m_pList->currentRow();
    QDialog::accept();
}

// Without an accepted row the first item is returned, even after Cancel, so the caller has to look
// at the result of Run. With no items the link is a default one.
CFileLink CCSSResolveDlg::GetSelected()
{
    if (m_nSelected < 0)
        m_nSelected = 0;
    if (m_nSelected >= int(m_items.size()))
        return CFileLink();
    return m_items[size_t(m_nSelected)];
}

void CCSSResolveDlg::AddItem(const CFileLink &link)
{
    m_items.push_back(link);
}
