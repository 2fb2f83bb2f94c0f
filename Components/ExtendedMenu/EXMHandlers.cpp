/*
 * Finds out whether the mouse is over a colour, a special character or an image address in the
 * document, and opens the matching picker for it. Check does the finding: it turns the point into
 * a character position, asks the parser what lies there and stores the range through Keep. Run
 * then looks up the picker command by its text and gives it that range, so it depends on an
 * earlier Check that returned true. An exception inside Check counts as nothing found.
 */
#include "Components/ExtendedMenu/EXMHandlers.h"

#include "Components/ToolTip/ImageToolTip.h"
#include "Interface/IApplication.h"
#include "Interface/ICommandsStorage.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IGRStructure.h"
#include "Interface/IMainFrame.h"
#include "Interface/IParserComponent.h"
#include "Interface/IValueFinder.h"
#include "Interface/IViewEdit.h"
#include "Lib/Exceptions.h"
#include "Lib/FileLink.h"
#include "Outside/Parser/PickerCommands.h"

#include <QDebug>
#include <QString>
#include <QStringList>

using TE::Base::CTextPoint;

namespace {

// A missing link anywhere in the chain ends in the same log line and a null result, which both Run
// methods take as nothing to do.
TE::SDK::ICommand *FindPicker(TE::SDK::IApplication *app, const std::wstring &text)
{
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    TE::SDK::ICommandsStorage *storage = frame ? frame->GetCommandsStorage() : nullptr;
    TE::SDK::ICommand *command = storage ? storage->FindCommandByText(text) : nullptr;
    if (!command) {
        // The parser registers the pickers; without it the button does nothing.
        qInfo().noquote() << QStringLiteral("Extended menu: no \"%1\" command").arg(QString::fromStdWString(text));
        return nullptr;
    }
    TE_CHECK_VALID(command);
    return command;
}

} // namespace

// The position is filled in even when the answer is false, so it may be used only after true.
bool CEXMHandlerBase::CharacterAt(TE::Editor::IViewEdit *edit, const QPoint &point, CTextPoint &position)
{
    // This gives the boundary nearest to the point. Over the right half of character 4 it is 5,
    // which the step back below turns into 4 again.
    position = edit->GetPosFromPoint(point);
    TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
    if (!buffer || position.y < 0 || position.y >= buffer->GetLinesCount() || !edit->IsLineShown(position.y))
        return false;
    // The nearest boundary may lie after the character the point is over.
    if (position.x > 0 && edit->GetCharRect(position).left() > point.x())
        --position.x;
    // The rectangle is fetched again because the position may have moved. Its height rejects
    // points above or below the line.
    const QRect cell = edit->GetCharRect(position);
    if (point.y() < cell.top() || point.y() > cell.bottom())
        return false;
    // A line of ten characters accepts 0 to 9; position 10 is the line's end, where there is no
    // character.
    return position.x >= 0 && position.x < buffer->GetLineLength(position.y);
}

void CEXMHandlerBase::Keep(TE::Editor::IViewEdit *edit, const CTextPoint &start, const CTextPoint &end)
{
    m_start = start;
    m_end = end;
    m_anchor = edit->GetCharRect(start).topLeft();
}

// ---- colour and special character

bool CValueIEXMHandler::Check(int x, int y)
{
    try {
        TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
        if (!edit)
            return false;
        CTextPoint position;
        if (!CharacterAt(edit, QPoint(x, y), position))
            return false;
        auto parser = m_pApp->GetComponentAs<TE::SyntaxParser::IParserComponent>(L"IParserComponent");
        TE::SyntaxParser::IValueFinder *finder = parser ? parser->GetValueFinder() : nullptr;
        // Start and end are the same position, so the finder is asked for a value at that one
        // character. The range it reports afterwards covers the whole value.
        if (!finder || !finder->Find(position, position, m_nKind))
            return false;
        CTextPoint start;
        CTextPoint end;
        finder->GetFoundRange(start, end);
        Keep(edit, start, end);
        Found(finder);
        return true;
    } catch (...) {
        return false;
    }
}

void CValueIEXMHandler::Run(int x, int y)
{
    TE::SDK::ICommand *command = FindPicker(m_pApp, m_sCommand);
    // Casting null gives null, so a missing command and a command of another kind both end here
    // without effect.
    auto *picker = dynamic_cast<TE::SyntaxParser::CRangePickerCommand *>(command);
    if (picker)
        picker->Pick(x, y + 13, m_start, m_end);
}

CColorIEXMHandler::CColorIEXMHandler(TE::SDK::IApplication *app)
    : CValueIEXMHandler(app, TE::SyntaxParser::IValueFinder::Colour, L"Color")
{}


void CColorIEXMHandler::Found(TE::SyntaxParser::IValueFinder *finder)
{
    // Check calls this straight after its own search, while the finder still holds that result.
    m_nColor = finder->GetColor();
}

CSpecCharIEXMHandler::CSpecCharIEXMHandler(TE::SDK::IApplication *app)
    : CValueIEXMHandler(app, TE::SyntaxParser::IValueFinder::SpecialCharacter, L"Special character")
{}

// ---- image

std::wstring CImageIEXMHandler::Address(const std::wstring &value, size_t &offset)
{
    // Strips the quotes around an address in a style value and counts how far it moved. For
    // background-image:url('a.png') the quote is at 21, so the result is "a.png" with offset 22. A
    // value without "image" or without quotes is returned whole with offset 0, and a lone quote
    // takes everything after it.
    std::wstring text = value;
    offset = 0;
    for (wchar_t quote : {L'\'', L'"'}) {
        const size_t first = text.find(quote);
        if (first == std::wstring::npos || text.find(L"image") == std::wstring::npos)
            continue;
        const size_t last = text.rfind(quote);
        const size_t length = last > first ? last - first - 1 : text.size() - first - 1;
        text = text.substr(first + 1, length);
        offset += first + 1;
    }
    return text;
}

bool CImageIEXMHandler::Check(int x, int y)
{
    try {
        TE::Editor::IViewEdit *edit = m_pApp ? m_pApp->GetActiveViewEdit() : nullptr;
        if (!edit)
            return false;
        CTextPoint position;
        if (!CharacterAt(edit, QPoint(x, y), position))
            return false;
        TE::SDK::IDocManager *documents = m_pApp->GetDocManager();
        TE::SDK::IStandartDocument *document = documents ? documents->GetActiveStandartDocument() : nullptr;
        auto parser = m_pApp->GetComponentAs<TE::SyntaxParser::IParserComponent>(L"IParserComponent");
        if (!document || !parser)
            return false;
        TE::SyntaxParser::GRDocumentPtr parsed = parser->GetDocManager()->FindDocument(document);
        TE::SyntaxParser::IStructureKeeper *keeper = parsed ? parsed->GetStructureKeeper() : nullptr;
        if (!keeper)
            return false;
        // The parts run from outer to inner, so the last must be the value under the mouse and the
        // one before it the attribute's name.
        const std::vector<TE::SyntaxParser::STagPart> parts = keeper->GetTagPartsAt(position);
        if (parts.size() < 2)
            return false;
        const TE::SyntaxParser::STagPart &value = parts.back();
        const TE::SyntaxParser::STagPart &name = parts[parts.size() - 2];
        if (value.m_eKind != TE::SyntaxParser::STagPart::AttributeValue || !value.m_bValid
            || name.m_eKind != TE::SyntaxParser::STagPart::AttributeName)
            return false;
        if (name.m_sText != L"src" && name.m_sText != L"background" && name.m_sText != L"style")
            return false;
        // Only a value on one line: its address is replaced in place.
        if (value.m_ptStart.y != value.m_ptEnd.y)
            return false;
        size_t offset = 0;
        const std::wstring address = Address(value.m_sText, offset);
        // Nothing in a document makes the program fetch: addresses are never resolved.
        if (address.empty() || CImageTTHandler::IsRemote(address))
            return false;
        // The resolved path serves only to judge the file type; the range kept below covers the
        // address as written.
        const std::wstring path = ResolveFilePath(address, CFileLink::Relative, std::wstring());
        // The last piece is the extension, "png" for "img/a.b.png". The test for a dot is needed
        // because a file named just "png" would also split into that one piece.
        const QStringList parts2 = QString::fromStdWString(path).split(QLatin1Char('.'), Qt::SkipEmptyParts);
        if (!QString::fromStdWString(path).contains(QLatin1Char('.')) || parts2.isEmpty())
            return false;
        static const QStringList images{QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("gif"),
                                        QStringLiteral("bmp"), QStringLiteral("png")};
        if (!images.contains(parts2.last()))
            return false;
        // The value's range holds its quotes; the address inside them is what changes.
        const int quoted = value.m_ptEnd.x - value.m_ptStart.x > int(value.m_sText.size()) ? 1 : 0;
        // If "a.png" stands in quotes from column 10, its range is 7 wide against 5 characters of
        // text, so quoted is 1 and the kept range runs from 11 to 16.
        const CTextPoint start(value.m_ptStart.x + quoted + int(offset), value.m_ptStart.y);
        Keep(edit, start, CTextPoint(start.x + int(address.size()), start.y));
        return true;
    } catch (...) {
        return false;
    }
}

void CImageIEXMHandler::Run(int, int)
{
    TE::SDK::ICommand *command = FindPicker(m_pApp, L"Image");
    if (!command)
        return;
    TE::Editor::IViewEdit *edit = m_pApp->GetActiveViewEdit();
    TE_CHECK_VALID(edit);
    // The command is given no range and works on the selection, so this must come before Execute.
    // The command is looked up first, so the user's selection stays untouched when there is none.
    edit->GetPositioning()->GetCaret()->SetDocSelection(m_start, m_end);
    command->Execute(0);
}
