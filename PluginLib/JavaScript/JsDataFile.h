#pragma once
// Reading a JavaScript library plug-in's data file: the file below the application
// folder, read once with the SAX reader into a holder. A file that cannot be opened is
// skipped; a malformed one ends at its fault, the elements before it kept.

#include "PluginLib/XmlSaxParser.h"

#include <QString>

#include <string>

namespace TE {
namespace SDK {
class IApplication;
}

namespace PluginLib {

enum class EDataFileRead {
    Read,     // the whole file went to the holder
    Missing,  // the file could not be opened; nothing was read
    Malformed // the file ended at a fault; the holder has what came before it
};

// Reads the file at relativePath below the application folder ("Plugins/SelectaData/
// jqac.xml"; a leading "/" is allowed) into the holder.
EDataFileRead ReadJsDataFile(SDK::IApplication *app,
                             const std::wstring &relativePath,
                             XML::IXmlElementHandler *holder);
// The same for a full path.
EDataFileRead ReadDataFileAt(const QString &path, XML::IXmlElementHandler *holder);
// The full path of a data file below the application folder.
QString JsDataFilePath(SDK::IApplication *app, const std::wstring &relativePath);

} // namespace PluginLib
} // namespace TE
