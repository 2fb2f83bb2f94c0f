#include "App/App/TERegistryManager.h"
#include "App/Document/Encoding.h"
#include "App/tests/TestApp.h"
#include "Components/TEPreferences/ASManager.h"
#include "Components/TEPreferences/PreferenceVariable.h"
#include "Interface/IRecentFiles.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QtTest>

#include <memory>

using TE::Encoding::CEncoding;
using TE::Encoding::IEnc;

namespace {

// The host of the services under test: a real settings store and preferences manager.
class CEncodingTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;

    TE::SDK::IASManager *m_pPrefs = nullptr;
    TE::SDK::IASManager *GetASManager() override { return m_pPrefs; }
};

CEncodingTestApp *App()
{
    return static_cast<CEncodingTestApp *>(qApp);
}

const wchar_t kPath[] = L"/srv/www/page.php";
const char kLocaleCodec[] = "ISO-8859-15";

} // namespace

class tst_encoding : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void listOfEncodings();
    void fallbacks();
    void preferencesAreDeclared();
    void detect_data();
    void detect();
    void defaultLineBreak_data();
    void defaultLineBreak();
    void fileMemoryForgetsTheFileUsedLongestAgo();
    void fileMemorySurvivesARestart();
    void savingDropsEntriesOfALongerList();
    void documentNamed_data();
    void documentNamed();
    void fileEncoding();
    void unicodeForms_data();
    void unicodeForms();
    void unmappableIsReported();

private:
    void Start();
    void Stop();
    void SetDefault(const QString &name);

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_sSettings;
    std::unique_ptr<CTERegistryManager> m_pRegistry;
    std::unique_ptr<TE::SDK::CASManager> m_pPrefs;
    std::unique_ptr<CEncoding> m_pEncoding;
    int m_nAsked = 0;
    QString m_sPreselected;
};

void tst_encoding::initTestCase()
{
    // A locale code page that differs from the default encoding.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName(kLocaleCodec));
}

void tst_encoding::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sSettings = m_dir->filePath(QStringLiteral("TesselIDE.conf"));
    Start();
}

void tst_encoding::cleanup()
{
    Stop();
    m_dir.reset();
}

// Starts the services the way the application does, on the settings file of the test.
void tst_encoding::Start()
{
    m_pRegistry = std::make_unique<CTERegistryManager>();
    m_pRegistry->Init(
        App(), L"Software\\Tessel\\TesselIDE\\", new QSettings(m_sSettings, QSettings::IniFormat));
    App()->m_pRegistry = m_pRegistry.get();
    m_pPrefs = std::make_unique<TE::SDK::CASManager>(App());
    App()->m_pPrefs = m_pPrefs.get();
    m_pEncoding = std::make_unique<CEncoding>();
    m_pEncoding->RegisterPreferences(App());
    m_nAsked = 0;
    m_pEncoding->SetEncodingChooser([this](const IEnc::StringBuffer &, IEnc *preselected) {
        ++m_nAsked;
        m_sPreselected = preselected ? preselected->GetName() : QString();
        return 2251;
    });
}

// Shuts down as the application does: the closing event first.
void tst_encoding::Stop()
{
    if (m_pEncoding)
        App()->sigAppClosing();
    m_pEncoding.reset();
    App()->m_pPrefs = nullptr;
    m_pPrefs.reset();
    App()->m_pRegistry = nullptr;
    m_pRegistry.reset();
}

void tst_encoding::SetDefault(const QString &name)
{
    TE::SDK::IPreferenceVariable *variable = m_pPrefs->FindVariable(L"default_encoding");
    QVERIFY(variable);
    variable->SetString(name.toStdWString());
}

void tst_encoding::listOfEncodings()
{
    const std::vector<IEnc *> list = m_pEncoding->GetEncodings();
    QCOMPARE(int(list.size()), QTextCodec::availableMibs().size());
    for (size_t i = 1; i < list.size(); ++i)
        QVERIFY2(!(list[i]->GetName() < list[i - 1]->GetName()), qPrintable(list[i]->GetName()));
    for (int mib : QTextCodec::availableMibs()) {
        IEnc *found = m_pEncoding->FindByMib(mib);
        QCOMPARE(found->GetMib(), mib);
        QCOMPARE(found->GetName(), QString::fromLatin1(QTextCodec::codecForMib(mib)->name()));
    }
    QCOMPARE(m_pEncoding->FindByName(QStringLiteral("windows-1251"))->GetMib(), 2251);
}

void tst_encoding::fallbacks()
{
    QCOMPARE(m_pEncoding->GetDefaultEncoding()->GetName(), QStringLiteral("UTF-8"));
    QCOMPARE(m_pEncoding->FindByMib(-12345)->GetName(), QStringLiteral("UTF-8"));
    QCOMPARE(m_pEncoding->FindByName(QStringLiteral("no such codec"))->GetName(),
             QString::fromLatin1(kLocaleCodec));
    // Names compare exactly.
    QCOMPARE(m_pEncoding->FindByName(QStringLiteral("utf-8"))->GetName(),
             QString::fromLatin1(kLocaleCodec));
    SetDefault(QStringLiteral("no such codec"));
    QCOMPARE(m_pEncoding->GetDefaultEncoding()->GetName(), QString::fromLatin1(kLocaleCodec));
}

void tst_encoding::preferencesAreDeclared()
{
    QVERIFY(m_pPrefs->FindTab(L"IDE/General"));
    struct Expected
    {
        const wchar_t *name;
        const wchar_t *caption;
        const wchar_t *value;
        size_t values;
    };
    const Expected rows[] = {
        {L"default_encoding", L"Default encoding:", L"UTF-8", m_pEncoding->GetEncodings().size()},
        {L"default_linebreak", L"Default linebreak:", L"Windows", 2},
    };
    for (const Expected &row : rows) {
        auto *variable
            = dynamic_cast<TE::SDK::CPreferenceVariable *>(m_pPrefs->FindVariable(row.name));
        QVERIFY(variable);
        QCOMPARE(QString::fromStdWString(variable->GetString()),
                 QString::fromWCharArray(row.value));
        auto *view = static_cast<TE::SDK::CPrefViewInfo *>(variable->GetViewInfo());
        QCOMPARE(QString::fromStdWString(view->GetCaption()), QString::fromWCharArray(row.caption));
        QCOMPARE(view->GetControlKind(), 4);
        QCOMPARE(view->GetValueList().size(), row.values);
    }
}

void tst_encoding::detect_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("remembered");
    QTest::addColumn<QString>("preferred");
    QTest::addColumn<int>("ask");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("asked");

    const QByteArray latin1("caf\xE9 cr\xE8me br\xFBl\xE9"
                            "e");
    const QString utf8 = QStringLiteral("UTF-8");

    QTest::newRow("UTF-8 mark beats the memory") << QByteArray("\xEF\xBB\xBF"
                                                               "a")
                                                 << 2251 << "windows-1252" << 1 << utf8 << false;
    QTest::newRow("UTF-16LE mark") << QByteArray("\xFF\xFE"
                                                 "a\0",
                                                 4)
                                   << 0 << utf8 << 1 << "UTF-16LE" << false;
    QTest::newRow("UTF-16BE mark")
        << QByteArray("\xFE\xFF\0a", 4) << 0 << utf8 << 1 << "UTF-16BE" << false;
    QTest::newRow("UTF-32LE mark")
        << QByteArray("\xFF\xFE\0\0a\0\0\0", 8) << 0 << utf8 << 1 << "UTF-32LE" << false;
    QTest::newRow("valid UTF-8 beats the memory")
        << QByteArray("h\xC3\xA9llo") << 2251 << "windows-1252" << 1 << utf8 << false;
    QTest::newRow("emoji in UTF-8")
        << QByteArray("\xF0\x9F\x98\x80") << 0 << "windows-1252" << 1 << utf8 << false;
    QTest::newRow("one byte C4, remembered")
        << QByteArray("\xC4") << 2084 << utf8 << 1 << "KOI8-R" << false;
    QTest::newRow("one byte C4, single-byte default")
        << QByteArray("\xC4") << 0 << "windows-1251" << 1 << "windows-1251" << false;
    QTest::newRow("not UTF-8, remembered") << latin1 << 4 << utf8 << 1 << "ISO-8859-1" << false;
    QTest::newRow("not UTF-8, single-byte default")
        << latin1 << 0 << "KOI8-R" << 1 << "KOI8-R" << false;
    QTest::newRow("not UTF-8, UTF-8 default, no asking")
        << latin1 << 0 << utf8 << 0 << kLocaleCodec << false;
    QTest::newRow("not UTF-8, UTF-8 default, asking")
        << latin1 << 0 << utf8 << 1 << "windows-1251" << true;
    QTest::newRow("not UTF-8, UTF-16 default, asking")
        << latin1 << 0 << "UTF-16" << 1 << "windows-1251" << true;
    // Plain ASCII and empty files take the default and never ask.
    QTest::newRow("ASCII, single-byte default")
        << QByteArray("abc") << 0 << "windows-1251" << 1 << "windows-1251" << false;
    QTest::newRow("ASCII, UTF-8 default")
        << QByteArray("abc\r\n") << 0 << utf8 << 1 << utf8 << false;
    QTest::newRow("ASCII, remembered")
        << QByteArray("abc") << 2084 << utf8 << 1 << "KOI8-R" << false;
    QTest::newRow("ASCII, UTF-16 default reads it as UTF-8")
        << QByteArray("abc") << 0 << "UTF-16" << 1 << utf8 << false;
    QTest::newRow("empty, single-byte default")
        << QByteArray() << 0 << "windows-1251" << 1 << "windows-1251" << false;
    QTest::newRow("empty, UTF-8 default") << QByteArray() << 0 << utf8 << 1 << utf8 << false;
}

void tst_encoding::detect()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, remembered);
    QFETCH(QString, preferred);
    QFETCH(int, ask);
    QFETCH(QString, expected);
    QFETCH(bool, asked);

    SetDefault(preferred);
    QCOMPARE(m_pEncoding->GetDefaultEncoding()->GetName(), preferred);
    if (remembered)
        m_pEncoding->SetFileEncoding(kPath, remembered);
    IEnc *found = m_pEncoding->DetectEncoding(IEnc::StringBuffer(bytes), kPath, ask);
    QVERIFY(found);
    QCOMPARE(found->GetName(), expected);
    QCOMPARE(m_nAsked, asked ? 1 : 0);
    if (asked)
        QCOMPARE(m_sPreselected, QString::fromLatin1(kLocaleCodec));
}

void tst_encoding::defaultLineBreak_data()
{
    QTest::addColumn<QString>("preference");
    QTest::addColumn<QString>("lineBreak");
    QTest::newRow("Windows") << "Windows"
                             << "\r\n";
    QTest::newRow("Unix") << "Unix"
                          << "\n";
    QTest::newRow("other case") << "windows"
                                << "\n";
    QTest::newRow("empty") << ""
                           << "\n";
}

void tst_encoding::defaultLineBreak()
{
    QFETCH(QString, preference);
    QFETCH(QString, lineBreak);
    QCOMPARE(QString::fromStdWString(m_pEncoding->GetDefaultLineBreak()), QStringLiteral("\r\n"));
    m_pPrefs->FindVariable(L"default_linebreak")->SetString(preference.toStdWString());
    QCOMPARE(QString::fromStdWString(m_pEncoding->GetDefaultLineBreak()), lineBreak);
}

void tst_encoding::fileMemoryForgetsTheFileUsedLongestAgo()
{
    const auto path = [](int i) { return L"/p/file" + std::to_wstring(i) + L".txt"; };
    for (int i = 0; i < CEncoding::kMaxRememberedFiles; ++i)
        m_pEncoding->SetFileEncoding(path(i), 2251);
    // Using file 0 again makes file 1 the oldest.
    m_pEncoding->SetFileEncoding(path(0), 2084);
    QVERIFY(m_pEncoding->LookUpFileEncoding(path(1)));
    m_pEncoding->SetFileEncoding(path(500), 2251);

    QVERIFY(!m_pEncoding->LookUpFileEncoding(path(1)));
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(0))->GetMib(), 2084);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(2))->GetMib(), 2251);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(500))->GetMib(), 2251);
}

void tst_encoding::fileMemorySurvivesARestart()
{
    const auto path = [](int i) { return L"/p/file" + std::to_wstring(i) + L".txt"; };
    for (int i = 0; i < CEncoding::kMaxRememberedFiles; ++i)
        m_pEncoding->SetFileEncoding(path(i), i % 2 ? 2251 : 2084);
    m_pEncoding->SetFileEncoding(path(0), 4);
    Stop();
    Start();

    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(0))->GetMib(), 4);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(1))->GetMib(), 2251);
    QCOMPARE(m_pEncoding->LookUpFileEncoding(path(499))->GetMib(), 2251);
    // The order of use came back too: file 1 is the oldest now.
    m_pEncoding->SetFileEncoding(path(1000), 2084);
    QVERIFY(!m_pEncoding->LookUpFileEncoding(path(1)));
    QVERIFY(m_pEncoding->LookUpFileEncoding(path(0)));
    QVERIFY(m_pEncoding->LookUpFileEncoding(path(2)));

    QSettings stored(m_sSettings, QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Codecs/File499/FileName")).toString(),
             QStringLiteral("/p/file0.txt"));
    QCOMPARE(stored.value(QStringLiteral("Codecs/File499/Enc")).toString(), QStringLiteral("4"));
}

void tst_encoding::savingDropsEntriesOfALongerList()
{
    Stop();
    {
        QSettings stored(m_sSettings, QSettings::IniFormat);
        for (int i = 0; i < 3; ++i) {
            stored.setValue(QStringLiteral("Codecs/File%1/FileName").arg(i),
                            i == 2 ? QStringLiteral("/p/a.txt")
                                   : QStringLiteral("/p/%1.txt").arg(i));
            stored.setValue(QStringLiteral("Codecs/File%1/Enc").arg(i), 2251);
        }
        stored.setValue(QStringLiteral("Codecs/File0/FileName"), QStringLiteral("/p/a.txt"));
    }
    Start();
    QVERIFY(m_pEncoding->LookUpFileEncoding(L"/p/a.txt"));
    QVERIFY(m_pEncoding->LookUpFileEncoding(L"/p/1.txt"));
    Stop();
    QSettings stored(m_sSettings, QSettings::IniFormat);
    QVERIFY(stored.contains(QStringLiteral("Codecs/File1/FileName")));
    QVERIFY(!stored.contains(QStringLiteral("Codecs/File2/FileName")));
    Start();
}

void tst_encoding::documentNamed_data()
{
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<bool>("remembered");
    QTest::newRow("code page") << "windows-1251" << true;
    QTest::newRow("the default") << "KOI8-R" << false;
    QTest::newRow("UTF-8") << "UTF-8" << false;
    QTest::newRow("UTF-16LE") << "UTF-16LE" << false;
}

void tst_encoding::documentNamed()
{
    QFETCH(QString, encoding);
    QFETCH(bool, remembered);
    SetDefault(QStringLiteral("KOI8-R"));
    m_pEncoding->OnDocumentNamed(kPath, m_pEncoding->FindByName(encoding));
    IEnc *found = m_pEncoding->LookUpFileEncoding(kPath);
    QCOMPARE(found != nullptr, remembered);
    if (found)
        QCOMPARE(found->GetName(), encoding);
}

void tst_encoding::fileEncoding()
{
    const QString utf8File = m_dir->filePath(QStringLiteral("utf8.txt"));
    QFile file(utf8File);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("caf\xC3\xA9\n");
    file.close();

    QCOMPARE(m_pEncoding->GetFileEncoding(utf8File)->GetName(), QStringLiteral("UTF-8"));
    SetDefault(QStringLiteral("windows-1252"));
    QCOMPARE(
        m_pEncoding->GetFileEncoding(m_dir->filePath(QStringLiteral("missing.txt")))->GetName(),
        QStringLiteral("windows-1252"));

    // The recent-files entry decides, whatever the content says.
    TE::SDK::SRecentFileInfo info;
    info.sFileName = utf8File.toStdWString();
    info.nEncoding = 2084;
    m_pRegistry->GetRecentFilesManager()->AddFile(info);
    QCOMPARE(m_pEncoding->GetFileEncoding(utf8File)->GetName(), QStringLiteral("KOI8-R"));

    // An entry without a known encoding leaves it to the content.
    info.nEncoding = -1;
    m_pRegistry->GetRecentFilesManager()->AddFile(info);
    QCOMPARE(m_pEncoding->GetFileEncoding(utf8File)->GetName(), QStringLiteral("UTF-8"));
}

void tst_encoding::unicodeForms_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes"); // empty: only the round trip is checked

    QTest::newRow("UTF-8") << "UTF-8" << QByteArray("a\xF0\x9F\x98\x80\xD0\x96");
    QTest::newRow("UTF-16") << "UTF-16" << QByteArray();
    QTest::newRow("UTF-16LE") << "UTF-16LE" << QByteArray();
    QTest::newRow("UTF-16BE") << "UTF-16BE" << QByteArray();
    QTest::newRow("UTF-32LE") << "UTF-32LE"
                              << QByteArray("\xFF\xFE\0\0"
                                            "a\0\0\0"
                                            "\0\xF6\x01\0"
                                            "\x16\x04\0\0",
                                            16);
    QTest::newRow("UTF-32BE") << "UTF-32BE"
                              << QByteArray("\0\0\xFE\xFF"
                                            "\0\0\0a"
                                            "\0\x01\xF6\0"
                                            "\0\0\x04\x16",
                                            16);
    QTest::newRow("UTF-32") << "UTF-32" << QByteArray();
}

void tst_encoding::unicodeForms()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    IEnc *encoding = m_pEncoding->FindByName(name);
    QCOMPARE(encoding->GetName(), name);
    const std::wstring text = L"a\U0001F600\u0416";
    std::unique_ptr<IEnc::StringBuffer> encoded(encoding->Encode(text));
    QVERIFY(encoded);
    QCOMPARE(encoded->GetData()[encoded->GetSize()], '\0');
    if (!bytes.isEmpty())
        QCOMPARE(encoded->ToByteArray().toHex(' '), bytes.toHex(' '));
    QCOMPARE(QString::fromStdWString(encoding->Decode(*encoded)), QString::fromStdWString(text));
    QCOMPARE(encoding->Decode(*encoded).size(), size_t(3));
}

void tst_encoding::unmappableIsReported()
{
    IEnc *cyrillic = m_pEncoding->FindByName(QStringLiteral("windows-1251"));
    std::unique_ptr<IEnc::StringBuffer> good(cyrillic->Encode(L"\u0416\u0401"));
    QVERIFY(good);
    QCOMPARE(good->ToByteArray(), QByteArray("\xC6\xA8"));

    int bad = -1;
    QVERIFY(!cyrillic->CanEncode(L"\u0416a\u00E9", &bad));
    QCOMPARE(bad, 2);
    QVERIFY(!cyrillic->Encode(L"\u0416a\u00E9"));
    QVERIFY(!cyrillic->Encode(L"\U0001F600"));
}

int main(int argc, char **argv)
{
    CEncodingTestApp app(argc, argv);
    tst_encoding test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_encoding.moc"
