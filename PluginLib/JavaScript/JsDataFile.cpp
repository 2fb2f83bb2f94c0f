/*
 * Builds a data file's full path under the application folder and streams that file through the
 * SAX reader into the caller's holder. The outcome comes back as a value, with the parser's
 * CXmlError turned into Malformed.
 */
#include "PluginLib/JavaScript/JsDataFile.h"

#include "Interface/IApplication.h"
#include "Lib/XML/XMLParser.h"

#include <QDir>
#include <QFile>

namespace TE {
namespace PluginLib {

QString JsDataFilePath(SDK::IApplication *app, const std::wstring &relativePath)
{
    QString relative = QString::fromStdWString(relativePath);
    // QDir::filePath returns an absolute path unchanged, so a leading slash would bypass the
    // application folder; "/Plugins/a.xml" becomes "Plugins/a.xml".
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    const QString folder = app ? QString::fromStdWString(app->GetAppPath()) : QString();
    return folder.isEmpty() ? relative : QDir(folder).filePath(relative);
}

EDataFileRead ReadDataFileAt(const QString &path, XML::IXmlElementHandler *holder)
{
    QFile file(path);
    // A null holder is reported as Missing too, before the file is opened.
    if (!holder || !file.open(QIODevice::ReadOnly))
        return EDataFileRead::Missing;
    XML::CXmlSaxParser reader;
    reader.GetReader().setDevice(&file);
    try {
        reader.Parse(holder);
    } catch (const XML::CXmlError &) {
        return EDataFileRead::Malformed;
    }
    return EDataFileRead::Read;
}

EDataFileRead ReadJsDataFile(SDK::IApplication *app,
                             const std::wstring &relativePath,
                             XML::IXmlElementHandler *holder)
{
    return ReadDataFileAt(JsDataFilePath(app, relativePath), holder);
}

} // namespace PluginLib
} // namespace TE
