/*
 * Turns the word at the caret into a declaration to jump to. The command reads the caret's line,
 * cuts a name out of it, asks the parser for matching declarations and drops those without a file.
 * One remaining place is opened directly, several go through a selection dialog, and none produces
 * a temporary status-bar text. That text is the only state kept between runs: it lives in
 * file-level variables, so a later run can remove what an earlier command object showed.
 */
#include "Outside/Parser/DeclarationSearch.h"

#include "Interface/IApplication.h"
#include "Interface/IControlService.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IResolveDialog.h"
#include "Interface/IStatusBarHandler.h"
#include "Interface/ISymbolStore.h"
#include "Interface/IViewEdit.h"
#include "Outside/Parser/CorrespondingFile.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <QWidget>

namespace TE {
namespace SyntaxParser {

namespace {

// How long the "nothing found" text stays in the status bar.
constexpr int kNoticeMs = 10000;

// The status-bar text of the last search that found nothing; the commands come and go
// with every rebuild of the menus, the text outlives them.
SDK::IStatusBarLayer *s_pNotice = nullptr;
// Number of the latest notice, so that a timer can tell whether the text it was started for is
// still the current one.
int s_nNotice = 0;

void ReleaseNotice()
{
    // The pointer is cleared before the release, so a second call finds null and does nothing.
    if (SDK::IStatusBarLayer *layer = s_pNotice) {
        s_pNotice = nullptr;
        layer->Release();
    }
}

void ShowNotice(SDK::IApplication *app, const std::wstring &text)
{
    ReleaseNotice();
    SDK::IMainFrame *frame = app->GetMainFrame();
    SDK::IStatusBarHandler *status = frame ? frame->GetStatusBarHandler() : nullptr;
    if (!status)
        return;
    s_pNotice = status->PushLayer(0, text);
    const int notice = ++s_nNotice;
    // A timer clears only its own notice. If notice 1 appears at 0 s and notice 2 at 6 s, the
    // first timer fires at 10 s, sees 2 and leaves the text alone; the second clears it at 16 s.
    // With the main window as context, the callback is dropped once that window is destroyed.
    QTimer::singleShot(kNoticeMs, frame->GetMainWindow(), [notice] {
        if (notice == s_nNotice)
            ReleaseNotice();
    });
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('\\');
}

} // namespace

// Does nothing further as soon as a step yields null, including when the active view is not a
// standard one.
void OpenDeclaration(SDK::IApplication *app, const SSymbolRange &place)
{
    SDK::IDocManager *documents = app ? app->GetDocManager() : nullptr;
    SDK::IDocument *document = documents ? documents->OpenFile(place.file, nullptr) : nullptr;
    auto *view = document ? dynamic_cast<SDK::IStandartView *>(document->GetActiveView()) : nullptr;
    if (!view)
        return;
    view->ActivateFrame();
    Editor::IViewEdit *edit = view->GetViewEdit();
    if (!edit)
        return;
    if (QWidget *widget = edit->GetEditWidget())
        widget->setFocus();
    // Text points take the column first, then the line.
    edit->GetPositioning()->GetCaret()->SetDocSelection(Base::CTextPoint(place.startColumn, place.startLine),
                                                        Base::CTextPoint(place.endColumn, place.endLine));
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

std::wstring DeclarationNameAt(const std::wstring &line, int column)
{
    const QString text = QString::fromStdWString(line);
    // Clamping keeps the scans inside the text: a negative column starts at 0, one past the end
    // starts at the end.
    int start = std::min(std::max(column, 0), int(text.size()));
    int end = start;
    // In "$foo->bar" with column 4, on the "-", start moves back to 1 and end stays at 4, giving
    // "foo".
    while (start > 0 && IsNameChar(text.at(start - 1)))
        --start;
    while (end < text.size() && IsNameChar(text.at(end)))
        ++end;
    // A leading "\" names the global namespace; a trailing one names nothing yet.
    while (end > start && text.at(end - 1) == QLatin1Char('\\'))
        --end;
    const QString name = text.mid(start, end - start);
    // A word such as "42px" is a number rather than a name, and a lone "\" has already been
    // trimmed to nothing.
    if (name.isEmpty() || name.at(0).isDigit())
        return std::wstring();
    return name.toStdWString();
}

std::wstring NoDeclarationText(const std::wstring &name)
{
    return L"No declaration of " + name + L" was found";
}

SDK::HotKeys CGoToDeclarationCommand::GetDefaultHotKeys()
{
    return {SDK::SHotKey{Qt::Key_F12, 0}};
}

void CGoToDeclarationCommand::Execute(int)
{
    if (!m_pApp || !m_pParser)
        return;
    std::wstring name;
    try {
        Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
        if (!edit)
            return;
        Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        const Base::CTextPoint caret = edit->GetPositioning()->GetCaret()->GetDocCaret();
        // The line must exist before its length and text are requested.
        if (caret.y < 0 || caret.y >= buffer->GetLinesCount())
            return;
        const std::wstring line = buffer->GetRangeText(
            Base::CTextPoint(0, caret.y), Base::CTextPoint(buffer->GetLineLength(caret.y), caret.y), L"\n");
        name = DeclarationNameAt(line, caret.x);
    } catch (const Base::CException &) {
        // A buffer or caret error ends the command silently, without a notice.
        return;
    }
    if (name.empty())
        return;
    // An older notice goes before the new search, whatever its result.
    ReleaseNotice();
    std::vector<SSymbolData> places;
    for (SSymbolData &found : m_pParser->FindDeclarations(name)) {
        // Only a place in a file can be opened.
        if (!found.place.file.empty())
            places.push_back(std::move(found));
    }
    if (places.empty()) {
        ShowNotice(m_pApp, NoDeclarationText(name));
        return;
    }
    size_t chosen = 0;
    if (places.size() > 1) {
        Controls::IControlService *controls = m_pApp->GetControlService();
        Controls::IResolveDialog *dialog = controls ? controls->CreateResolveDialog() : nullptr;
        if (!dialog)
            return;
        for (const SSymbolData &place : places) {
            CFileLink link;
            link.m_sPath = place.place.file;
            link.m_nLine = place.place.startLine;
            link.m_nColumn = place.place.startColumn;
            dialog->AddItem(link);
        }
        const int accepted = dialog->Run();
        // The selection is copied out before the dialog is released.
        const CFileLink picked = dialog->GetSelected();
        dialog->Release();
        if (accepted != 1)
            return;
        // The list size stands for "no match". The dialog returns a link, not an index, so the
        // place is found again by file, line and column; the first match wins.
        chosen = places.size();
        for (size_t i = 0; i < places.size() && chosen == places.size(); ++i) {
            if (places[i].place.file == picked.m_sPath && places[i].place.startLine == picked.m_nLine
                && places[i].place.startColumn == picked.m_nColumn)
                chosen = i;
        }
        if (chosen == places.size())
            return;
    }
    OpenDeclaration(m_pApp, places[chosen].place);
}

// The factory captures both raw pointers, so app and parser must outlive the connection.
boost::signals2::connection AddGoToDeclarationCommand(SDK::IApplication *app, IParserComponent *parser)
{
    // Beside "Go to Corresponding File", which opens the group.
    return AddEditMenuCommand(
        app, [app, parser]() -> SDK::ICommand * { return new CGoToDeclarationCommand(app, parser); }, false);
}

} // namespace SyntaxParser
} // namespace TE
