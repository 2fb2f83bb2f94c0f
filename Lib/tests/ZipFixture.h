#pragma once
// Zip archives made by a test: entries with their bytes, folders, links, any name.

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QByteArray>
#include <QString>

#include <vector>

struct SZipEntry
{
    QString sName;
    QByteArray data;
    bool bLink = false;     // a symbolic link whose target is data
    unsigned nMode = 0100755; // unix mode stored with the entry
};

// Writes the entries in order; false when the archive could not be written.
inline bool WriteZip(const QString &path, const std::vector<SZipEntry> &entries)
{
    QuaZip zip(path);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const SZipEntry &entry : entries) {
        QuaZipNewInfo info(entry.sName);
        const unsigned mode = entry.bLink ? 0120777u : entry.nMode;
        info.externalAttr = quint32(mode) << 16;
        QuaZipFile file(&zip);
        if (!file.open(QIODevice::WriteOnly, info))
            return false;
        if (file.write(entry.data) != entry.data.size())
            return false;
        file.close();
        if (file.getZipError() != UNZ_OK)
            return false;
    }
    zip.close();
    return zip.getZipError() == UNZ_OK;
}
