// The help handler base under the real help manager: links by title, the index read on
// the manager's loading thread, a reload that swaps a fresh index in, and a malformed
// index warned about on the GUI thread.
#include "PluginLib/tests/FolderTestApp.h"
#include "App/tests/TestFrame.h"
#include "Guidepost/GuidepostManager.h"
#include "Lib/MessageBox.h"
#include "PluginLib/HelpHandlerBase.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <atomic>
#include <memory>

using namespace TE::DynHelp;

namespace {

// Relative to the application's folder. The handler's Reload spells the same path as a wide
// literal, so a change here has to be made there too, or WriteIndex would write a file that the
// handler does not read.
const char kRelative[] = "Plugins/TestData/help.xml";

// The grammar of the test's index files: <topic key name [online]/>.
class CTestHelpHandler final : public CHelpHandlerBase
{
public:
    using CHelpHandlerBase::CHelpHandlerBase;

    // Written by whichever thread runs Reload and read by the test on the GUI thread, hence
    // atomic. Null means that Reload has not run yet.
    std::atomic<QThread *> loadThread{nullptr};

    void GetTopics(const std::wstring &, HelpTopics &, const std::wstring &) override {}
    void Reload(TE::SDK::IApplication *) override
    {
        // Stored before the file is read, so the thread is known even when the index turns out to
        // be malformed.
        loadThread = QThread::currentThread();
        ReloadHelpIndex(L"Plugins/TestData/help.xml");
    }
    // The entries under the key, read under the index lock.
    int Count(const std::wstring &key) const
    {
        // The lock lives until the return. m_index is read directly here, so without it a reload
        // on another thread could swap the index during the count.
        const auto lock = LockIndex();
        return int(m_index.count(key));
    }
    std::wstring GetTitleSuffix() override { return L" : Test"; }
    bool FindSymbolAtCaret() override { return true; }
    std::wstring GetClassName() override { return L"CTestHelpHandler"; }

    void StartElement(const TE::XML::SXmlElement &element) override
    {
        // The root element and any other name add nothing to the index.
        if (element.name != L"topic")
            return;
        SHelpIndexEntry entry;
        entry.display = element.GetAttr(L"name");
        const std::wstring online = element.GetAttr(L"online");
        // Without an online address the key is left out of links altogether, and GetHelpLink then
        // answers with an empty string, as the "render" row expects.
        if (!online.empty())
            entry.links[L"online"] = online;
        // The key is passed on as the file spells it. The tests expect 'boot' and 'Boot' to count
        // as two entries under "boot", so case is folded beyond this call.
        AddEntry(element.GetAttr(L"key"), entry);
    }
    void EndElement(const TE::XML::SXmlElement &) override {}
};

// Puts an index file where the handler looks for it, making the folder on first use. Truncate
// matters for tests that write twice: a shorter second index must not keep the tail of the first.
void WriteIndex(const QByteArray &xml)
{
    const QString path = App()->Folder() + QLatin1Char('/') + QLatin1String(kRelative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The QFile destructor flushes and closes the file on return, so a load that follows sees all
    // of the text.
    file.write(xml);
}

// Three entries, two of them under keys that differ only in case. The third has no online link.
// The tests count on these numbers: 3 in all, 2 under "boot", and 2 left when the file is cut
// inside the third.
const QByteArray kBoot = "<index>\n"
                         "  <topic key='boot' name='Kernel::boot' online='api/Kernel.php/function/boot'/>\n"
                         "  <topic key='Boot' name='Module::boot' online='api/Module.php/function/boot'/>\n"
                         "  <topic key='render' name='render'/>\n"
                         "</index>\n";

// What one message box would have shown, with the thread that asked for it and the parent it would
// have had.
struct SWarning
{
    QString title;
    QString text;
    QThread *thread = nullptr;
    QWidget *parent = nullptr;
};

} // namespace

class tst_HelpHandlerBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void helpLink_data();
    void helpLink();
    void helpLinkOfTheLongestShownText();
    void loadsOnTheLoadingThread();
    void cutIndexWarnsOnceOnTheGuiThread();
    void missingIndexChangesNothing();
    void reloadReplacesTheIndex();
    void readersNeverSeeAHalfReadIndex();
    void stringServices();

private:
    // Runs the manager's loading to its end. The spy is set up before StartLoading so that the
    // signal cannot slip by, and its wait runs an event loop, which lets signals queued to this
    // thread arrive.
    void Load(CGuidepostManager &manager)
    {
        QSignalSpy done(&manager, &CGuidepostManager::loadingFinished);
        manager.StartLoading(App(), nullptr, nullptr);
        QVERIFY(done.wait(30000));
    }

    // Serves as the application's main frame from init to cleanup, and is the parent expected of a
    // warning box.
    CTestFrame m_frame;
    QList<SWarning> m_warnings;
};

void tst_HelpHandlerBase::init()
{
    App()->m_pMainFrame = &m_frame;
    m_warnings.clear();
    // Takes the place of real message boxes: each is recorded and answered with Ok, so no dialog
    // holds up the run. The lambda keeps this, which is why cleanup takes it out again.
    TE::Base::SetMessageBoxAnswerer([this](const QString &title, const QString &text, int) {
        m_warnings.append({title, text, QThread::currentThread(), TE::Base::AnsweredMessageParent()});
        return int(QMessageBox::Ok);
    });
    // Each test starts without an index file, so a file left by an earlier test cannot stand in
    // for one that was not written.
    QFile::remove(App()->Folder() + QLatin1Char('/') + QLatin1String(kRelative));
}

void tst_HelpHandlerBase::cleanup()
{
    TE::Base::SetMessageBoxAnswerer({});
    App()->m_pMainFrame = nullptr;
}

void tst_HelpHandlerBase::helpLink_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("link");
    // Both entries are found under "boot". The title does not begin with "Kernel::boot" but does
    // begin with "Module::boot", so the second entry gives the link.
    QTest::newRow("second entry by its name") << "boot" << "Module::boot() : Vantor8" << "api/Module.php/function/boot";
    QTest::newRow("first entry by its name") << "boot" << "Kernel::boot() : Vantor8" << "api/Kernel.php/function/boot";
    QTest::newRow("case of symbol and title") << "BOOT" << "module::BOOT()" << "api/Module.php/function/boot";
    QTest::newRow("title begins with no entry's name") << "boot" << "Theme::boot()" << "";
    // "Module::boot" starts at the third character here. An entry's name has to stand at the very
    // start of the title to match.
    QTest::newRow("name inside the title is not enough") << "boot" << "x Module::boot()" << "";
    QTest::newRow("symbol not in the index") << "start" << "Kernel::boot()" << "";
    // The entry itself matches by key and title. The result is empty because it carries no online
    // link.
    QTest::newRow("entry without an online link") << "render" << "render() : Vantor8" << "";
}

void tst_HelpHandlerBase::helpLink()
{
    QFETCH(QString, symbol);
    QFETCH(QString, title);
    QFETCH(QString, link);
    WriteIndex(kBoot);
    CTestHelpHandler handler(App());
    QCOMPARE(handler.m_nValid, 10);
    QVERIFY(handler.LoadHelpIndex(L"Plugins/TestData/help.xml"));
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(symbol.toStdWString(), title.toStdWString())), link);
    QVERIFY(m_warnings.isEmpty());
}

void tst_HelpHandlerBase::helpLinkOfTheLongestShownText()
{
    // Four entries under one key, with names of 0, 6, 12 and 6 characters. The empty name begins
    // every title, and the two equal names make a tie.
    WriteIndex("<index>\n"
               "  <topic key='mailto' name='' online='any'/>\n"
               "  <topic key='mailto' name='mailto' online='short'/>\n"
               "  <topic key='mailto' name='mailto again' online='long'/>\n"
               "  <topic key='mailto' name='mailto' online='short2'/>\n"
               "</index>\n");
    CTestHelpHandler handler(App());
    QVERIFY(handler.LoadHelpIndex(L"Plugins/TestData/help.xml"));
    // Three different names begin this title: the empty one, "mailto" and "mailto again". The
    // longest wins, whatever its place in the file.
    QCOMPARE(handler.GetHelpLink(L"mailto", L"mailto again : Test"), std::wstring(L"long"));
    // "mailto again" does not fit, and the two entries named "mailto" tie. The earlier one in the
    // file wins, so the answer is "short" and not "short2".
    QCOMPARE(handler.GetHelpLink(L"mailto", L"Mailto : Test"), std::wstring(L"short"));
    // The entry without shown text answers a title no other begins.
    QCOMPARE(handler.GetHelpLink(L"mailto", L"other : Test"), std::wstring(L"any"));
}

void tst_HelpHandlerBase::loadsOnTheLoadingThread()
{
    WriteIndex(kBoot);
    CGuidepostManager manager(App(), false);
    auto handler = boost::make_shared<CTestHelpHandler>(App());
    manager.AddHandler(handler, true);
    Load(manager);
    // Checked first because a null pointer would also pass the next line, even if Reload had never
    // been called.
    QVERIFY(handler->loadThread.load() != nullptr);
    QVERIFY(handler->loadThread.load() != QThread::currentThread());
    QCOMPARE(int(handler->GetIndex().count(L"boot")), 2);
    QCOMPARE(QString::fromStdWString(manager.GetActiveHandlers().front()->GetHelpLink(L"boot", L"Module::boot() : Vantor8")),
             QStringLiteral("api/Module.php/function/boot"));
    QVERIFY(m_warnings.isEmpty());
}

void tst_HelpHandlerBase::cutIndexWarnsOnceOnTheGuiThread()
{
    // The 12 characters kept from the third element are <topic key=' so the file ends right after
    // the opening quote of an attribute value.
    WriteIndex(kBoot.left(kBoot.indexOf("<topic key='render'") + 12));
    CGuidepostManager manager(App(), false);
    auto handler = boost::make_shared<CTestHelpHandler>(App());
    manager.AddHandler(handler, true);
    Load(manager);
    // The warning crosses from the loading thread to the GUI thread and may arrive after
    // loadingFinished, so it is polled for while events run.
    QTRY_COMPARE_WITH_TIMEOUT(m_warnings.size(), 1, 30000);
    // Two more rounds of events give a second, unwanted warning the chance to turn up before the
    // count is checked again.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    QCOMPARE(m_warnings.size(), 1);
    const SWarning warning = m_warnings.front();
    QCOMPARE(warning.title, QStringLiteral("Warning"));
    QVERIFY2(warning.text.startsWith(QStringLiteral("Xml exception: ")), qPrintable(warning.text));
    QCOMPARE(warning.thread, qApp->thread());
    QCOMPARE(warning.parent, static_cast<QWidget *>(&m_frame));
    QVERIFY(handler->loadThread.load() != qApp->thread());

    // What came before the cut stays.
    QCOMPARE(int(handler->GetIndex().size()), 2);
    QCOMPARE(QString::fromStdWString(handler->GetHelpLink(L"boot", L"Module::boot() : Vantor8")),
             QStringLiteral("api/Module.php/function/boot"));
}

void tst_HelpHandlerBase::missingIndexChangesNothing()
{
    WriteIndex(kBoot);
    CTestHelpHandler handler(App());
    QVERIFY(handler.LoadHelpIndex(L"Plugins/TestData/help.xml"));
    // A failed load of a missing file leaves the earlier entries alone. Reload behaves
    // differently: with its file gone it leaves an empty index.
    QVERIFY(!handler.LoadHelpIndex(L"Plugins/TestData/none.xml"));
    QCOMPARE(int(handler.GetIndex().size()), 3);
    QVERIFY(m_warnings.isEmpty());

    // A handler that asked for no warning keeps quiet about a malformed file too.
    WriteIndex("<index><topic key='a' name='a'/><topic");
    CTestHelpHandler quiet(App());
    quiet.SetWarnOnMalformed(false);
    QVERIFY(!quiet.LoadHelpIndex(L"Plugins/TestData/help.xml"));
    // The element 'a' was complete before the cut, so it stays although the load answers false.
    QCOMPARE(int(quiet.GetIndex().size()), 1);
    // A warning that was posted instead of shown at once would come in here.
    QCoreApplication::processEvents();
    QVERIFY(m_warnings.isEmpty());
}

void tst_HelpHandlerBase::reloadReplacesTheIndex()
{
    WriteIndex(kBoot);
    CTestHelpHandler handler(App());
    handler.Reload(App());
    // The second call shows that a reload replaces instead of adding: the count stays 3 and does
    // not become 6.
    handler.Reload(App());
    QCOMPARE(int(handler.GetIndex().size()), 3);
    QCOMPARE(handler.Count(L"boot"), 2);

    // What the file says now, nothing of what it said before.
    WriteIndex("<index><topic key='start' name='start' online='api/start'/></index>");
    handler.Reload(App());
    QCOMPARE(int(handler.GetIndex().size()), 1);
    QCOMPARE(QString::fromStdWString(handler.GetHelpLink(L"start", L"start : Test")), QStringLiteral("api/start"));
    QCOMPARE(handler.Count(L"boot"), 0);

    // A cut file: the entries before the cut, once, and one warning per reload.
    WriteIndex(kBoot.left(kBoot.indexOf("<topic key='render'") + 12));
    handler.Reload(App());
    handler.Reload(App());
    QCOMPARE(int(handler.GetIndex().size()), 2);
    // No events are processed before this check: on the GUI thread the warning has been given by
    // the time Reload returns.
    QCOMPARE(m_warnings.size(), 2);
    QCOMPARE(m_warnings.front().title, QStringLiteral("Warning"));

    // A file gone: nothing left, nothing said.
    QFile::remove(App()->Folder() + QLatin1Char('/') + QLatin1String(kRelative));
    handler.Reload(App());
    QVERIFY(handler.GetIndex().empty());
    QCOMPARE(m_warnings.size(), 2);
}

void tst_HelpHandlerBase::readersNeverSeeAHalfReadIndex()
{
    // A large index, so that a reload takes a while against the reader.
    QByteArray xml = "<index>\n";
    const int kEntries = 20000;
    for (int i = 0; i < kEntries; ++i)
        xml += "<topic key='same' name='n" + QByteArray::number(i) + "'/>\n";
    xml += "<topic key='last' name='last' online='api/last'/>\n</index>\n";
    WriteIndex(xml);
    CTestHelpHandler handler(App());
    // Fills the index before the reader starts. Otherwise a read before the loader's first reload
    // would find nothing and count as wrong.
    handler.Reload(App());
    QCOMPARE(handler.Count(L"same"), kEntries);

    std::atomic<bool> stop{false};
    std::atomic<int> reloads{0};
    // Reloads without pause until told to stop. The counter goes up after a reload is complete, so
    // the reader's loop below can tell that whole reloads have happened meanwhile.
    std::unique_ptr<QThread> loader(QThread::create([&] {
        while (!stop) {
            handler.Reload(App());
            ++reloads;
        }
    }));
    loader->start();
    int reads = 0;
    int wrong = 0;
    // Goes on until there have been at least 5 reloads and at least 50 reads, so that neither side
    // can finish before the other has got going.
    while (reloads < 5 || reads < 50) {
        // The two lookups take the index separately, and a swap may fall between them. That does
        // no harm, since each reload reads the same file: both answers must be complete at any
        // moment.
        const int count = handler.Count(L"same");
        const bool last = !handler.GetHelpLink(L"last", L"last").empty();
        if (count != kEntries || !last)
            ++wrong;
        ++reads;
    }
    // The flag has to be set before the wait, or the loader would not end. The wait has to come
    // before the locals go, since the thread uses them by reference.
    stop = true;
    loader->wait();
    QCOMPARE(wrong, 0);
    // The one extra entry is "last", which closes the file and would be missing from an index read
    // only in part.
    QCOMPARE(int(handler.GetIndex().size()), kEntries + 1);
    QVERIFY(m_warnings.isEmpty());
}

void tst_HelpHandlerBase::stringServices()
{
    SHelpIndexEntry entry;
    entry.display = L"Kernel::boot";
    entry.links[L"online"] = L"api/x";
    entry.links[L""] = L"own";
    QCOMPARE(CHelpHandlerBase::FindMappedString(entry, L"online"), std::wstring(L"api/x"));
    QCOMPARE(CHelpHandlerBase::FindMappedString(entry, L"offline"), std::wstring());
    // The last letter is outside ASCII, so the lowering must cover more than A to Z.
    QCOMPARE(QString::fromStdWString(CHelpHandlerBase::ToLowerText(QString::fromUtf8("Module::BOOT \xc3\x84").toStdWString())),
             QString::fromUtf8("module::boot \xc3\xa4"));
}

int main(int argc, char **argv)
{
    // The application object comes first because the test object holds a widget, m_frame, and Qt
    // wants an application before any widget is made.
    CFolderApp app(argc, argv);
    tst_HelpHandlerBase test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_helphandlerbase.moc"
