#include "PluginLib/HelpHandlerBase.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Lib/MessageBox.h"
#include "Lib/XML/XMLParser.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QMessageBox>
#include <QThread>

namespace TE {
namespace DynHelp {

namespace {

void ShowWarning(TE::SDK::IApplication *app, const QString &message)
{
    TE::SDK::IMainFrame *frame = app ? app->GetMainFrame() : nullptr;
    QWidget *parent = frame ? frame->GetMainWindow() : nullptr;
    TE::Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"), message, QMessageBox::Ok,
                          QMessageBox::Ok);
}

} // namespace

void PostHelpIndexWarning(TE::SDK::IApplication *app, const QString &text)
{
    QCoreApplication *gui = QCoreApplication::instance();
    if (!gui)
        return;
    if (QThread::currentThread() == gui->thread()) {
        ShowWarning(app, text);
        return;
    }
    QMetaObject::invokeMethod(gui, [app, text] { ShowWarning(app, text); }, Qt::QueuedConnection);
}

bool ReadXmlDataFile(TE::SDK::IApplication *app, const std::wstring &path, TE::XML::IXmlElementHandler *handler,
                     bool warn)
{
    QString name = QString::fromStdWString(path);
    if (QDir::isRelativePath(name))
        name = QString::fromStdWString(app ? app->GetAppPath() : std::wstring()) + name;
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    TE::XML::CXmlSaxParser reader;
    reader.Clear();
    reader.GetReader().setDevice(&file);
    try {
        reader.Parse(handler);
    } catch (const TE::XML::CXmlError &error) {
        reader.GetReader().setDevice(nullptr);
        if (warn)
            PostHelpIndexWarning(app, error.GetQText());
        return false;
    } catch (...) {
        reader.GetReader().setDevice(nullptr);
        throw;
    }
    reader.GetReader().setDevice(nullptr);
    return true;
}

CHelpHandlerBase::CHelpHandlerBase(TE::SDK::IApplication *app)
    : m_pApp(app)
{}

CHelpHandlerBase::~CHelpHandlerBase() = default;

bool CHelpHandlerBase::LoadHelpIndex(const std::wstring &relativePath)
{
    const std::wstring folder = m_pApp ? m_pApp->GetAppPath() : std::wstring();
    return ReadXmlDataFile(m_pApp, folder + relativePath, this, m_bWarnOnMalformed);
}

std::wstring CHelpHandlerBase::GetHelpLink(const std::wstring &symbol, const std::wstring &title)
{
    const std::wstring lowerTitle = ToLowerText(title);
    const auto range = m_index.equal_range(ToLowerText(symbol));
    for (auto it = range.first; it != range.second; ++it) {
        const std::wstring name = ToLowerText(it->second.display);
        if (lowerTitle.compare(0, name.size(), name) == 0)
            return FindMappedString(it->second, L"online");
    }
    return {};
}

std::wstring CHelpHandlerBase::FindMappedString(const SHelpIndexEntry &entry, const std::wstring &key)
{
    const auto it = entry.links.find(key);
    return it == entry.links.end() ? std::wstring() : it->second;
}

std::wstring CHelpHandlerBase::ToLowerText(const std::wstring &text)
{
    return QString::fromStdWString(text).toLower().toStdWString();
}

void CHelpHandlerBase::AddEntry(const std::wstring &name, SHelpIndexEntry entry)
{
    // A multimap puts an equal key after those it holds.
    m_index.emplace(ToLowerText(name), std::move(entry));
}

} // namespace DynHelp
} // namespace TE
