// Free helpers that the SDK headers declare.

#include "Interface/IApplication.h"
#include "Interface/IPreferences.h"

#include <QCoreApplication>
#include <QString>

namespace TE {
namespace SDK {

IApplication *GetApplication()
{
    return dynamic_cast<IApplication *>(QCoreApplication::instance());
}

int WStringToInt(const std::wstring &text, int base)
{
    bool ok = false;
    const int value = QString::fromStdWString(text).trimmed().toInt(&ok, base);
    return ok ? value : 0;
}

} // namespace SDK
} // namespace TE
