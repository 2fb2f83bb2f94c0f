#pragma once
// The encodings the program knows (one per Qt text codec, named by the codec and numbered
// by its MIB), the default encoding and line break, and encoding detection.

#include "Lib/Exceptions.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <string>
#include <vector>

namespace TE {
namespace Encoding {

class IEnc : public TE::Base::IBase
{
public:
    // Bytes handed to and returned by the encoders; one 0 byte follows them.
    class StringBuffer
    {
    public:
        StringBuffer() = default;
        StringBuffer(const char *data, int size) { Assign(data, size); }
        explicit StringBuffer(const QByteArray &bytes) { Assign(bytes.constData(), bytes.size()); }
        StringBuffer(const StringBuffer &other) { Assign(other.m_pData, other.m_nSize); }
        StringBuffer &operator=(const StringBuffer &other)
        {
            if (this != &other)
                Assign(other.m_pData, other.m_nSize);
            return *this;
        }
        ~StringBuffer() { delete[] m_pData; }

        const char *GetData() const { return m_pData ? m_pData : ""; }
        int GetSize() const { return m_nSize; }
        QByteArray ToByteArray() const { return QByteArray(GetData(), m_nSize); }

    private:
        void Assign(const char *data, int size)
        {
            delete[] m_pData;
            m_nSize = size > 0 ? size : 0;
            m_pData = new char[size_t(m_nSize) + 1];
            for (int i = 0; i < m_nSize; ++i)
                m_pData[i] = data[i];
            m_pData[m_nSize] = 0;
        }

        char *m_pData = nullptr;
        int m_nSize = 0;
    };

    virtual void Release() = 0;
    virtual QString GetName() = 0;
    virtual int GetMib() = 0;
    // Whether bytes start with the encoding's own signature (codecs handle their marks
    // themselves, so theirs always answer 1); WriteHeader writes it.
    virtual int CheckHeader(const StringBuffer &bytes) = 0;
    virtual void WriteHeader(StringBuffer &bytes) = 0;
    virtual std::wstring Decode(const StringBuffer &bytes) = 0;
    // A new buffer the caller deletes; null when the text holds a character this
    // encoding cannot hold (CanEncode tells which before).
    virtual StringBuffer *Encode(const std::wstring &text) = 0;
    // Whether every character of text can be encoded and reads back the same; firstBad
    // gets the index of the first one that cannot.
    virtual bool CanEncode(const std::wstring &text, int *firstBad = nullptr) = 0;
};

// Asks the user which encoding bytes are in, with one preselected; answers a MIB number.
using EncodingChooser = std::function<int(const IEnc::StringBuffer &bytes, IEnc *preselected)>;

// The encoding of a file's bytes read from path.
using FileEncodingDetector = std::function<IEnc *(const QByteArray &bytes, const std::wstring &path)>;

// The names of the encodings a file encoding detector can give bytes without a byte-order
// mark, zero bytes or escape sequences (ESC, "~{").
using FileEncodingNames = std::function<std::vector<QByteArray>()>;

class IEncoding
{
public:
    virtual ~IEncoding() = default;

    // The encoding of a file's bytes: a byte-order mark, then ISO-2022-JP, then a Unicode
    // form without a mark, then valid UTF-8, then the one remembered for path, then the
    // default unless it is a Unicode form that the bytes are not in; then a guess from the bytes (UTF-8
    // when they are UTF-8 with a few damaged sequences, else a detector's, else
    // ISO-8859-1), which ask = 1 offers to the chooser, preselected.
    virtual IEnc *DetectEncoding(const IEnc::StringBuffer &bytes, const std::wstring &path, int ask)
        = 0;
    virtual std::vector<IEnc *> GetEncodings() = 0;
    // The first entry of that MIB number; the default encoding when there is none.
    virtual IEnc *FindByMib(int mib) = 0;
    // The first entry of exactly that name; the system locale's when there is none.
    virtual IEnc *FindByName(const QString &name) = 0;
    virtual IEnc *GetDefaultEncoding() = 0;
    // "\r\n" for the preference "Windows", otherwise "\n".
    virtual std::wstring GetDefaultLineBreak() = 0;
    // The encoding of the recent-files entry of path, or the one its content shows.
    virtual IEnc *GetFileEncoding(const QString &path) = 0;
    // GetFileEncoding for bytes already read, without asking, callable on any thread: the
    // default encoding, the remembered encodings and the recent files' encodings are
    // taken as they are when it is made, on the thread that makes it.
    virtual FileEncodingDetector MakeFileEncodingDetector() = 0;
    // The names a detector made now can give (taken as it takes what it reads); the list is
    // made when the function is called, on any thread. Null when they are not known.
    virtual FileEncodingNames MakeFileEncodingNames() { return nullptr; }

    // The per-file memory of encodings that bytes cannot show (last 500 files).
    virtual void SetFileEncoding(const std::wstring &path, int mib) = 0;
    virtual IEnc *LookUpFileEncoding(const std::wstring &path) = 0;
    // Remembers the encoding of a named document unless it is the default or a UTF form.
    virtual void OnDocumentNamed(const std::wstring &title, IEnc *encoding) = 0;

    // The change-encoding dialog that DetectEncoding opens when asked to; without one,
    // the guess is the answer.
    virtual void SetEncodingChooser(EncodingChooser chooser) = 0;
};

} // namespace Encoding
} // namespace TE
