/*
 * Lets the user swap a colour, an entity or an image reference in the active view for one chosen
 * in a dialog or a popup grid. Execute reads the selection, a Pick overload checks that text and
 * shows the picker, and Replace writes the result. The colour and image pickers finish within
 * Pick, because their choosers return the choice. The character grid delivers its choice through a
 * callback instead, so the range and its text wait in members until Chosen runs. Registration adds
 * the commands to the main frame's storage, passing over those whose text is already there.
 */
#include "Outside/Parser/PickerCommands.h"

#include "Interface/IApplication.h"
#include "Interface/ICommandsStorage.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditorBuffer.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Interface/ViewRange.h"
#include "Lib/Choosers.h"
#include "Outside/Parser/ValueFinder.h"

#include "Interface/IControlService.h"

#include <QDir>
#include <QKeyEvent>
#include <QMainWindow>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <QFileInfo>
#include <QUrl>
#include <QWidget>

namespace TE {
namespace SyntaxParser {

using Base::CTextPoint;
using namespace TE::Editor;

// A Base::CException from the application is treated like a missing view, so callers need only the
// null check.
IViewEdit *CPickerCommand::ActiveEdit() const
{
    if (!m_pApp)
        return nullptr;
    try {
        return m_pApp->GetActiveViewEdit();
    } catch (const Base::CException &) {
        return nullptr;
    }
}

// The positions are turned into a view range first. The view must not be null; the callers check
// it beforehand.
std::wstring CPickerCommand::TextOf(IViewEdit *edit, const CTextPoint &start, const CTextPoint &end)
{
    const CViewTextRange range = ViewRangeOf(edit, start, end);
    return edit->GetText(range.GetBegin(), range.GetEnd());
}

// Returns false, with the text untouched, when the view does not let the range be changed.
// Otherwise the insertion's record joins an undo group of its own; a null record is left out and
// the result is still true.
bool CPickerCommand::Replace(IViewEdit *edit, const CTextPoint &start, const CTextPoint &end, const std::wstring &text)
{
    CViewTextRange range = ViewRangeOf(edit, start, end);
    if (!edit->CanChange(range))
        return false;
    std::unique_ptr<IUndoGroup> group = edit->GetUndoGroup();
    group->Begin(edit, 0);
    if (IURBase *record = edit->InsertText(range, text, 0))
        group->Add(record);
    group->End(1);
    return true;
}

// A selection's begin can lie after its end, so the two document positions are swapped when
// needed. Without a selected text both come out equal, which the range pickers refuse and the
// image picker accepts.
void CPickerCommand::Selection(IViewEdit *edit, CTextPoint &start, CTextPoint &end)
{
    const CViewTextRange selection = edit->GetPositioning()->GetCaret()->GetSelection();
    start = selection.GetBegin().GetDocIterator().GetPos();
    end = selection.GetEnd().GetDocIterator().GetPos();
    if (end < start)
        std::swap(start, end);
}

void CRangePickerCommand::Pick(int x, int y, const CTextPoint &start, const CTextPoint &end)
{
    Pick(ActiveEdit(), x, y, start, end);
}

// Passes (0, 0) as the point, which the colour picker reads as no point given.
void CRangePickerCommand::Execute(int)
{
    IViewEdit *edit = ActiveEdit();
    if (!edit)
        return;
    CTextPoint a, b;
    Selection(edit, a, b);
    Pick(edit, 0, 0, a, b);
}

// --- Colour ---------------------------------------------------------------------------

bool CColorHTCommand::Pick(IViewEdit *edit, int x, int y, const CTextPoint &start, const CTextPoint &end)
{
    // The range must be non-empty and lie on one line.
    if (!edit || !(start < end) || start.y != end.y)
        return false;
    const std::wstring original = TextOf(edit, start, end);
    SFoundValue found;
    // The colour has to fill the range exactly: in a text of 7 characters only a find from 0 to 7
    // is accepted, so no neighbouring text is overwritten.
    if (!ValueText::FindColour(original, 0, found) || found.start != 0 || found.end != int(original.size()))
        return false;
    // The value is packed as alpha, red, green, blue from the top byte down: 0x80FF8000 opens the
    // dialog with red 255, green 128, blue 0.
    const QColor current(int((found.colour >> 16) & 0xFF), int((found.colour >> 8) & 0xFF), int(found.colour & 0xFF));
    // The dialog opens at the point, in main-window coordinates, when one is given.
    QPoint at(-1, -1);
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    if (QMainWindow *main = frame && (x || y) ? frame->GetMainWindow() : nullptr)
        at = main->mapToGlobal(QPoint(x, y));
    const QColor chosen = Base::ChooseColor(edit->GetEditWidget(), current, QString::fromStdWString(m_sText), at);
    // An invalid colour means that nothing was chosen, and the text stays as it is.
    if (!chosen.isValid())
        return false;
    // The alpha the text wrote stays as it was.
    const uint32_t colour = (found.colour & 0xFF000000u) | (uint32_t(chosen.red()) << 16)
                            | (uint32_t(chosen.green()) << 8) | uint32_t(chosen.blue());
    // The original text is passed along as the model for the notation of the new value.
    const std::wstring written = ValueText::Write(original, colour);
    // Choosing the value already written counts as success but changes nothing, so it leaves no
    // undo step.
    return written == original || Replace(edit, start, end, written);
}


// --- Special character ----------------------------------------------------------------

namespace {

// A cell of the special-character grid: the character drawn, its entity as the text.
class CEntityCell final : public Controls::IImageGridItem
{
public:
    CEntityCell(char32_t character, std::function<void(const std::wstring &)> chosen)
        : m_character(character)
        , m_entity(ValueText::EntityOf(character))
        , m_chosen(std::move(chosen))
    {}
    void Draw(QPainter *painter, const QRect &cell) override
    {
        painter->fillRect(cell, Qt::white);
        painter->setPen(Qt::black);
        // The character is held as one UTF-32 unit and converted here, so one beyond the 16-bit
        // range would be drawn too.
        painter->drawText(cell, Qt::AlignCenter, QString::fromUcs4(&m_character, 1));
    }
    // Hands over the entity, not the character, because the entity is what goes into the text.
    void Activate() override { m_chosen(m_entity); }
    std::wstring GetText() override { return m_entity; }
    bool HasToolTip() override { return true; }

private:
    char32_t m_character;
    std::wstring m_entity;
    std::function<void(const std::wstring &)> m_chosen;
};

// Pick counts this array to size the grid, so an added character gets its cell without another
// change.
const char32_t kEntityCharacters[] = {U'&', U'<', U'>', U'"', U'\'', char32_t(0xA0), char32_t(0xA9),
                                      char32_t(0xAE), char32_t(0x2122), char32_t(0x20AC), char32_t(0x2026),
                                      char32_t(0x2014), char32_t(0x2013), char32_t(0xAB), char32_t(0xBB),
                                      char32_t(0xB0), char32_t(0xB1), char32_t(0xD7), char32_t(0xF7)};
constexpr int kGridColumns = 5;
constexpr int kGridGap = 3;

} // namespace

// The grid is attached to the popup as its key source and is released before it. Both stay null
// until the first successful Pick.
CSpecCharHTCommand::~CSpecCharHTCommand()
{
    if (m_pGrid)
        m_pGrid->Release();
    if (m_pPopup)
        m_pPopup->Release();
}

// Replaces the inherited version, which gives no real point, so that the grid opens next to the
// text.
void CSpecCharHTCommand::Execute(int)
{
    IViewEdit *edit = ActiveEdit();
    if (!edit)
        return;
    CTextPoint a, b;
    Selection(edit, a, b);
    // Below the caret, in main-window coordinates.
    QPoint at = edit->GetPositioning()->GetScroller()->GetCaretPos();
    at.ry() += edit->GetLineHeight();
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    QMainWindow *main = frame ? frame->GetMainWindow() : nullptr;
    // The caret position is relative to the edit widget. It goes through screen coordinates to the
    // main window's, which Pick expects and maps back to the screen.
    if (main && edit->GetEditWidget())
        at = main->mapFromGlobal(edit->GetEditWidget()->mapToGlobal(at));
    Pick(edit, at.x(), at.y(), a, b);
}

bool CSpecCharHTCommand::Pick(IViewEdit *edit, int x, int y, const CTextPoint &start, const CTextPoint &end)
{
    if (!edit || !(start < end) || start.y != end.y || !m_pApp)
        return false;
    const std::wstring original = TextOf(edit, start, end);
    SFoundValue found;
    if (!ValueText::FindEntity(original, 0, found) || found.end != int(original.size()))
        return false;
    Controls::IControlService *controls = m_pApp->GetControlService();
    SDK::IMainFrame *frame = m_pApp->GetMainFrame();
    QMainWindow *main = frame ? frame->GetMainWindow() : nullptr;
    if (!controls || !main)
        return false;
    // The grid reports its choice later through Chosen, which needs the document, the range and
    // the text found there to tell whether the choice still applies.
    m_document = edit->GetDocument();
    m_start = start;
    m_end = end;
    m_original = original;

    // The scale factor is in tenths and never taken below 10: 10 gives cells of 24 pixels, 15
    // gives 36.
    const int scale10 = std::max(10, m_pApp->GetScaleFactorX10());
    const int cell = 24 * scale10 / 10;
    const int count = int(sizeof(kEntityCharacters) / sizeof(kEntityCharacters[0]));
    // Rounds up so that a partly filled last row counts: 19 characters in 5 columns give (19 + 4)
    // / 5 = 4 rows.
    const int rows = (count + kGridColumns - 1) / kGridColumns;
    // One gap precedes the first cell and one follows each cell. With cells of 24 the width is 3 +
    // 5 * 27 = 138 and the height 3 + 4 * 27 = 111.
    const QSize size(kGridGap + kGridColumns * (cell + kGridGap), kGridGap + rows * (cell + kGridGap));
    // Popup and grid are made once and reused, so the Escape handler is connected once as well.
    if (!m_pPopup) {
        m_pPopup = controls->CreatePopupWindow(nullptr);
        m_pGrid = controls->CreateImageGrid();
        m_pGrid->AttachKeySource(m_pPopup);
        m_connection = m_pPopup->sigKeyPressed.connect([this](QKeyEvent *event) {
            if (event && event->key() == Qt::Key_Escape)
                m_pPopup->Hide();
        });
    }
    // Reopening refills the grid, since the scale, and with it the cell and font size, may differ
    // from the last time.
    m_pGrid->Clear();
    m_pGrid->SetGridSize(kGridColumns, rows);
    m_pGrid->SetCellSize(cell, cell);
    QFont font = main->font();
    font.setPixelSize(cell * 2 / 3);
    m_pGrid->SetFont(font);
    for (int i = 0; i < count; ++i)
        m_pGrid->InsertItem(new CEntityCell(kEntityCharacters[i], [this](const std::wstring &entity) { Chosen(entity); }), -1);
    m_pGrid->Show(m_pPopup->GetWidget(), QRect(QPoint(0, 0), size));
    m_pPopup->Show(main, QRect(main->mapToGlobal(QPoint(x, y)), size), true);
    return true;
}

// Called by the activated cell. The popup is hidden first, so it closes even when the choice is
// then dropped.
void CSpecCharHTCommand::Chosen(const std::wstring &entity)
{
    if (m_pPopup)
        m_pPopup->Hide();
    // The choice applies to the text it was opened for: the same document, the same
    // entity still written there.
    IViewEdit *edit = ActiveEdit();
    if (!edit || !m_document || edit->GetDocument() != m_document)
        return;
    if (TextOf(edit, m_start, m_end) != m_original || entity == m_original)
        return;
    Replace(edit, m_start, m_end, entity);
}

// --- Image ----------------------------------------------------------------------------

bool CImageHTCommand::Pick(IViewEdit *edit, const std::wstring &documentFolder)
{
    if (!edit)
        return false;
    CTextPoint a, b;
    Selection(edit, a, b);
    const QString reference = QString::fromStdWString(TextOf(edit, a, b)).trimmed();
    // Local files only: an address with a scheme other than file is never fetched.
    const QUrl url(reference);
    // A one-letter scheme is let through because it is a drive letter: "C:/a.png" parses as a URL
    // with the scheme "c".
    if (!url.scheme().isEmpty() && url.scheme().size() > 1 && url.scheme() != QLatin1String("file"))
        return false;
    const QDir folder(QString::fromStdWString(documentFolder));
    // A plain reference is percent-decoded to get a file name: "my%20pic.png" becomes "my
    // pic.png".
    const QString local = url.isLocalFile() ? url.toLocalFile() : QUrl::fromPercentEncoding(reference.toUtf8());
    // A relative reference is resolved against the document's folder; QDir::filePath returns an
    // absolute one unchanged.
    const QFileInfo current(local.isEmpty() ? QString() : folder.filePath(local));
    // The dialog starts beside the image now referenced if that exists, otherwise in the
    // document's folder.
    const QString start = current.exists() ? current.absolutePath() : folder.absolutePath();
    const QString chosen = Base::ChooseOpenFile(edit->GetEditWidget(), QString::fromStdWString(m_sText), start,
                                                QStringLiteral("Images (*.png *.jpg *.jpeg *.gif *.bmp *.svg *.webp)"));
    if (chosen.isEmpty())
        return false;
    // With a known folder the path is written relative to it: /site/img/a.png chosen for a
    // document in /site/pages becomes ../img/a.png.
    const QString written = documentFolder.empty() ? chosen : folder.relativeFilePath(chosen);
    return Replace(edit, a, b, written.toStdWString());
}

void CImageHTCommand::Execute(int)
{
    IViewEdit *edit = ActiveEdit();
    if (!edit)
        return;
    std::wstring folder;
    if (SDK::IStandartDocument *document = edit->GetDocument()) {
        // Only a title that is an absolute path yields a folder. For other titles the folder stays
        // empty, and Pick writes the chosen path in full.
        const QFileInfo file(QString::fromStdWString(document->GetTitle()));
        if (file.isAbsolute())
            folder = file.absolutePath().toStdWString();
    }
    Pick(edit, folder);
}

void RegisterPickerCommands(SDK::IApplication *app)
{
    SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    SDK::ICommandsStorage *storage = frame ? frame->GetCommandsStorage() : nullptr;
    if (!storage)
        return;
    for (SDK::ICommand *command :
         {static_cast<SDK::ICommand *>(new CColorHTCommand(app)), static_cast<SDK::ICommand *>(new CSpecCharHTCommand(app)),
          static_cast<SDK::ICommand *>(new CImageHTCommand(app))}) {
        // Commands are matched by their text, so a second registration releases its new objects
        // instead of adding duplicates.
        if (storage->FindCommandByText(command->GetText())) {
            command->Release();
            continue;
        }
        storage->AddCommand(command);
    }
}

} // namespace SyntaxParser
} // namespace TE
