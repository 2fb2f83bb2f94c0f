#pragma once
// Zip archives made by a test: entries with their bytes, folders, links, any name.

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QByteArray>
#include <QFile>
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

// Spoils count bytes of the archive's data behind the first local header (30 bytes and
// the first entry's name), so the entry no longer unpacks.
inline bool SpoilZipData(const QString &path, int firstNameLength, int count = 8)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = file.readAll();
    const int from = 30 + firstNameLength;
    if (bytes.size() < from + count)
        return false;
    for (int i = from; i < from + count; ++i)
        bytes[i] = char(bytes[i] ^ 0x5a);
    return file.seek(0) && file.write(bytes) == bytes.size();
}
