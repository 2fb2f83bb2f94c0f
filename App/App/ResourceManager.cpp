#include "App/App/ResourceManager.h"

#include <QFile>
#include <QString>

void CResourceManager::Init(TE::SDK::IApplication *app)
{
    m_pApp = app;
}

void CResourceManager::ReloadAndNotify() {}

QIcon CResourceManager::GetIcon(const std::wstring &key)
{
    const QString path = QStringLiteral(":/res/interfaceicons/") + QString::fromStdWString(key)
                         + QStringLiteral(".ico");
    return QFile::exists(path) ? QIcon(path) : QIcon();
}
