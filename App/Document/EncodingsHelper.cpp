/*
 * Answers the native dialogs' questions about encodings by walking the list that the encoding
 * component holds. Names tie the calls together: a name handed out by the name list or by
 * detection is the string that decoding later looks up, compared exactly. Without a component,
 * every query gives an empty result.
 */
#include "App/Document/EncodingsHelper.h"

#include "App/Document/EncodingGuess.h"
#include "Interface/IEncoding.h"
#include "nativedlg/TextFile.h"

#include <QFile>

using TE::Encoding::IEnc;

std::map<std::wstring, int> CEncodingsHelper::GetEncodingNames()
{
    std::map<std::wstring, int> names;
    if (m_pEncodings) {
        for (IEnc *encoding : m_pEncodings->GetEncodings())
            names.emplace(encoding->GetName().toStdWString(), encoding->GetMib());
    }
    return names;
}

void CEncodingsHelper::DecodeBytes(std::wstring &text, const std::string &bytes, const std::wstring &name)
{
    text.clear();
    if (IEnc *encoding = Find(name))
        text = encoding->Decode(IEnc::StringBuffer(bytes.data(), int(bytes.size())));
}

void CEncodingsHelper::DetectFileEncoding(std::wstring &name, const std::wstring &path)
{
    name.clear();
    QFile file(QString::fromStdWString(path));
    QString error;
    if (!m_pEncodings || !OpenRegularFile(file, error))
        return;
    // The whole file is read into memory, and both the binary test and the detection work on that
    // one copy.
    const QByteArray data = file.readAll();
    // A binary file has no encoding to show.
    if (TE::Encoding::IsBinaryContent(data))
        return;
    const IEnc::StringBuffer bytes(data);
    if (IEnc *found = m_pEncodings->DetectEncoding(bytes, path, 0))
        name = found->GetName().toStdWString();
}

// The first encoding with this number wins. A number that no encoding has leaves the name empty,
// since it is cleared before the search.
void CEncodingsHelper::GetEncodingName(std::wstring &name, int mib)
{
    name.clear();
    if (!m_pEncodings)
        return;
    for (IEnc *encoding : m_pEncodings->GetEncodings()) {
        if (encoding->GetMib() == mib) {
            name = encoding->GetName().toStdWString();
            return;
        }
    }
}

IEnc *CEncodingsHelper::Find(const std::wstring &name) const
{
    if (!m_pEncodings)
        return nullptr;
    for (IEnc *encoding : m_pEncodings->GetEncodings()) {
        if (encoding->GetName().toStdWString() == name)
            return encoding;
    }
    return nullptr;
}
