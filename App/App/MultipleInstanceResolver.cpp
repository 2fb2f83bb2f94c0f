#include "App/App/MultipleInstanceResolver.h"

#include "App/App/DocManager.h"

#include <QFileInfo>

bool CMultipleInstanceResolver::Check(const QStringList &arguments)
{
    m_files.clear();
    for (int i = 1; i < arguments.size(); ++i) {
        const QString &arg = arguments.at(i);
        if (arg.startsWith(QLatin1Char('-')))
            continue;
        m_files << QFileInfo(arg).absoluteFilePath();
    }
    return true;
}

int CMultipleInstanceResolver::OpenFiles(CTEDocManager &docManager)
{
    int opened = 0;
    for (const QString &path : qAsConst(m_files)) {
        if (docManager.OpenDocument(path, nullptr, 1))
            ++opened;
    }
    return opened;
}
