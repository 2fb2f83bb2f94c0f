// A stand-in for libnativedlg.so that tests copy into a sandboxed application folder:
// its dialogs answer from "nativedlg-answers.json" beside it and append what they were
// given to "nativedlg-seen.json".

#include "nativedlg/nativedlg.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <dlfcn.h>

namespace {

// Asks the dynamic loader which file holds this very function, which gives the folder of the
// loaded library, whatever the working folder or the executable's place. Each sandbox thus has its
// own answers and records.
QString OwnFolder()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void *>(&OwnFolder), &info) || !info.dli_fname)
        return QString();
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

// A missing file, broken JSON and an absent key all end as an empty object, which both dialogs
// take as "no answer" and return 0.
QJsonObject Answer(const QString &call)
{
    QFile file(OwnFolder() + QStringLiteral("/nativedlg-answers.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object().value(call).toObject();
}

void Record(const QJsonObject &seen)
{
    const QString path = OwnFolder() + QStringLiteral("/nativedlg-seen.json");
    // A JSON array cannot be extended in place, so the old calls are read, the new one is added
    // and the whole file is written again. A missing file starts an empty array.
    QJsonArray calls;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly))
        calls = QJsonDocument::fromJson(file.readAll()).array();
    // The same QFile is opened again for writing below, which fails while it is still open for
    // reading.
    file.close();
    calls.append(seen);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(QJsonDocument(calls).toJson());
}

} // namespace

extern "C" {

Q_DECL_EXPORT int OpenFiles(const std::map<std::wstring, int> &rememberedEncodings,
                            const std::wstring &filter,
                            TE::SDK::IEncodingsHelper *,
                            std::wstring &encoding,
                            std::vector<std::wstring> &files,
                            const std::wstring &)
{
    QJsonObject seen;
    seen[QStringLiteral("call")] = QStringLiteral("OpenFiles");
    QJsonObject remembered;
    for (const auto &entry : rememberedEncodings)
        remembered[QString::fromStdWString(entry.first)] = entry.second;
    seen[QStringLiteral("remembered")] = remembered;
    seen[QStringLiteral("encoding")] = QString::fromStdWString(encoding);
    seen[QStringLiteral("filter")] = QString::fromStdWString(filter);
    // Recorded before the answer is looked up, so a call that returns 0 is seen too, and with the
    // encoding the caller passed in, not the one the answer puts there.
    Record(seen);
    const QJsonObject answer = Answer(QStringLiteral("open"));
    if (answer.isEmpty())
        return 0;
    // Unlike in SaveFile, an answer without "encoding" empties the caller's value. With {"open":
    // {"encoding": "UTF-8", "files": ["/a", "/b"]}} the caller gets UTF-8, two more entries in
    // files and the result 1.
    encoding = answer.value(QStringLiteral("encoding")).toString().toStdWString();
    for (const QJsonValue &file : answer.value(QStringLiteral("files")).toArray())
        files.push_back(file.toString().toStdWString());
    return 1;
}

Q_DECL_EXPORT int SaveFile(TE::SDK::IEncodingsHelper *,
                           const std::wstring &defaultExtension,
                           const std::wstring &fileName,
                           const std::wstring &filter,
                           std::wstring &encoding,
                           std::wstring &lineEnd,
                           std::vector<std::wstring> &paths)
{
    QJsonObject seen;
    seen[QStringLiteral("call")] = QStringLiteral("SaveFile");
    seen[QStringLiteral("defaultExtension")] = QString::fromStdWString(defaultExtension);
    seen[QStringLiteral("fileName")] = QString::fromStdWString(fileName);
    seen[QStringLiteral("filter")] = QString::fromStdWString(filter);
    seen[QStringLiteral("encoding")] = QString::fromStdWString(encoding);
    seen[QStringLiteral("lineEnd")] = QString::fromStdWString(lineEnd);
    // As in OpenFiles, this must come before encoding and lineEnd are overwritten, so that the
    // record holds what the caller proposed.
    Record(seen);
    const QJsonObject answer = Answer(QStringLiteral("save"));
    if (answer.isEmpty())
        return 0;
    // What the answer leaves out stays as the caller gave it.
    if (answer.contains(QStringLiteral("encoding")))
        encoding = answer.value(QStringLiteral("encoding")).toString().toStdWString();
    if (answer.contains(QStringLiteral("lineEnd")))
        lineEnd = answer.value(QStringLiteral("lineEnd")).toString().toStdWString();
    // Paths are added behind whatever the vector already holds; an answer without "files" adds
    // none and still returns 1.
    for (const QJsonValue &path : answer.value(QStringLiteral("files")).toArray())
        paths.push_back(path.toString().toStdWString());
    return 1;
}
}
