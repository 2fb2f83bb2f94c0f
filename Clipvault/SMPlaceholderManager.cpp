/*
 * Puts a snippet's text into an editing view and then leads the caret through its fields.
 * ExpandAtCaret looks the snippet up by the word or selection at the caret, InsertSnippet is
 * handed one, and both end in InsertInto, which expands the text, edits the buffer as one undo
 * group and turns marker offsets into document positions. From then on the field object of that
 * view lives on editor signals: buffer changes shift the stored positions, and a completed change
 * copies the current field into its later namesakes. The positions hold only while every buffer
 * change is followed, so a change that can't be followed ends field mode.
 */
#include "Clipvault/SMPlaceholderManager.h"

#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IEditor.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"

#include <QChar>
#include <QPainter>
#include <QString>

namespace TE {
namespace Clipvault {

using Base::CTextPoint;

namespace {

bool IsSnippetWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

// Turns two document positions into a view range through the buffer's iterators. The order of the
// arguments is kept: the first end is the anchor, the second the caret.
Editor::CViewTextRange MakeRange(Editor::IViewEdit *edit, const CTextPoint &anchor, const CTextPoint &caret)
{
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    Editor::CViewIterator a = edit->GetViewBuffer()->CreateIterator();
    a.SetDocIterator(buffer->CreateIterator(anchor));
    Editor::CViewIterator b = edit->GetViewBuffer()->CreateIterator();
    b.SetDocIterator(buffer->CreateIterator(caret));
    return Editor::CViewTextRange(a, b);
}

// Walks back over word characters from the position.
CTextPoint WordStart(Editor::IDocBuffer *buffer, const CTextPoint &pos)
{
    // Only the text of the same line up to the position is read, so the walk can't cross a line
    // end. Its length serves as the column, which counts UTF-16 units.
    const QString line = QString::fromStdWString(buffer->GetRangeText(CTextPoint(0, pos.y), pos, L"\n"));
    int x = line.size();
    while (x > 0 && IsSnippetWordChar(line.at(x - 1)))
        --x;
    return CTextPoint(x, pos.y);
}

CTextPoint WordEnd(Editor::IDocBuffer *buffer, const CTextPoint &pos)
{
    const int length = buffer->GetLineLength(pos.y);
    const QString rest = QString::fromStdWString(buffer->GetRangeText(pos, CTextPoint(length, pos.y), L"\n"));
    int x = 0;
    while (x < rest.size() && IsSnippetWordChar(rest.at(x)))
        ++x;
    return CTextPoint(pos.x + x, pos.y);
}

// Both ends count as inside. An empty field therefore contains its own position, and typing at the
// end of a field still belongs to it.
bool Contains(const SPlaceholderField &field, const CTextPoint &p)
{
    return !(p < field.ptStart) && !(field.ptEnd < p);
}

} // namespace

// ---- CSMPlaceholder ----

CSMPlaceholder::CSMPlaceholder(SDK::IStandartView *view)
    : m_pView(view)
    , m_pEdit(view ? view->GetViewEdit() : nullptr)
{
    Connect();
}

CSMPlaceholder::CSMPlaceholder(Editor::IViewEdit *edit)
    : m_pEdit(edit)
{
    Connect();
}

// The handlers capture this object. The scoped connections break when it goes, so no signal
// reaches a deleted field object. Removal is hooked before the text leaves the buffer, and
// OnTextRemoved reckons in positions from before the removal.
void CSMPlaceholder::Connect()
{
    if (!m_pEdit)
        return;
    Editor::IDocBuffer *buffer = m_pEdit->GetDocBuffer();
    m_connections.emplace_back(buffer->sigTextInserted.connect(
        [this](const Editor::CTextIterator &from, const Editor::CTextIterator &to) { OnTextInserted(from.GetPos(), to.GetPos()); }));
    m_connections.emplace_back(buffer->sigTextRemoving.connect(
        [this](const Editor::CTextIterator &from, const Editor::CTextIterator &to) { OnTextRemoved(from.GetPos(), to.GetPos()); }));
    m_connections.emplace_back(m_pEdit->sigChangeCompleted.connect([this](Editor::IURBase *change) { OnEditCommitted(change); }));
    m_connections.emplace_back(m_pEdit->sigEditsAfterChange.connect([this]() { return MirrorsCurrentField() ? 1 : 0; }));
    m_connections.emplace_back(m_pEdit->sigKeyPressed.connect([this](int key) { return OnKey(key); }));
    m_connections.emplace_back(m_pEdit->sigPaintAfterText.connect([this](QPainter *painter) { OnPaint(painter); }));
}

// Replaces the fields of a running mode. With a single field the caret is still placed there, but
// the mode ends at once, since there is nothing to move on to. An empty list ends it as well.
void CSMPlaceholder::Start(const std::vector<SPlaceholderField> &fields)
{
    m_fields = fields;
    m_nCurrent = 0;
    MoveToCurrent();
    if (m_fields.size() < 2)
        End();
}

void CSMPlaceholder::End()
{
    const bool repaint = !m_fields.empty();
    m_fields.clear();
    m_nCurrent = -1;
    if (repaint && m_pEdit)
        m_pEdit->Redraw();
}

void CSMPlaceholder::MoveToCurrent()
{
    if (!m_pEdit || m_nCurrent < 0 || m_nCurrent >= int(m_fields.size()))
        return;
    // The caret goes to the end of the field with nothing selected. Text that was copied into the
    // field from an earlier one stays, and typing adds to it.
    const CTextPoint at = m_fields[size_t(m_nCurrent)].ptEnd;
    Editor::CViewTextRange range = MakeRange(m_pEdit, at, at);
    m_pEdit->GetPositioning()->GetCaret()->SetSelection(range, 1);
    m_pEdit->Redraw();
}

// Shifts the fields behind an insertion on the same line. A start moves only when it lies past the
// insertion, an end also when it lies on it, so the field being typed in grows. With fields at
// 5..5 and 10..10, three characters inserted at 5 give 5..8 and 13..13. An insertion outside all
// fields, or one that spans lines, ends field mode.
void CSMPlaceholder::OnTextInserted(const CTextPoint &from, const CTextPoint &to)
{
    if (m_nCurrent == -1 || !m_bEnabled)
        return;
    if (from.y != to.y) {
        End();
        return;
    }
    const int n = to.x - from.x;
    for (SPlaceholderField &field : m_fields) {
        if (field.ptStart.y == from.y && field.ptStart.x > from.x)
            field.ptStart.x += n;
        if (field.ptEnd.y == from.y && field.ptEnd.x >= from.x)
            field.ptEnd.x += n;
    }
    // Checked after the shift, when a field that took the new text reaches from its old start to
    // past the insertion.
    for (const SPlaceholderField &field : m_fields) {
        if (Contains(field, from))
            return;
    }
    End();
}

// The counterpart for removals. A point at or behind the removed stretch moves back by its length,
// and points before its end stay. For a field at 5..8, removing 6..8 leaves 5..6, and removing
// 5..8 leaves the empty field 5..5. A removal that no single field encloses ends the mode.
void CSMPlaceholder::OnTextRemoved(const CTextPoint &start, const CTextPoint &end)
{
    if (m_nCurrent == -1 || !m_bEnabled)
        return;
    if (start.y != end.y) {
        End();
        return;
    }
    CTextPoint from = start;
    CTextPoint to = end;
    if (to.x < from.x)
        std::swap(from, to);
    const int n = to.x - from.x;
    bool contained = false;
    for (SPlaceholderField &field : m_fields) {
        // Must be tested before this field's own points are moved, because the removed stretch is
        // given in the old columns.
        if (!(from < field.ptStart) && !(field.ptEnd < to))
            contained = true;
        if (field.ptStart.y == from.y && !(field.ptStart < to))
            field.ptStart.x -= n;
        if (field.ptEnd.y == from.y && !(field.ptEnd < to))
            field.ptEnd.x -= n;
    }
    if (!contained)
        End();
}

// Looks only behind the current field, as OnEditCommitted does. The two must agree on which fields
// count as copies, for this answer announces the edits which that method then makes.
bool CSMPlaceholder::MirrorsCurrentField() const
{
    if (m_nCurrent < 0 || !m_bEnabled || m_nCurrent >= int(m_fields.size()))
        return false;
    const std::wstring &name = m_fields[size_t(m_nCurrent)].sName;
    if (name.empty())
        return false;
    for (size_t i = size_t(m_nCurrent) + 1; i < m_fields.size(); ++i) {
        if (m_fields[i].sName == name)
            return true;
    }
    return false;
}

void CSMPlaceholder::OnEditCommitted(Editor::IURBase *change)
{
    if (m_nCurrent == -1 || !m_bEnabled || !m_pEdit || m_nCurrent >= int(m_fields.size()))
        return;
    // Taken by value, so the name and range stay as they were while the loop below changes the
    // field list.
    const SPlaceholderField current = m_fields[size_t(m_nCurrent)];
    if (current.sName.empty())
        return;
    // Switches off the handlers for the edits made here. Otherwise each copied text would be taken
    // for the user's typing, shift the fields a second time and start another round of copying.
    m_bEnabled = 0;
    Editor::ICaret *caret = m_pEdit->GetPositioning()->GetCaret();
    // The copies lie after the current field: the user's caret keeps its place.
    const CTextPoint userAnchor = caret->GetDocAnchor();
    const CTextPoint userCaret = caret->GetDocCaret();
    try {
        const std::wstring text = m_pEdit->GetDocBuffer()->GetRangeText(current.ptStart, current.ptEnd, L"\n");
        for (size_t i = size_t(m_nCurrent) + 1; i < m_fields.size(); ++i) {
            SPlaceholderField &field = m_fields[i];
            // Copies that already hold the text are left alone, so a change that altered nothing
            // in the current field makes no further edits.
            if (field.sName != current.sName
                || m_pEdit->GetDocBuffer()->GetRangeText(field.ptStart, field.ptEnd, L"\n") == text)
                continue;
            Editor::CViewTextRange range = MakeRange(m_pEdit, field.ptStart, field.ptEnd);
            caret->SetSelection(range, 0);
            if (!range.IsEmpty()) {
                Editor::IURBase *removed = m_pEdit->DeleteRange(range);
                // The edits join the change that caused them, so that they are undone together
                // with it.
                if (change && removed)
                    change->Add(removed);
                range = MakeRange(m_pEdit, field.ptStart, field.ptStart);
            }
            Editor::IURBase *inserted = m_pEdit->InsertText(range, text, 0);
            if (change && inserted)
                change->Add(inserted);
            const CTextPoint oldEnd = field.ptEnd;
            // The caret stands behind the inserted text, which gives the new end of this copy.
            // Since the handlers are off, later fields on that line are moved by hand. If the copy
            // at 10..10 receives "abc", its end becomes 13, d is 3, and a field at 20..20 goes to
            // 23..23.
            field.ptEnd = caret->GetDocCaret();
            const int d = field.ptEnd.x - oldEnd.x;
            for (size_t j = i + 1; j < m_fields.size(); ++j) {
                if (m_fields[j].ptStart.y == field.ptEnd.y)
                    m_fields[j].ptStart.x += d;
                if (m_fields[j].ptEnd.y == field.ptEnd.y)
                    m_fields[j].ptEnd.x += d;
            }
        }
        caret->SetDocSelection(userAnchor, userCaret);
    } catch (...) {
        // The handlers are switched on again before leaving, or the next Start would show fields
        // that no longer follow the text. The positions may be half updated here, so the mode
        // ends.
        m_bEnabled = 1;
        End();
        return;
    }
    m_bEnabled = 1;
}

// Returns 1 for a key that field mode used and 0 for any other key, or when no mode is running.
int CSMPlaceholder::OnKey(int key)
{
    if (m_nCurrent == -1)
        return 0;
    if (key == Qt::Key_Escape) {
        End();
        return 1;
    }
    if (key == Qt::Key_Tab || key == Qt::Key_Return || key == Qt::Key_Enter) {
        ++m_nCurrent;
        const int count = int(m_fields.size());
        if (m_nCurrent < count)
            MoveToCurrent();
        // The mode ends on arrival at the last field, not on leaving it. With three fields the
        // first Tab goes to the second field, the next goes to the third and ends the mode, and
        // one more Tab is no longer taken here.
        if (m_nCurrent >= count - 1)
            End();
        return 1;
    }
    return 0;
}

void CSMPlaceholder::OnPaint(QPainter *painter)
{
    if (m_fields.empty() || !painter || !m_pEdit)
        return;
    const QPen saved = painter->pen();
    painter->setPen(QPen(QColor::fromRgba(0xFFFF0000u), 1));
    try {
        for (const SPlaceholderField &field : m_fields) {
            const QRect start = m_pEdit->GetCharRect(field.ptStart);
            const QRect end = m_pEdit->GetCharRect(field.ptEnd);
            // Two pixels wide: the edges of a rectangle one pixel narrower than that.
            const QRect bar(start.left(), start.top(), 2, end.height());
            painter->drawLine(bar.left(), bar.top(), bar.left() + 1, bar.top());
            painter->drawLine(bar.left() + 1, bar.top(), bar.left() + 1, bar.bottom());
            painter->drawLine(bar.left() + 1, bar.bottom(), bar.left(), bar.bottom());
            painter->drawLine(bar.left(), bar.bottom(), bar.left(), bar.top());
        }
    } catch (...) {
        // A field outside the text: the rest are not drawn.
    }
    // Reached after an exception too, so the painter gets its pen back in either case.
    painter->setPen(saved);
}

// ---- CSMPlaceholderManager ----

CSMPlaceholderManager::~CSMPlaceholderManager()
{
    // These are plain connections, which don't break by themselves when destroyed, and their
    // handlers capture this manager. They are cut first, then the field objects that the map owns
    // are deleted.
    for (auto &connection : m_connections)
        connection.disconnect();
    for (auto &entry : m_views)
        delete entry.second;
}

// The field objects and connections stay with the source. Sharing the map would delete each object
// twice, and the handlers call the manager that made them. A copy therefore knows no views until
// it is given its own Init.
CSMPlaceholderManager::CSMPlaceholderManager(const CSMPlaceholderManager &other)
    : m_pApp(other.m_pApp)
    , m_pInsertApp(other.m_pInsertApp)
    , m_pStorage(other.m_pStorage)
{}

CSMPlaceholderManager &CSMPlaceholderManager::operator=(const CSMPlaceholderManager &other)
{
    m_pApp = other.m_pApp;
    m_pInsertApp = other.m_pInsertApp;
    m_pStorage = other.m_pStorage;
    return *this;
}

void CSMPlaceholderManager::Init(SDK::IApplication *app, CSMTemplatesKeeper *storage)
{
    m_pApp = app;
    m_pInsertApp = app;
    m_pStorage = storage;
    if (app)
        m_connections.push_back(app->sigViewCreate.connect([this](SDK::IView *view) { OnViewCreated(view); }));
}

void CSMPlaceholderManager::OnViewCreated(SDK::IView *view)
{
    // Only standard views with an editing view get a field object, and a view already in the map
    // keeps the one it has.
    auto *standard = dynamic_cast<SDK::IStandartView *>(view);
    if (!standard || !standard->GetViewEdit() || m_views.count(view))
        return;
    m_views[view] = new CSMPlaceholder(standard);
    m_connections.push_back(view->sigViewDestroy.connect([this](SDK::IView *gone) { OnViewDestroyed(gone); }));
}

void CSMPlaceholderManager::OnViewDestroyed(SDK::IView *view)
{
    const auto found = m_views.find(view);
    if (found == m_views.end())
        return;
    // The field object goes with its view, before its entry is dropped. A later view at the same
    // address then gets a fresh object.
    delete found->second;
    m_views.erase(found);
}

void CSMPlaceholderManager::StartFields(const std::vector<SPlaceholderField> &fields)
{
    if (!m_pInsertApp)
        return;
    SDK::IView *view = nullptr;
    try {
        view = m_pInsertApp->GetActiveView();
    } catch (...) {
        return;
    }
    // A view without a field object is passed over: the inserted text stays, but no field mode
    // starts.
    const auto found = m_views.find(view);
    if (found != m_views.end())
        found->second->Start(fields);
}

std::wstring CSMPlaceholderManager::ConvertTabs(const std::wstring &text, int tabWidth, bool spaces)
{
    if (!spaces)
        return text;
    // Each tab becomes the full width wherever it stands, with no rounding to tab stops. At width
    // 4, "a\tb" becomes "a", four spaces and "b". A width below 1 counts as 1.
    const std::wstring tab(size_t(std::max(1, tabWidth)), L' ');
    std::wstring out;
    for (wchar_t c : text) {
        if (c == L'\t')
            out += tab;
        else
            out += c;
    }
    return out;
}

// Measures all the text before the insertion point, not just its leading blanks, and rebuilds that
// width from blanks. For a tab followed by "if " at tab width 4 the width is 4 + 3 = 7, which
// gives one tab and three spaces, or seven spaces when the editor indents with spaces.
std::wstring CSMPlaceholderManager::GetIndent(const std::wstring &lineBefore, int tabWidth, bool spaces)
{
    if (lineBefore.empty())
        return std::wstring();
    tabWidth = std::max(1, tabWidth);
    // Columns count UTF-16 units, as the editor's do.
    const QString before = QString::fromStdWString(lineBefore);
    int width = 0;
    for (const QChar c : before)
        width += c == QLatin1Char('\t') ? tabWidth : 1;
    if (spaces || width < tabWidth)
        return std::wstring(size_t(width), L' ');
    return std::wstring(size_t(width / tabWidth), L'\t') + std::wstring(size_t(width % tabWidth), L' ');
}

// The indentation goes in first, so the offsets of the marks already include it. "a\n@x" with two
// spaces of indentation gives "a\n  " and a mark "x" at offset 4. "@@" stands for one "@". A
// marker takes all word characters that follow it, so "@ix" is one field named "ix".
std::wstring CSMPlaceholderManager::ExpandText(const std::wstring &text, const std::wstring &indent, std::vector<SFieldMark> &marks)
{
    QString source;
    for (const QChar c : QString::fromStdWString(text)) {
        source += c;
        if (c == QLatin1Char('\n'))
            source += QString::fromStdWString(indent);
    }
    QString out;
    marks.clear();
    for (int i = 0; i < source.size();) {
        const QChar c = source.at(i);
        if (c != QLatin1Char('@')) {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < source.size() && source.at(i + 1) == QLatin1Char('@')) {
            out += QLatin1Char('@');
            i += 2;
            continue;
        }
        int end = i + 1;
        while (end < source.size() && IsSnippetWordChar(source.at(end)))
            ++end;
        marks.push_back(SFieldMark{out.size(), source.mid(i + 1, end - i - 1).toStdWString()});
        i = end;
    }
    return out.toStdWString();
}

void CSMPlaceholderManager::EditorSettings(int &tabWidth, bool &spaces)
{
    // These values stand when there is no application, no editor component, or a call throws.
    tabWidth = 4;
    spaces = false;
    if (!m_pInsertApp)
        return;
    try {
        if (auto editor = m_pInsertApp->GetComponentAs<Editor::IEditor>(L"IEditor")) {
            tabWidth = std::max(1, editor->GetSettings()->GetTabWidth());
            spaces = editor->GetSettings()->IndentWithSpaces() != 0;
        }
    } catch (...) {
    }
}

std::wstring CSMPlaceholderManager::GetSnippetName(Editor::IViewEdit *edit, CTextPoint &start, const CTextPoint &end)
{
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    if (start != end)
        return buffer->GetRangeText(start, end, L"\n");
    if (end.x == 0 && end.y == 0)
        return std::wstring();
    // The start is moved back for the caller as well, so that the typed name is replaced along
    // with the lookup. With no word before the caret both ends stay equal and the name comes out
    // empty.
    start = WordStart(buffer, end);
    return buffer->GetRangeText(start, end, L"\n");
}

std::vector<std::wstring> CSMPlaceholderManager::GetTypesAt(const CTextPoint &pos)
{
    try {
        SDK::IStandartDocument *document = m_pInsertApp->GetDocManager()->GetActiveStandartDocument();
        if (!document)
            return {};
        auto parser = m_pInsertApp->GetComponentAs<SyntaxParser::IParserComponent>(L"IParserComponent");
        if (!parser)
            return {};
        SyntaxParser::GRDocumentPtr parsed = parser->GetDocManager()->GetDocument(document);
        SyntaxParser::IGRLanguagePart *part = parsed ? parsed->GetLanguageAt(pos) : nullptr;
        // A position with no known language still gets the general type. The empty lists returned
        // elsewhere in this method match no snippet at all.
        return CSMTemplatesKeeper::GetTypesForLanguage(part ? part->GetName() : std::wstring());
    } catch (...) {
        return {};
    }
}

void CSMPlaceholderManager::ExpandAtCaret()
{
    if (!m_pInsertApp || !m_pStorage)
        return;
    try {
        Editor::IViewEdit *edit = m_pInsertApp->GetActiveViewEdit();
        if (!edit)
            return;
        Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        CTextPoint start = caret->GetDocAnchor();
        CTextPoint end = caret->GetDocCaret();
        if (end < start)
            std::swap(start, end);
        const std::wstring name = GetSnippetName(edit, start, end);
        if (name.empty())
            return;
        // The language is taken at the start, which GetSnippetName may just have moved to the
        // beginning of the word.
        const SSnippet snippet = m_pStorage->FindSnippet(name, GetTypesAt(start));
        if (snippet.sText.empty())
            return;
        InsertInto(edit, start, end, snippet.sText, nullptr);
    } catch (...) {
        // No active editing view, or an edit the editor refused: nothing happens.
    }
}

void CSMPlaceholderManager::InsertSnippet(const SSnippet &snippet)
{
    if (!m_pInsertApp)
        return;
    try {
        Editor::IViewEdit *edit = m_pInsertApp->GetActiveViewEdit();
        if (!edit)
            return;
        Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
        CTextPoint start = caret->GetDocAnchor();
        CTextPoint end = caret->GetDocCaret();
        if (end < start)
            std::swap(start, end);
        // Without a selection the whole word around the caret is replaced, whereas ExpandAtCaret
        // takes only the part before it. With the caret between "ab" and "cd", all of "abcd" goes.
        if (start == end) {
            start = WordStart(edit->GetDocBuffer(), end);
            end = WordEnd(edit->GetDocBuffer(), end);
        }
        if (snippet.sText.empty())
            return;
        InsertInto(edit, start, end, snippet.sText, nullptr);
    } catch (...) {
    }
}

bool CSMPlaceholderManager::InsertInto(Editor::IViewEdit *edit,
                                       const CTextPoint &start,
                                       const CTextPoint &end,
                                       const std::wstring &snippetText,
                                       CSMPlaceholder *fields)
{
    if (!edit)
        return false;
    Editor::CViewTextRange range = MakeRange(edit, start, end);
    if (!edit->CanChange(range))
        return false;
    int tabWidth = 4;
    bool spaces = false;
    EditorSettings(tabWidth, spaces);
    const std::wstring text = ConvertTabs(snippetText, tabWidth, spaces);
    Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    // Read before the edit. The text left of the start sets the indentation, and the replaced text
    // doesn't count towards it.
    const std::wstring indent = GetIndent(buffer->GetRangeText(CTextPoint(0, start.y), start, L"\n"), tabWidth, spaces);
    std::vector<SFieldMark> marks;
    const std::wstring expanded = ExpandText(text, indent, marks);
    // Tested before anything is deleted. A text made up only of markers also expands to nothing,
    // and then the selection stays as it is.
    if (expanded.empty())
        return false;

    Editor::ICaret *caret = edit->GetPositioning()->GetCaret();
    caret->SetSelection(range, 1);
    std::unique_ptr<Editor::IUndoGroup> undo = edit->GetUndoGroup();
    // Opened before the first edit, so that the deletion and the insertion are undone in one step.
    undo->Begin(edit, 0);
    if (!range.IsEmpty()) {
        undo->Add(edit->DeleteRange(range));
        range = MakeRange(edit, start, start);
    }
    undo->Add(edit->InsertText(range, expanded, 0));
    const int base = buffer->ToOffset(start);
    std::vector<SPlaceholderField> made;
    for (const SFieldMark &mark : marks) {
        // The start lies before the new text, so its offset is unchanged by the insertion and the
        // marks can be added to it. Each field begins empty, since its marker was cut out.
        const CTextPoint at = buffer->FromOffset(base + mark.nOffset);
        made.push_back(SPlaceholderField{at, at, mark.sName});
    }
    // With no fields the caret is set behind the text with nothing selected. Otherwise the fields
    // start only now, after both edits, as their positions refer to the finished text.
    if (made.empty()) {
        const CTextPoint after = caret->GetDocCaret();
        caret->SetDocSelection(after, after);
    } else if (fields) {
        fields->Start(made);
    } else {
        StartFields(made);
    }
    undo->End(1);
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
    return true;
}

} // namespace Clipvault
} // namespace TE
