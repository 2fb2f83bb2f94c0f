#include "App/App/PathNavigator.h"

#include "App/Document/DocPath.h"
#include "Interface/IApplication.h"
#include "Interface/IDocManager.h"
#include "Interface/IDocument.h"
#include "Interface/IMainFrame.h"
#include "Interface/IViewEdit.h"
#include "Lib/MessageBox.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeDatabase>
#include <QUrl>

#include <algorithm>
#include <exception>

using namespace TE::SDK;

namespace {

// Names the desktop runs, or hands to an interpreter or installer, rather than shows.
const char *const kProgramSuffixes[] = {
    "desktop", "sh",  "bash", "zsh", "ksh", "csh", "tcsh", "fish", "command", "run",
    "bin", "appimage", "py",  "pyw", "pl",  "rb",  "jar",  "exe",  "com",     "bat",
    "cmd", "msi",      "ps1", "vbs", "vbe", "wsf", "scr",  "cpl",
};

const char *const kProgramMimeTypes[] = {
    "application/x-executable",
    "application/x-sharedlib",
    "application/x-shellscript",
    "application/x-desktop",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/x-msi",
    "application/x-perl",
    "application/x-ruby",
    "text/x-python",
    "application/x-java-archive",
    "application/java-archive",
};

// "#!" starts a script, "\x7fELF" a Linux program, "MZ" a program of another system.
bool HasProgramMagic(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(4);
    return head.startsWith("#!") || head.startsWith("\x7f" "ELF") || head.startsWith("MZ");
}

} // namespace

int CPathNavigator::Navigate(const SNavigationTarget &target, int flag)
{
    const QString text = QString::fromStdWString(target.sPath);
    if (target.nIsAddress)
        return OpenAddress(text);

    const QString path = LocalPath(text);
    if (path.isEmpty())
        return 0;
    if (IDocManager *docs = m_pApp ? m_pApp->GetDocManager() : nullptr) {
        for (IFileType *type : docs->GetFileTypes()) {
            if (IsFileOfType(type, path))
                return OpenInIde(path, target, flag);
        }
    }
    // Pipes, sockets and devices are nothing to show.
    const QFileInfo info(path);
    if (!info.isFile() && !info.isDir())
        return 0;
    return OpenWithDesktop(path);
}

bool CPathNavigator::CanRunAsProgram(const QString &path)
{
    const QFileInfo info(path);
    // A folder opens in the file manager; a missing or special file is not opened at all.
    if (!info.isFile())
        return false;
    if (info.isExecutable())
        return true;
    const QString name = info.fileName();
    for (const char *suffix : kProgramSuffixes) {
        if (name.endsWith(QLatin1Char('.') + QLatin1String(suffix), Qt::CaseInsensitive))
            return true;
    }
    if (HasProgramMagic(path))
        return true;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const char *mime : kProgramMimeTypes) {
        if (type.inherits(QLatin1String(mime)))
            return true;
    }
    return false;
}

bool CPathNavigator::IsFileOfType(IFileType *type, const QString &path)
{
    if (!type || type->m_nValid != TE::Base::IBase::Alive)
        return false;
    const QString name = QFileInfo(path).fileName();
    try {
        for (const std::wstring &extension : type->GetExtensions()) {
            QString suffix = QString::fromStdWString(extension);
            if (suffix.startsWith(QLatin1Char('.')))
                suffix.remove(0, 1);
            // A name that is only the extension (".php") is a hidden file, not of the type.
            if (!suffix.isEmpty() && name.size() > suffix.size() + 1
                && name.endsWith(QLatin1Char('.') + suffix, Qt::CaseInsensitive))
                return true;
        }
    } catch (const std::exception &) {
        // A type that cannot say its extensions claims nothing.
    }
    return false;
}

QString CPathNavigator::LocalPath(const QString &text)
{
    if (text.isEmpty())
        return {};
    QString local = text;
    if (text.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) {
        const QUrl url(text, QUrl::TolerantMode);
        const QString host = url.host();
        if (!url.isValid() || (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0))
            return {};
        // toLocalFile would keep "localhost" as a folder name.
        local = url.path(QUrl::FullyDecoded);
        if (local.isEmpty())
            return {};
    }
    local = TE::Doc::ToNativePath(local);
    return QDir::cleanPath(QFileInfo(local).absoluteFilePath());
}

int CPathNavigator::OpenAddress(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    // An address may still name a local file, and the desktop would run a program.
    if (url.isLocalFile() || url.scheme().isEmpty()) {
        const QString local = url.isLocalFile() ? url.toLocalFile() : url.path();
        if (!local.isEmpty() && CanRunAsProgram(local) && !ConfirmRun(local))
            return 1;
    }
    // A malformed address opens nothing; the caller is not told.
    if (url.isValid() && !url.isEmpty())
        QDesktopServices::openUrl(url);
    return 1;
}

int CPathNavigator::OpenWithDesktop(const QString &path)
{
    if (CanRunAsProgram(path) && !ConfirmRun(path))
        return 0;
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    return 1;
}

int CPathNavigator::OpenInIde(const QString &path, const SNavigationTarget &target, int flag)
{
    // Only a file holds a document; reading a pipe or a device would never end.
    if (!QFileInfo(path).isFile())
        return 0;
    IDocManager *docs = m_pApp->GetDocManager();
    IDocument *document = nullptr;
    try {
        document = docs->OpenDocument(path.toStdWString(), nullptr, flag);
    } catch (const std::exception &) {
        document = nullptr;
    }
    SetLastDocument(document);
    // No document (a refused large file, a handler took the file over): callers read
    // GetLastDocument after a non-zero answer, so it must not be 1.
    if (!document)
        return 0;
    if (flag)
        PlaceCaret(target);
    return 1;
}

void CPathNavigator::PlaceCaret(const SNavigationTarget &target)
{
    try {
        auto *view = dynamic_cast<IStandartView *>(m_pLastDocument->GetActiveView());
        TE::Editor::IViewEdit *edit = view ? view->GetViewEdit() : nullptr;
        if (!edit)
            return;
        TE::Editor::IDocBuffer *buffer = edit->GetDocBuffer();
        TE::CTextPoint at;
        if (target.nLine != -1) {
            // A line or column past the text lands at its end: a reference may be older
            // than the file it points into.
            if (buffer->GetLinesCount() <= 0)
                return;
            at = buffer->ClampPos(TE::CTextPoint(target.nColumn, target.nLine));
        } else {
            if (target.sAnchor.empty())
                return;
            const QString text = QString::fromStdWString(buffer->GetWholeText(L"\n"));
            const int found = text.indexOf(QLatin1Char('"') + QString::fromStdWString(target.sAnchor));
            if (found < 0)
                return;
            at = buffer->FromOffset(found);
        }
        TE::Editor::IPositioning *positioning = edit->GetPositioning();
        positioning->GetCaret()->SetDocSelection(at, at);
        positioning->GetScroller()->EnsureVisible(TE::Editor::IScroller::ModeCaret);
    } catch (...) {
        // The document stays open with the caret where it was.
    }
}

void CPathNavigator::SetLastDocument(IDocument *document)
{
    m_lastDocumentGone.disconnect();
    m_pLastDocument = document;
    // A closed document must not be handed out afterwards.
    if (document) {
        m_lastDocumentGone = document->sigDocDestroy.connect([this](IDocument *gone) {
            if (gone == m_pLastDocument)
                m_pLastDocument = nullptr;
        });
    }
}

bool CPathNavigator::ConfirmRun(const QString &path) const
{
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    QWidget *parent = frame ? frame->GetMainWindow() : nullptr;
    const int answer = TE::Base::ShowMessage(parent,
                                             QMessageBox::Warning,
                                             QStringLiteral("Open File"),
                                             QStringLiteral("The file ") + QDir::toNativeSeparators(path)
                                                 + QStringLiteral(" can run as a program.\nOpen it anyway?"),
                                             QMessageBox::Yes | QMessageBox::No,
                                             QMessageBox::No);
    return answer == QMessageBox::Yes;
}
