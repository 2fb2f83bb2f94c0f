#include "nativedlg/TextFile.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <stdexcept>

#include <sys/stat.h>
#include <unistd.h>

Q_DECLARE_METATYPE(std::wstring)

namespace {

const int kLatin1 = 4;
const int kUtf8Codec = 106;
const int kUtf16LECodec = 1014;
const int kUtf32LECodec = 1019;
const int kKoi8r = 2084;
const int kWindows1251 = 2251;
const int kWindows1252 = 2252;

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The bytes of text in charset, made by iconv so that they do not come from the codecs
// under test.
QByteArray Iconv(const QString &text, const char *charset)
{
    QProcess iconv;
    iconv.start(QStringLiteral("iconv"),
                {QStringLiteral("-f"),
                 QStringLiteral("UTF-8"),
                 QStringLiteral("-t"),
                 QString::fromLatin1(charset)});
    if (!iconv.waitForStarted())
        return QByteArray();
    iconv.write(text.toUtf8());
    iconv.closeWriteChannel();
    iconv.waitForFinished();
    if (iconv.exitStatus() != QProcess::NormalExit || iconv.exitCode() != 0)
        return QByteArray();
    return iconv.readAllStandardOutput();
}

QByteArray Bytes(const char *data, int size)
{
    return QByteArray(data, size);
}

QByteArray Utf16(const QString &text, bool bigEndian, bool mark)
{
    QByteArray bytes;
    if (mark)
        bytes += bigEndian ? Bytes("\xFE\xFF", 2) : Bytes("\xFF\xFE", 2);
    for (QChar c : text) {
        const char hi = char(c.unicode() >> 8), lo = char(c.unicode() & 0xFF);
        bytes
            += bigEndian ? QByteArray().append(hi).append(lo) : QByteArray().append(lo).append(hi);
    }
    return bytes;
}

QByteArray Utf32LE(const QString &text)
{
    QByteArray bytes;
    for (uint cp : text.toUcs4()) {
        for (int i = 0; i < 4; ++i)
            bytes.append(char((cp >> (8 * i)) & 0xFF));
    }
    return bytes;
}

} // namespace

class tst_textfile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void read_data();
    void read();
    void roundTrip_data();
    void roundTrip();
    void roundTripWithFileStyle_data();
    void roundTripWithFileStyle();
    void readWhole_data();
    void readWhole();
    void findUtfEnc_data();
    void findUtfEnc();
    void findUtfEncKeepsTheReadingPosition();
    void isUtf8_data();
    void isUtf8();
    void write_data();
    void write();
    void writeEndl_data();
    void writeEndl();
    void unmappable_data();
    void unmappable();
    void unmappableLeavesTheOldFile();
    void abandonedWriterLeavesTheFile_data();
    void abandonedWriterLeavesTheFile();
    void failedCommitIsReported();
    void readFailures_data();
    void readFailures();
    void unreadableFile();
    void readErrorFromTheSystem();
    void malformedUtf8IsReplacedAndReported();
    void writeFailures();
    void writeToAFullDevice();
    void setEncodingRestartsFromTheStart();
    void callerDeviceMarkOverrides();
    void charLines();

private:
    QString MakeFile(const QByteArray &bytes);
    QByteArray Contents(const QString &path) const;
    void AddFixtures();

    QTemporaryDir m_dir;
    int m_nFile = 0;
};

void tst_textfile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    if (QStandardPaths::findExecutable(QStringLiteral("iconv")).isEmpty())
        QSKIP("iconv is needed to make the code-page fixtures");
}

void tst_textfile::init()
{
    QDir dir(m_dir.path());
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        dir.remove(name);
}

QString tst_textfile::MakeFile(const QByteArray &bytes)
{
    const QString path = m_dir.filePath(QStringLiteral("f%1.txt").arg(m_nFile++));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return path;
}

QByteArray tst_textfile::Contents(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return file.readAll();
}

// bytes, encoding given, encoding after opening, lines, line-end style, whether a read
// and a write give the same bytes back.
void tst_textfile::AddFixtures()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encodingIn");
    QTest::addColumn<int>("encodingOut");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("roundTrips");

    const QString cyrillic = U("Привет, мир\r\nЁжик");
    const QString latin = U("Grüße, café\nnaïve");
    const QString emoji = U("a😀b\n🎉");
    const QString longLine = U("é😀Ж").repeated(1500); // several buffers, split characters

    QTest::newRow("empty") << QByteArray() << 0 << 0 << QStringList{QString()} << 4 << true;
    QTest::newRow("one byte") << QByteArray("x") << 0 << 0 << QStringList{"x"} << 4 << true;
    QTest::newRow("LF") << QByteArray("a\nb\n") << 0 << 0 << QStringList{"a", "b", ""} << 2 << true;
    QTest::newRow("CRLF") << QByteArray("abc\r\n") << 0 << 0 << QStringList{"abc", ""} << 1 << true;
    QTest::newRow("CR, ends with CR")
        << QByteArray("a\rb\r") << 0 << 0 << QStringList{"a", "b"} << 3 << true;
    // Once CR LF was seen the style stays CR LF.
    QTest::newRow("mixed") << QByteArray("a\nb\r\nc\rd\n") << 0 << 0
                           << QStringList{"a", "b", "c", "d", ""} << 1 << true;
    QTest::newRow("UTF-8 with BOM, number 0") << QByteArray("\xEF\xBB\xBFh\xC3\xA9\r\nx") << 0 << -3
                                              << QStringList{U("hé"), "x"} << 1 << true;
    QTest::newRow("UTF-8 with BOM read as windows-1252 keeps the mark")
        << QByteArray("\xEF\xBB\xBFx") << kWindows1252 << kWindows1252 << QStringList{U("ï»¿x")}
        << 4 << true;
    QTest::newRow("UTF-8 without BOM") << QByteArray("h\xC3\xA9llo\nw\xC3\xB6rld\n") << -4 << -4
                                       << QStringList{U("héllo"), U("wörld"), ""} << 2 << true;
    QTest::newRow("UTF-16LE with BOM, LF")
        << Utf16(U("aé\nЖ"), false, true) << 0 << -2 << QStringList{U("aé"), U("Ж")} << 2 << true;
    QTest::newRow("UTF-16BE with BOM, CRLF")
        << Utf16(U("a\r\nb\r\n"), true, true) << 0 << -1 << QStringList{"a", "b", ""} << 1 << true;
    // The mark is skipped and the rest read as the code page given.
    QTest::newRow("UTF-16 mark with a code page")
        << QByteArray("\xFF\xFE"
                      "AB")
        << kWindows1252 << kWindows1252 << QStringList{"AB"} << 4 << false;
    QTest::newRow("windows-1251") << Iconv(cyrillic, "WINDOWS-1251") << kWindows1251 << kWindows1251
                                  << QStringList{U("Привет, мир"), U("Ёжик")} << 1 << true;
    QTest::newRow("koi8-r") << Iconv(cyrillic, "KOI8-R") << kKoi8r << kKoi8r
                            << QStringList{U("Привет, мир"), U("Ёжик")} << 1 << true;
    QTest::newRow("latin-1") << Iconv(latin, "ISO-8859-1") << kLatin1 << kLatin1
                             << QStringList{U("Grüße, café"), U("naïve")} << 2 << true;
    QTest::newRow("emoji, UTF-8") << emoji.toUtf8() << -4 << -4 << QStringList{U("a😀b"), U("🎉")}
                                  << 2 << true;
    QTest::newRow("emoji, UTF-8 with BOM") << QByteArray("\xEF\xBB\xBF") + emoji.toUtf8() << 0 << -3
                                           << QStringList{U("a😀b"), U("🎉")} << 2 << true;
    QTest::newRow("emoji, UTF-16LE")
        << Utf16(emoji, false, true) << 0 << -2 << QStringList{U("a😀b"), U("🎉")} << 2 << true;
    QTest::newRow("emoji, UTF-16BE")
        << Utf16(emoji, true, true) << 0 << -1 << QStringList{U("a😀b"), U("🎉")} << 2 << true;
    QTest::newRow("emoji, UTF-8 codec")
        << emoji.toUtf8() << kUtf8Codec << kUtf8Codec << QStringList{U("a😀b"), U("🎉")} << 2 << true;
    QTest::newRow("emoji, UTF-16LE codec")
        << Utf16(emoji, false, false) << kUtf16LECodec << kUtf16LECodec
        << QStringList{U("a😀b"), U("🎉")} << 2 << true;
    QTest::newRow("emoji, UTF-32LE codec") << Utf32LE(emoji) << kUtf32LECodec << kUtf32LECodec
                                           << QStringList{U("a😀b"), U("🎉")} << 2 << true;
    // A codec of fixed byte order keeps a mark as text, so that it is written back.
    QTest::newRow("UTF-8 codec keeps a mark")
        << QByteArray("\xEF\xBB\xBFx") << kUtf8Codec << kUtf8Codec
        << QStringList{QString(QChar(0xFEFF)) + QLatin1Char('x')} << 4 << true;
    QTest::newRow("long line, UTF-8")
        << longLine.toUtf8() << -4 << -4 << QStringList{longLine} << 4 << true;
    QTest::newRow("long line, UTF-16LE")
        << Utf16(longLine, false, true) << 0 << -2 << QStringList{longLine} << 4 << true;
    QTest::newRow("long line, UTF-8 codec")
        << longLine.toUtf8() << kUtf8Codec << kUtf8Codec << QStringList{longLine} << 4 << true;
}

void tst_textfile::read_data()
{
    AddFixtures();
}

void tst_textfile::read()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encodingIn);
    QFETCH(int, encodingOut);
    QFETCH(QStringList, lines);
    QFETCH(int, style);

    const QString path = MakeFile(bytes);
    int encoding = encodingIn;
    CTextFileRead file(path.toStdWString().c_str(), encoding);
    QVERIFY(file.IsOpen());
    QCOMPARE(encoding, encodingOut);
    QCOMPARE(file.GetEncoding(), encodingOut);
    QCOMPARE(file.GetLineEndStyle(), 4);

    QStringList got;
    QString line;
    while (file.ReadLine(line))
        got << line;
    QCOMPARE(got, lines);
    QCOMPARE(file.GetLineEndStyle(), style);
    QCOMPARE(int(file.GetError()), int(CTextFileBase::NoError));
    QVERIFY(!file.HasInvalidChars());
    QVERIFY(file.Eof());
}

void tst_textfile::roundTrip_data()
{
    AddFixtures();
}

// Each line is written with the line end it was read with.
void tst_textfile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encodingIn);
    QFETCH(bool, roundTrips);
    if (!roundTrips)
        QSKIP("the mark is not kept by this encoding");

    const QString source = MakeFile(bytes);
    const QString target = m_dir.filePath(QStringLiteral("out.txt"));
    int encoding = encodingIn;
    CTextFileRead in(source, encoding);
    QVERIFY(in.IsOpen());
    CTextFileWrite out(target, encoding);
    QVERIFY(out.IsOpen());
    std::wstring line;
    while (in.ReadLine(line)) {
        QVERIFY(out.Write(line));
        QVERIFY(out.Write(in.GetLastLineEnd()));
    }
    QCOMPARE(int(in.GetError()), int(CTextFileBase::NoError));
    QVERIFY(out.Close());
    QCOMPARE(Contents(target).toHex(' '), bytes.toHex(' '));
}

void tst_textfile::roundTripWithFileStyle_data()
{
    AddFixtures();
}

// Lines joined with WriteEndl in the style the reader found: the file's own line ends,
// for Unicode files too.
void tst_textfile::roundTripWithFileStyle()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encodingIn);
    QFETCH(bool, roundTrips);
    QFETCH(QStringList, lines);
    if (!roundTrips || QByteArray(QTest::currentDataTag()) == "mixed")
        QSKIP("not one line-end style or the mark is not kept");

    const QString source = MakeFile(bytes);
    const QString target = m_dir.filePath(QStringLiteral("out.txt"));
    int encoding = encodingIn;
    CTextFileRead in(source, encoding);
    std::vector<std::wstring> read;
    std::wstring line;
    bool endsWithLineEnd = false;
    while (in.ReadLine(line)) {
        read.push_back(line);
        endsWithLineEnd = !in.GetLastLineEnd().empty();
    }
    QCOMPARE(int(read.size()), lines.size());

    CTextFileWrite out(target, encoding);
    out.SetLineEndStyle(in.GetLineEndStyle());
    for (size_t i = 0; i < read.size(); ++i) {
        QVERIFY(out.Write(read[i]));
        if (i + 1 < read.size() || endsWithLineEnd)
            QVERIFY(out.WriteEndl());
    }
    QVERIFY(out.Close());
    QCOMPARE(Contents(target).toHex(' '), bytes.toHex(' '));
}

void tst_textfile::readWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QByteArray() << 0 << "\n" << QString();
    QTest::newRow("no final line end") << QByteArray("a\r\nb") << 0 << "\n"
                                       << "a\nb";
    QTest::newRow("final LF") << QByteArray("a\nb\n") << 0 << "\r\n"
                              << "a\r\nb\r\n";
    // A closing CR is a line end too, not dropped with the end of the file.
    QTest::newRow("final CR") << QByteArray("a\rb\r") << 0 << "\n"
                              << "a\nb\n";
    QTest::newRow("UTF-16LE emoji") << Utf16(U("😀\r\nx"), false, true) << 0 << "\n" << U("😀\nx");
}

void tst_textfile::readWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(QString, separator);
    QFETCH(QString, text);

    CTextFileRead file(MakeFile(bytes), encoding);
    QString got = QStringLiteral("stale");
    QVERIFY(file.Read(got, separator));
    QCOMPARE(got, text);
}

void tst_textfile::findUtfEnc_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");

    QTest::newRow("empty") << QByteArray() << -1000;
    QTest::newRow("one byte") << QByteArray("x") << -1000;
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE"
                                                 "a\0",
                                                 4)
                                   << -2;
    QTest::newRow("UTF-16BE mark") << QByteArray("\xFE\xFF\0a", 4) << -1;
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF") << -3;
    QTest::newRow("ASCII") << QByteArray("abc") << -4;
    QTest::newRow("UTF-8 four-byte") << QByteArray("a\xF0\x9F\x98\x80") << -4;
    QTest::newRow("latin-1") << QByteArray("caf\xE9 au lait") << -1000;
}

void tst_textfile::findUtfEnc()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    int encoding = 0;
    CTextFileRead file(MakeFile(bytes), encoding);
    QCOMPARE(file.FindUtfEnc(), result);
}

void tst_textfile::findUtfEncKeepsTheReadingPosition()
{
    QByteArray bytes;
    for (int i = 0; i < 400; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    int encoding = -4;
    CTextFileRead file(MakeFile(bytes), encoding);
    QString line;
    for (int i = 0; i < 150; ++i)
        QVERIFY(file.ReadLine(line));
    QCOMPARE(file.FindUtfEnc(), -4);
    QVERIFY(file.ReadLine(line));
    QCOMPARE(line, QStringLiteral("line 150"));
}

void tst_textfile::isUtf8_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");

    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("ASCII") << QByteArray("plain") << true;
    QTest::newRow("ends inside a sequence") << QByteArray("\xC3") << true;
    QTest::newRow("lead then ASCII") << QByteArray("\xC3\x41") << false;
    QTest::newRow("lone continuation") << QByteArray("\x80") << false;
    QTest::newRow("five-byte lead") << QByteArray("\xF8\x88\x80\x80\x80") << false;
    QTest::newRow("emoji") << QByteArray("\xF0\x9F\x98\x80") << true;
}

void tst_textfile::isUtf8()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    QCOMPARE(CTextFileRead::IsUtf8(bytes.constData(), bytes.size()), utf8);
}

void tst_textfile::write_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("é, UTF-8") << U("é") << -4 << QByteArray("\xC3\xA9");
    QTest::newRow("é, UTF-8 with BOM") << U("é") << -3 << QByteArray("\xEF\xBB\xBF\xC3\xA9");
    QTest::newRow("é, UTF-16LE") << U("é") << -2 << QByteArray("\xFF\xFE\xE9\x00", 4);
    QTest::newRow("é, UTF-16BE") << U("é") << -1 << QByteArray("\xFE\xFF\x00\xE9", 4);
    // Four UTF-8 bytes and a surrogate pair, never two three-byte halves.
    QTest::newRow("emoji, UTF-8") << U("😀") << -4 << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("emoji, UTF-8 with BOM")
        << U("😀") << -3 << QByteArray("\xEF\xBB\xBF\xF0\x9F\x98\x80");
    QTest::newRow("emoji, UTF-16LE") << U("😀") << -2 << QByteArray("\xFF\xFE\x3D\xD8\x00\xDE", 6);
    QTest::newRow("emoji, UTF-16BE") << U("😀") << -1 << QByteArray("\xFE\xFF\xD8\x3D\xDE\x00", 6);
    QTest::newRow("emoji, UTF-32LE codec")
        << U("😀") << kUtf32LECodec << QByteArray("\x00\xF6\x01\x00", 4);
    QTest::newRow("emoji, UTF-8 codec") << U("😀") << kUtf8Codec << QByteArray("\xF0\x9F\x98\x80");
    QTest::newRow("Ж, windows-1251") << U("Ж") << kWindows1251 << QByteArray("\xC6");
    QTest::newRow("Ж, koi8-r") << U("Ж") << kKoi8r << QByteArray("\xF6");
    QTest::newRow("é, latin-1") << U("é") << kLatin1 << QByteArray("\xE9");
}

void tst_textfile::write()
{
    QFETCH(QString, text);
    QFETCH(int, encoding);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("w.txt"));
    {
        CTextFileWrite file(path.toStdWString().c_str(), encoding);
        QVERIFY(file.IsOpen());
        QVERIFY(file.Write(text.toStdWString().c_str()));
        QVERIFY(file.Close());
    }
    QCOMPARE(Contents(path).toHex(' '), bytes.toHex(' '));
}

void tst_textfile::writeEndl_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("style");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("UTF-16LE, none seen") << -2 << 4 << QByteArray("\xFF\xFE\r\0\n\0", 6);
    QTest::newRow("UTF-16LE, LF") << -2 << 2 << QByteArray("\xFF\xFE\n\0", 4);
    QTest::newRow("UTF-16BE, CR") << -1 << 3 << QByteArray("\xFE\xFF\0\r", 4);
    QTest::newRow("UTF-8, LF") << -4 << 2 << QByteArray("\n");
    QTest::newRow("UTF-8 with BOM, CRLF") << -3 << 1 << QByteArray("\xEF\xBB\xBF\r\n");
    QTest::newRow("windows-1252, LF") << kWindows1252 << 2 << QByteArray("\n");
    QTest::newRow("windows-1252, CR") << kWindows1252 << 3 << QByteArray("\r");
    QTest::newRow("UTF-16LE codec, CRLF") << kUtf16LECodec << 1 << QByteArray("\r\0\n\0", 4);
}

void tst_textfile::writeEndl()
{
    QFETCH(int, encoding);
    QFETCH(int, style);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("endl.txt"));
    {
        CTextFileWrite file(path, encoding);
        file.SetLineEndStyle(style);
        QVERIFY(file.WriteEndl());
        QVERIFY(file.Close());
    }
    QCOMPARE(Contents(path).toHex(' '), bytes.toHex(' '));
}

void tst_textfile::unmappable_data()
{
    QTest::addColumn<std::wstring>("text");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("firstBad");

    QTest::newRow("Cyrillic in latin-1") << std::wstring(L"ab\u0416c") << kLatin1 << 2;
    QTest::newRow("é in windows-1251") << std::wstring(L"a\u00E9\U0001F600") << kWindows1251 << 1;
    QTest::newRow("emoji in koi8-r") << std::wstring(L"\u0416\U0001F600") << kKoi8r << 1;
    QTest::newRow("lone surrogate in UTF-8") << std::wstring(L"ab") + wchar_t(0xD800) << -4 << 2;
    QTest::newRow("beyond Unicode in UTF-16") << std::wstring(L"a") + wchar_t(0x110000) << -2 << 1;
}

void tst_textfile::unmappable()
{
    QFETCH(std::wstring, text);
    QFETCH(int, encoding);
    QFETCH(int, firstBad);

    int bad = -1;
    QVERIFY(!CTextFileWrite::CanEncode(text, encoding, &bad));
    QCOMPARE(bad, firstBad);
    QVERIFY(CTextFileWrite::CanEncode(text.substr(0, size_t(firstBad)), encoding));

    const QString path = m_dir.filePath(QStringLiteral("u.txt"));
    CTextFileWrite file(path, encoding);
    QVERIFY(file.Write(text.substr(0, size_t(firstBad))));
    QVERIFY(!file.Write(text));
    QVERIFY(file.HasUnmappableChars());
    QCOMPARE(int(file.GetError()), int(CTextFileBase::UnmappableError));
    QVERIFY(!file.Close());
    // Nothing was written, not even the part before the character.
    QVERIFY(!QFile::exists(path));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
}

void tst_textfile::unmappableLeavesTheOldFile()
{
    const QString path = MakeFile("old contents\n");
    {
        CTextFileWrite file(path, kLatin1);
        QVERIFY(file.Write(QString(5000, QLatin1Char('x'))));
        QVERIFY(!file.Write(U("Ж")));
        QVERIFY(!file.Write(U("more")));
    }
    QCOMPARE(Contents(path), QByteArray("old contents\n"));
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

void tst_textfile::abandonedWriterLeavesTheFile_data()
{
    QTest::addColumn<bool>("existing");
    QTest::newRow("over an old file") << true;
    QTest::newRow("a new file") << false;
}

// A writer left by an early return or an exception must not put its partial text in
// place of the file: only Close commits.
void tst_textfile::abandonedWriterLeavesTheFile()
{
    QFETCH(bool, existing);
    const QString path = existing ? MakeFile("one\ntwo\nthree\n") : m_dir.filePath(QStringLiteral("new.txt"));
    const auto writeFirstLine = [&path]() {
        CTextFileWrite file(path, -4);
        if (!file.IsOpen() || !file.Write(L"one") || !file.WriteEndl())
            return false;
        throw std::runtime_error("the rest could not be built");
    };
    QVERIFY_EXCEPTION_THROWN(writeFirstLine(), std::runtime_error);
    if (existing)
        QCOMPARE(Contents(path), QByteArray("one\ntwo\nthree\n"));
    else
        QVERIFY(!QFile::exists(path));
    // No temporary file stays behind either.
    QCOMPARE(QDir(m_dir.path()).entryList(QDir::Files | QDir::Hidden).size(), existing ? 1 : 0);
}

void tst_textfile::failedCommitIsReported()
{
    // The folder is replaced by a plain file after the writer opened: the finished text
    // cannot take the target's name, whoever runs the test.
    const QString folder = m_dir.filePath(QStringLiteral("commit"));
    QVERIFY(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/doc.txt");
    CTextFileWrite file(path, -4);
    QVERIFY(file.IsOpen());
    QVERIFY(file.Write(std::wstring(5000, L'x')));
    QVERIFY(QDir().rename(folder, folder + QStringLiteral(".moved")));
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!file.Close());
    QCOMPARE(int(file.GetError()), int(CTextFileBase::WriteError));
}

void tst_textfile::readFailures_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("error");

    QTest::newRow("NUL byte, code page")
        << QByteArray("text\0more", 9) << kWindows1252 << int(CTextFileBase::BinaryError);
    QTest::newRow("NUL byte, system")
        << QByteArray("PK\x03\x04\0\0", 6) << 0 << int(CTextFileBase::BinaryError);
    QTest::newRow("control character, UTF-8")
        << QByteArray("one\ntw\x01o\nthree") << -4 << int(CTextFileBase::BinaryError);
    QTest::newRow("cut inside a UTF-8 character")
        << QByteArray("a\xE2\x82") << -4 << int(CTextFileBase::TruncatedError);
    QTest::newRow("cut inside an emoji, UTF-8 codec")
        << QByteArray("a\xF0\x9F") << kUtf8Codec << int(CTextFileBase::TruncatedError);
    QTest::newRow("odd byte, UTF-16LE") << QByteArray("\xFF\xFE"
                                                      "a\0b",
                                                      5)
                                        << 0 << int(CTextFileBase::TruncatedError);
    QTest::newRow("half a surrogate pair, UTF-16LE")
        << QByteArray("\xFF\xFE\x3D\xD8", 4) << 0 << int(CTextFileBase::TruncatedError);
    QTest::newRow("odd byte, UTF-16LE codec")
        << QByteArray("a\0b", 3) << kUtf16LECodec << int(CTextFileBase::TruncatedError);
    QTest::newRow("unknown encoding")
        << QByteArray("abc") << 999999 << int(CTextFileBase::EncodingError);
}

void tst_textfile::readFailures()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(int, error);

    const QString path = MakeFile(bytes);
    {
        int given = encoding;
        CTextFileRead file(path, given);
        std::wstring text = L"stale";
        QVERIFY(!file.Read(text, L"\n"));
        QVERIFY(text.empty());
        QCOMPARE(int(file.GetError()), error);
        QVERIFY(!file.GetErrorString().isEmpty());
        // Reading stops: no line comes after the failure.
        QVERIFY(!file.ReadLine(text));
    }
    int given = encoding;
    CTextFileRead file(path, given);
    std::wstring line;
    while (file.ReadLine(line)) {
    }
    QCOMPARE(int(file.GetError()), error);
    QVERIFY(file.Eof());
}

void tst_textfile::unreadableFile()
{
    struct Row
    {
        const char *name;
        QString path;
    };
    const QString locked = MakeFile("secret");
    QFile::setPermissions(locked, QFileDevice::Permissions());
    // A named pipe without a writer: opening it for reading would wait for good.
    const QString pipe = m_dir.filePath(QStringLiteral("pipe"));
    QVERIFY(::mkfifo(QFile::encodeName(pipe).constData(), 0600) == 0);
    QList<Row> rows{{"missing", m_dir.filePath(QStringLiteral("no-such-file"))},
                    {"folder", m_dir.path()},
                    {"empty name", QString()},
                    {"named pipe", pipe}};
    // The superuser reads every file.
    if (::geteuid() != 0)
        rows.append({"no permission", locked});
    for (const Row &row : rows) {
        int encoding = 0;
        CTextFileRead file(row.path, encoding);
        QVERIFY2(!file.IsOpen(), row.name);
        QVERIFY2(file.Eof(), row.name);
        QCOMPARE(int(file.GetError()), int(CTextFileBase::OpenError));
        std::wstring text;
        QVERIFY2(!file.ReadLine(text), row.name);
        QVERIFY2(!file.Read(text, L"\n"), row.name);
        QCOMPARE(file.FindUtfEnc(), -1000);
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void tst_textfile::readErrorFromTheSystem()
{
    // Opening works; reading the first bytes fails with an I/O error.
    int encoding = -4;
    CTextFileRead file(QStringLiteral("/proc/self/mem"), encoding);
    if (!file.IsOpen())
        QSKIP("/proc/self/mem cannot be opened here");
    std::wstring text;
    QVERIFY(!file.Read(text, L"\n"));
    QCOMPARE(int(file.GetError()), int(CTextFileBase::ReadError));
}

void tst_textfile::malformedUtf8IsReplacedAndReported()
{
    int encoding = -4;
    CTextFileRead file(MakeFile("a\xFF"
                                "b\xC3(c\xED\xA0\x80"),
                       encoding);
    QString text;
    QVERIFY(file.Read(text, QStringLiteral("\n")));
    QCOMPARE(text, U("a\uFFFDb\uFFFD(c\uFFFD"));
    QVERIFY(file.HasInvalidChars());
}

void tst_textfile::writeFailures()
{
    const QString inMissingFolder = m_dir.filePath(QStringLiteral("no/such/folder/file.txt"));
    CTextFileWrite file(inMissingFolder, -4);
    QVERIFY(!file.IsOpen());
    QCOMPARE(int(file.GetError()), int(CTextFileBase::OpenError));
    QVERIFY(!file.Write(L"text"));
    QVERIFY(!file.WriteEndl());
    QVERIFY(!file.Close());

    CTextFileWrite unknown(m_dir.filePath(QStringLiteral("x.txt")), 999999);
    QVERIFY(!unknown.IsOpen());
    QCOMPARE(int(unknown.GetError()), int(CTextFileBase::EncodingError));
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("x.txt"))));
}

void tst_textfile::writeToAFullDevice()
{
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        QSKIP("/dev/full is not available");
    CTextFileWrite file(&full, -4);
    QVERIFY(file.IsOpen());
    bool ok = true;
    for (int i = 0; i < 100 && ok; ++i)
        ok = file.Write(std::wstring(100, L'x'));
    QVERIFY(!ok || !file.Close());
    QCOMPARE(int(file.GetError()), int(CTextFileBase::WriteError));
    QVERIFY(!file.Close());
    // The caller's device stays with the caller.
    QVERIFY(full.isOpen());
}

void tst_textfile::setEncodingRestartsFromTheStart()
{
    int encoding = kWindows1252;
    CTextFileRead file(MakeFile("\xEF\xBB\xBF"
                                "caf\xC3\xA9\n"),
                       encoding);
    std::wstring text;
    QVERIFY(file.Read(text, L"\n"));
    QCOMPARE(QString::fromStdWString(text), U("ï»¿cafÃ©\n"));
    QVERIFY(file.Eof());

    file.SetEncoding(-4);
    QVERIFY(!file.Eof());
    QVERIFY(file.Read(text, L"\n"));
    QCOMPARE(QString::fromStdWString(text), U("café\n"));

    // No mark in the file: nothing of the text is skipped.
    int plain = 0;
    CTextFileRead other(MakeFile("abcdef"), plain);
    other.SetEncoding(-3);
    QVERIFY(other.Read(text, L"\n"));
    QCOMPARE(QString::fromStdWString(text), QStringLiteral("abcdef"));
}

void tst_textfile::callerDeviceMarkOverrides()
{
    QByteArray bytes = Utf16(U("Ж\n"), false, true);
    QBuffer buffer(&bytes);
    QVERIFY(buffer.open(QIODevice::ReadOnly));
    CTextFileRead file(&buffer, kWindows1252);
    QCOMPARE(file.GetEncoding(), -2);
    QString line;
    QVERIFY(file.ReadLine(line));
    QCOMPARE(line, U("Ж"));
    file.Close();
    QVERIFY(buffer.isOpen());
}

void tst_textfile::charLines()
{
    int encoding = 0;
    CTextFileRead file(MakeFile("ab\r\nc\xE9\rd"), encoding);
    std::string line;
    QVERIFY(file.ReadCharLine(line));
    QCOMPARE(QByteArray::fromStdString(line), QByteArray("ab"));
    QVERIFY(file.ReadCharLine(line));
    QCOMPARE(QByteArray::fromStdString(line), QByteArray("c\xE9"));
    QVERIFY(file.ReadCharLine(line));
    QCOMPARE(QByteArray::fromStdString(line), QByteArray("d"));
    QVERIFY(!file.ReadCharLine(line));
    QCOMPARE(file.GetLineEndStyle(), 1);
}

QTEST_GUILESS_MAIN(tst_textfile)
#include "tst_textfile.moc"
