/*
 * Finds places in files and opens them for "Go to Corresponding File" handlers. OpenAtFirstMatch
 * has the document manager open a path, takes the active view's buffer, has FirstMatchingLine scan
 * it and passes the hit to PlaceCaret. FindEntryIgnoringCase turns a loosely spelt name into the
 * path of an entry on disk, and ConnectCorrespondingFile subscribes the handler to the parser
 * component's request. No state is kept between calls.
 */
#include "PluginLib/Framework/NavigationHelpers.h"

#include "Interface/IApplication.h"
#include "Interface/IDocBuffer.h"
#include "Interface/IDocManager.h"
#include "Interface/IParserComponent.h"
#include "Interface/IViewEdit.h"
#include "PluginLib/ComponentQuery.h"

#include <QDir>
#include <QRegularExpression>
#include <QString>

namespace TE {
namespace PluginLib {

boost::signals2::connection ConnectCorrespondingFile(SDK::IApplication *app,
                                                     std::function<int()> handler)
{
    return SDK::QueryComponent<SyntaxParser::IParserComponent>(app, L"IParserComponent")
        ->sigCorrespondingFile.connect(std::move(handler));
}

int FirstMatchingLine(Editor::IDocBuffer *buffer, const QRegularExpression &pattern, bool lowerCase)
{
    // A null buffer or an invalid pattern counts as no match, so callers need only test for a
    // negative line.
    if (!buffer || !pattern.isValid())
        return -1;
    for (int line = 0; line < buffer->GetLinesCount(); ++line) {
        QString text = QString::fromStdWString(buffer->GetLineText(line));
        // Only the line is lowered, so the pattern itself has to be written in lower case to
        // match.
        if (lowerCase)
            text = text.toLower();
        if (pattern.match(text).hasMatch())
            return line;
    }
    return -1;
}

void PlaceCaret(Editor::IViewEdit *edit, const Base::CTextPoint &at)
{
    if (!edit)
        return;
    edit->GetPositioning()->GetCaret()->SetDocSelection(at, at);
    edit->GetPositioning()->GetScroller()->EnsureCaretVisible();
}

QString FindEntryIgnoringCase(const QString &folder, const QString &name, bool folders)
{
    // Only direct entries of the folder are compared, so a name with a slash in it could never
    // match.
    if (folder.isEmpty() || name.isEmpty() || name.contains(QLatin1Char('/')))
        return QString();
    const QDir dir(folder);
    const QStringList entries
        = dir.entryList((folders ? QDir::Dirs : QDir::Files) | QDir::NoDotAndDotDot | QDir::Hidden);
    // The exact spelling is tried before the loose loop: with "Index.php" and "index.php" both
    // present, asking for "index.php" must not return the other one.
    if (entries.contains(name))
        return dir.filePath(name);
    for (const QString &entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return QString();
}

bool OpenAtFirstMatch(SDK::IApplication *app,
                      const QString &path,
                      const QRegularExpression &pattern,
                      bool lowerCase)
{
    SDK::IDocManager *documents = app ? app->GetDocManager() : nullptr;
    if (!documents || path.isEmpty())
        return false;
    try {
        if (!documents->OpenFile(path.toStdWString(), nullptr))
            return false;
    } catch (...) {
        return false;
    }
    // The file is already open here, so an exception while searching or moving the caret still
    // ends in true; only a missing view or buffer gives false.
    try {
        Editor::IViewEdit *edit = app->FindActiveViewEdit();
        Editor::IDocBuffer *buffer = edit ? edit->GetDocBuffer() : nullptr;
        if (!buffer)
            return false;
        const int line = FirstMatchingLine(buffer, pattern, lowerCase);
        if (line >= 0)
            PlaceCaret(edit, Base::CTextPoint(buffer->GetLineLength(line), line));
    } catch (...) {
    }
    return true;
}

} // namespace PluginLib
} // namespace TE
