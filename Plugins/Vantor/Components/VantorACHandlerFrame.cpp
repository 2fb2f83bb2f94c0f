#include "Plugins/Vantor/Components/VantorACHandlerFrame.h"

#include "Interface/IApplication.h"
#include "Lib/XML/XMLParser.h"
#include "PluginLib/HelpHandlerBase.h"
#include "PluginLib/XmlSaxParser.h"

#include <QDir>
#include <QFile>

namespace TE {
namespace Vantor {

bool ReadDataFile(SDK::IApplication *app,
                  const std::wstring &path,
                  XML::IXmlElementHandler *handler)
{
    QString file = QString::fromStdWString(path);
    if (QDir::isRelativePath(file))
        file = QString::fromStdWString(app ? app->GetAppPath() : std::wstring()) + file;
    QFile data(file);
    if (!data.open(QIODevice::ReadOnly))
        return false;
    XML::CXmlSaxParser reader;
    reader.GetReader().setDevice(&data);
    try {
        reader.Parse(handler);
    } catch (const XML::CXmlError &error) {
        reader.GetReader().setDevice(nullptr);
        DynHelp::PostHelpIndexWarning(app, error.GetQText());
        return false;
    } catch (...) {
        reader.GetReader().setDevice(nullptr);
        throw;
    }
    reader.GetReader().setDevice(nullptr);
    return true;
}

CVantorACHandler::CVantorACHandler(SDK::IApplication *app, const std::wstring &name)
    : m_pApp(app)
    , m_sName(name)
{}

void CVantorACHandler::GetItemsForChar(SyntaxParser::ACItems &items,
                                       const Base::CTextPoint &pos,
                                       wchar_t)
{
    GetItems(items, pos.x, pos.y);
}

void CVantorACHandler::GetItemsFor(SyntaxParser::ACItems &items,
                                   int column,
                                   int line,
                                   const SyntaxParser::ACItemPtr &)
{
    GetItems(items, column, line);
}

bool CVantorACHandler::IsVantorItem(const SyntaxParser::ACItemPtr &item)
{
    return item && item->GetGroup() == L"Vantor";
}

} // namespace Vantor
} // namespace TE
