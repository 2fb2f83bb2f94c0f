#pragma once
// Text files read and written through a 1024-byte buffer, with byte-order marks,
// UTF-8 detection and the file's own line-end style.
//
// Encoding numbers: -1 UTF-16BE, -2 UTF-16LE, -3 UTF-8 with a byte-order mark, -4 UTF-8
// without one, 0 the system's code page, above 0 the MIB number of a Qt text codec.
// Negative numbers go through our own Unicode coding; the others through the codec.
//
// Wide strings are UTF-32 (std::wstring on Linux): supplementary characters arrive as one
// wchar_t and are written as four UTF-8 bytes or a UTF-16 surrogate pair.

#include <QByteArray>
#include <QString>
#include <QTextCodec>

#include <memory>
#include <string>

class QFile;
class QIODevice;
class QBuffer;

// File names are bytes. A name that is UTF-8 reads as its characters; each byte of a name
// that is not (caf\xE9.php) becomes the character U+F700 + byte, so that the name is shown
// and encodes back to the very same bytes. (A UTF-8 name that holds one of those 128
// characters has its bytes kept the same way.)
QString DecodeFileName(const QByteArray &bytes);
QByteArray EncodeFileName(const QString &name);
// Whether Qt's own file classes reach the file of this name (its bytes are UTF-8).
bool QtReachesFileName(const QString &name);
// The path of an existing file given with the U+FFFD that Qt puts for a byte of a name that
// is not UTF-8 (the file dialog, the command line): each such part of the path is matched
// against the folder's entries; the path itself when it exists or nothing matches once.
QString ResolveLossyFileName(const QString &path);

// Opens a regular file for reading without waiting on it: a named pipe, a device or a
// socket is refused ("not a regular file" in error, notRegular set) before anything is
// read from it.
bool OpenRegularFile(QFile &file, QString &error, bool *notRegular = nullptr);

class CTextFileBase
{
public:
    enum LineEndStyle : int { CrLf = 1, Lf = 2, Cr = 3, NoLineEnd = 4 };

    enum Encoding : int {
        Utf16BE = -1,
        Utf16LE = -2,
        Utf8Bom = -3,
        Utf8 = -4,
        SystemCodePage = 0,
        NoUtfEncoding = -1000
    };

    enum Error : int {
        NoError = 0,
        OpenError,       // the file could not be opened
        ReadError,       // the system failed to read it
        WriteError,      // the system failed to write or commit it
        BinaryError,     // it holds U+0000..U+0007: not a text file
        TruncatedError,  // it ends inside a character
        UnmappableError, // the text holds a character the encoding cannot hold
        EncodingError    // no codec has the encoding number
    };

    CTextFileBase();
    virtual ~CTextFileBase();
    CTextFileBase(const CTextFileBase &) = delete;
    CTextFileBase &operator=(const CTextFileBase &) = delete;

    bool IsOpen() const;
    virtual bool Close();

    int GetEncoding() const { return m_nEncoding; }
    void SetEncoding(int encoding) { m_nEncoding = encoding; }

    int GetLineEndStyle() const { return m_nLineEndStyle; }
    void SetLineEndStyle(int style) { m_nLineEndStyle = style; }

    Error GetError() const { return m_nError; }
    QString GetErrorString() const;

    // Converts a zero-terminated byte string with the encoding number taken as a code
    // page (the codec of that MIB; 0 the system's).
    void CharToWstring(const char *bytes, std::wstring &text) const;
    void CharToWstring(const std::string &bytes, std::wstring &text) const;
    // The reverse; false (and text not converted) when a character cannot be encoded.
    bool WcharToString(const wchar_t *text, std::string &bytes) const;

    // Wide text as a QString. QString::fromStdWString drops a leading U+FEFF (it takes it
    // for a byte-order mark); this keeps every character.
    static QString WideToQString(const std::wstring &text);

    // The codec for an encoding number: 0 the system's, negative our UTF forms; null for
    // an unknown number.
    static QTextCodec *CodecFor(int encoding);
    // Encodes text without a byte-order mark. False when a character cannot be encoded,
    // or would not read back the same; firstBad then gets its index in text.
    static bool
    EncodeText(const QString &text, int encoding, QByteArray &bytes, int *firstBad = nullptr);

protected:
    void SetError(Error error, const QString &detail = QString());
    // Closes and deletes an owned file; a file handed in stays as it is.
    void ReleaseFile();

    int m_nLineEndStyle = NoLineEnd;
    int m_nEncoding = SystemCodePage;
    QIODevice *m_pFile = nullptr;
    bool m_bOwnsFile = false;
    bool m_bEof = false;
    unsigned char m_aBuffer[1024];
    int m_nBufferPos = -1;
    int m_nBufferCount = 0;

    Error m_nError = NoError;
    QString m_sErrorDetail;
};

class CTextFileRead : public CTextFileBase
{
public:
    // Opens the file for reading. An encoding of 0 is replaced by what the byte-order mark
    // says (written back to the caller); any other number stands, its mark skipped.
    CTextFileRead(const wchar_t *path, int &encoding);
    CTextFileRead(const QString &path, int &encoding);
    // Reads the caller's open, random-access device, which the caller keeps. A UTF-16
    // byte-order mark overrides the given number.
    CTextFileRead(QIODevice *file, int encoding);
    ~CTextFileRead();

    // The next line without its line end; false at the end of the file or on a failure
    // (GetError tells which).
    bool ReadLine(std::wstring &line);
    bool ReadLine(QString &line);
    // The line end that ended the last line read: "\r\n", "\n", "\r", or empty at the end.
    const std::wstring &GetLastLineEnd() const { return m_sLastLineEnd; }

    // The rest of the file, lines joined by separator; false when no file is open or the
    // file is binary, truncated or unreadable.
    bool Read(std::wstring &text, const std::wstring &separator);
    bool Read(QString &text, const QString &separator);

    bool Eof() const { return m_bEof; }
    // Whether malformed bytes were read as U+FFFD.
    bool HasInvalidChars() const { return m_bInvalidChars; }

    // Starts again at the beginning of the file with another encoding, skipping that
    // encoding's byte-order mark when the file has it.
    void SetEncoding(int encoding);

    // -2, -1, -3, -4 or -1000 for the whole file; the read position is left as it was.
    int FindUtfEnc();
    static bool IsUtf8(const char *data, int length);

    void ResetFilePointer();
    void ReadBOM();
    // One byte; false (and 0) at the end of the file.
    bool ReadByte(unsigned char &byte);
    // One character as a code point; false (and 0) at the end of the file.
    bool ReadWchar(wchar_t &ch);
    // The next line as raw bytes, without its line end.
    bool ReadCharLine(std::string &line);

private:
    void Open(const QString &path, int &encoding);
    void ClearState();
    int GuessCharacterCount() const;
    bool ReadWcharLine(std::wstring &line);
    bool ReadUnit(char16_t &unit);
    bool MarkAt(const char *mark, int length);
    bool ReadUtf8(wchar_t &ch);
    bool ReadUtf16(wchar_t &ch);
    bool ReadDecoded(wchar_t &ch);
    // Sets up the codec path for a number of 0 or above.
    void PrepareCodec();

    bool m_bPushed = false;
    wchar_t m_chPushed = 0;
    int m_nPushedByte = -1;
    int m_nPushedUnit = -1;
    bool m_bInvalidChars = false;
    std::wstring m_sLastLineEnd;

    // The codec path: decoded text not yet handed out.
    QTextCodec *m_pCodec = nullptr;
    std::unique_ptr<QTextCodec::ConverterState> m_pDecodeState;
    QTextCodec::ConversionFlags m_decodeFlags = QTextCodec::IgnoreHeader;
    QString m_sDecoded;
    int m_nDecodedPos = 0;
    bool m_bDecodeEnd = false;
};

class CTextFileWrite : public CTextFileBase
{
public:
    // Opens the file for writing: the text is gathered and written over the file on Close
    // (keeping its owner, group, mode and links), so a failed write leaves the old file as
    // it was. Writes the encoding's byte-order mark.
    CTextFileWrite(const wchar_t *path, int encoding);
    CTextFileWrite(const QString &path, int encoding);
    // Writes to the caller's open device, which the caller keeps.
    CTextFileWrite(QIODevice *file, int encoding);
    // A writer that was not closed is abandoned: what it buffered is dropped and a file
    // opened by name stays as it was.
    ~CTextFileWrite();

    // False when the text holds a character the encoding cannot hold (nothing of it is
    // written, and the file will not be replaced) or when writing failed.
    bool Write(const wchar_t *text);
    bool Write(const std::wstring &text);
    bool Write(const QString &text);
    CTextFileWrite &operator<<(const wchar_t *text);
    CTextFileWrite &operator<<(wchar_t ch);

    // One line end in the line-end style: LF, CR, or CR LF when none was seen.
    bool WriteEndl();

    // Flushes and, for a file opened by name, replaces the target: the only way the
    // target changes. False when anything failed since opening, the replacing included;
    // the target is then left untouched.
    bool Close() override;

    bool HasUnmappableChars() const { return m_bUnmappable; }

    // Whether encoding can hold every character of text; firstBad gets the index (in
    // wchar_t) of the first one that it cannot.
    static bool CanEncode(const std::wstring &text, int encoding, int *firstBad = nullptr);

private:
    void Open(const QString &path, int encoding);
    bool Flush();
    bool WriteText(const QString &text);
    bool WriteBytes(const char *bytes, int length);
    bool WriteBOM();
    void Fail(Error error, const QString &detail = QString());

    // A file opened by name: its text until Close, and its name.
    QBuffer *m_pPending = nullptr;
    QString m_sTarget;
    bool m_bFailed = false;
    bool m_bUnmappable = false;
};
