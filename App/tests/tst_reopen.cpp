// Files changed on disk outside the program are offered for reloading.

#include "App/Document/ReopenManager.h"
#include "App/tests/ProbeRun.h"
#include "Interface/IDocument.h"
#include "Lib/Exceptions.h"
#include "Lib/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <sys/stat.h>

using namespace TE::SDK;

namespace {
// A document over a file: reloading reads the file again, as the real one does.
class CFileDocument : public IStandartDocument
{
public:
    // Picks the one call that throws. ReloadThrows fails inside Reload, NoView already when the
    // view is asked for. The choice is fixed at construction.
    enum Failure { None, ReloadThrows, NoView };

    // The file is read here, so a test has to write it before it builds the document. With no file
    // to open, m_text stays empty.
    CFileDocument(const QString &path, bool hidden = false, Failure failure = None)
        : m_path(path)
        , m_bHidden(hidden)
        , m_failure(failure)
    {
        Read();
    }
    // The signal carries the pointer out while the object's members still exist, so a manager that
    // watches the document can drop it. savingUpdatesChecksum depends on this for its short-lived
    // document.
    ~CFileDocument() override { sigDocDestroy(this); }

    // The full path serves as the title, and the class hands the path out nowhere else. The tests
    // look for the same string in the question text.
    std::wstring GetTitle() override { return m_path.toStdWString(); }
    TE::Editor::IEditorBuffer *GetBuffer() override { return nullptr; }
    // The hidden flag is reported through IsNew, as 1. hiddenDocumentReloadsWithoutAsking differs
    // from the visible cases in nothing else about the document.
    int IsNew() override { return m_bHidden ? 1 : 0; }
    // Even a healthy document returns null here, so the code that reloads it has to manage without
    // a view. NoView throws instead of returning null.
    IView *GetActiveView() override
    {
        if (m_failure == NoView)
            throw TE::Base::CWorkError("No view", __LINE__, __FILE__);
        return nullptr;
    }
    // The throw comes before the read and the count, so a failed reload leaves both m_text and
    // m_nReloads as they were.
    void Reload() override
    {
        if (m_failure == ReloadThrows)
            throw TE::Base::CWorkError("cannot read", __LINE__, __FILE__);
        Read();
        ++m_nReloads;
    }

    // The bytes from the last successful read. Comparing them with what is on disk tells whether a
    // reload really took place.
    QByteArray m_text;
    int m_nReloads = 0;

private:
    // A failed open keeps the old text and reports nothing, so m_nReloads can grow without m_text
    // changing.
    void Read()
    {
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly))
            m_text = file.readAll();
    }

    QString m_path;
    bool m_bHidden;
    Failure m_failure;
};

// The reference form, one bit at a time.
uint bitwiseCrc(const QByteArray &data)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (char ch : data) {
        // The cast matters where char is signed: byte 0xFF would otherwise widen to 0xFFFFFFFF and
        // flip the upper 24 bits as well.
        crc ^= uchar(ch);
        // The subtraction turns the lowest bit into a mask: 1 gives 0xFFFFFFFF and lets the
        // polynomial through, 0 gives 0 and leaves a plain shift.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    // With no data the loop never runs and 0xFFFFFFFF is inverted to 0, the value the "empty" row
    // expects.
    return crc ^ 0xFFFFFFFFu;
}

// A failed QVERIFY returns from this helper only; the test is marked as failed but its next lines
// still run. The file is closed when the helper returns, so the content is on disk before any
// check.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}
} // namespace

// Most tests drive a CReopenManager directly with CFileDocument objects and call CheckFiles
// themselves. The two whose names begin with "program" run the real program through a list of
// steps and judge it by the results and messages it hands back.
class tst_Reopen : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function, and around each row of a
    // data-driven one, so rows share neither files nor questions.
    void init();
    void cleanup();
    void checksumIsCrc32_data();
    void checksumIsCrc32();
    void changedFilesAskOnceAndReloadOnYes();
    void noKeepsTextAndDoesNotAskAgain();
    void identicalRewriteIsSilent();
    void ignoredAndDeletedFilesAreSkipped();
    void hiddenDocumentReloadsWithoutAsking();
    void failingDocumentDoesNotStopOthers_data();
    void failingDocumentDoesNotStopOthers();
    void savingUpdatesChecksum();
    void programReloadsAndClampsCaret();
    void programLockedRequestsRunOnceAtUnlock();

private:
    QString path(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    // Replaces the answerer, so the latest call decides the reply from then on. Questions are
    // stored as "title|text", and those already recorded stay when the answer changes within a
    // test.
    void answer(int button)
    {
        TE::Base::SetMessageBoxAnswerer([this, button](const QString &title, const QString &text, int) {
            m_questions << title + QLatin1Char('|') + text;
            return button;
        });
    }

    // Held by pointer so init can put a new directory in its place; the old one is removed with
    // its files when it is replaced.
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_questions;
};

void tst_Reopen::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_questions.clear();
    // No is the reply unless a test sets another one, so a reload under this default cannot come
    // from a confirmed question.
    answer(QMessageBox::No);
}

void tst_Reopen::cleanup()
{
    // The installed function holds a pointer to this object, so it must not stay behind after the
    // test.
    TE::Base::SetMessageBoxAnswerer({});
}

// The first three rows carry fixed values, which do not depend on bitwiseCrc. The last one is 8200
// = 2 * 4096 + 8 bytes, so its final read is a short one.
void tst_Reopen::checksumIsCrc32_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<uint>("crc");
    QTest::newRow("empty") << QByteArray() << 0u;
    QTest::newRow("check string") << QByteArray("123456789") << 0xCBF43926u;
    QTest::newRow("one byte") << QByteArray("a") << 0xE8B7BE43u;
    // Crosses the 4096-byte read chunks.
    QTest::newRow("two chunks and a bit") << QByteArray(8200, 'a') << bitwiseCrc(QByteArray(8200, 'a'));
}

void tst_Reopen::checksumIsCrc32()
{
    QFETCH(QByteArray, content);
    QFETCH(uint, crc);
    writeFile(path(QStringLiteral("f")), content);
    // Starts at 1 so the "empty" row proves that 0 was written by the call and not just left
    // there.
    uint32_t sum = 1;
    QVERIFY(CReopenManager::FileChecksum(path(QStringLiteral("f")), sum));
    QCOMPARE(sum, uint32_t(crc));
    // Failure is told by the return value, and sum is also reset to 0. Since an empty file gives 0
    // too, sum alone cannot tell the two apart.
    QVERIFY(!CReopenManager::FileChecksum(path(QStringLiteral("missing")), sum));
    QCOMPARE(sum, 0u);
    // A named pipe in a file's place: reading it would hold the check up for good.
    const QByteArray pipe = QFile::encodeName(path(QStringLiteral("pipe")));
    // mkfifo fails if the name exists, so this relies on init making a new directory for each data
    // row.
    QVERIFY(::mkfifo(pipe.constData(), 0600) == 0);
    QVERIFY(!CReopenManager::FileChecksum(path(QStringLiteral("pipe")), sum));
}

void tst_Reopen::changedFilesAskOnceAndReloadOnYes()
{
    writeFile(path(QStringLiteral("a.php")), "one");
    writeFile(path(QStringLiteral("b.php")), "two");
    writeFile(path(QStringLiteral("c.php")), "three");
    CFileDocument a(path(QStringLiteral("a.php"))), b(path(QStringLiteral("b.php"))), c(path(QStringLiteral("c.php")));
    CReopenManager manager;
    // The tests have no objects to pass for either argument; the manager has to watch and check
    // files without them.
    manager.Init(nullptr, nullptr);
    for (CFileDocument *d : {&a, &b, &c})
        manager.Watch(d);

    writeFile(path(QStringLiteral("a.php")), "one changed");
    writeFile(path(QStringLiteral("b.php")), "two changed");
    answer(QMessageBox::Yes);
    manager.CheckFiles();

    QCOMPARE(m_questions.size(), 1);
    // The reference points into m_questions and is last used before the next CheckFiles, which
    // could append to the list and move its elements.
    const QString &question = m_questions.first();
    QVERIFY(question.startsWith(QLatin1String("Reopen|")));
    QVERIFY(question.endsWith(QLatin1String("The file has been modified outside of Tessel. \nDo you want to reopen it?")));
    // The newline after the path shows that each file has a line of its own. The order of the two
    // files is left open.
    QVERIFY(question.contains(path(QStringLiteral("a.php")) + QLatin1Char('\n')));
    QVERIFY(question.contains(path(QStringLiteral("b.php")) + QLatin1Char('\n')));
    QVERIFY(!question.contains(path(QStringLiteral("c.php"))));
    QCOMPARE(a.m_text, QByteArray("one changed"));
    QCOMPARE(b.m_text, QByteArray("two changed"));
    QCOMPARE(c.m_nReloads, 0);

    // Reloading also has to bring the manager's record up to date, or the same change would be
    // asked about again.
    manager.CheckFiles();
    QCOMPARE(m_questions.size(), 1);
}

void tst_Reopen::noKeepsTextAndDoesNotAskAgain()
{
    writeFile(path(QStringLiteral("a.php")), "one");
    CFileDocument a(path(QStringLiteral("a.php")));
    CReopenManager manager;
    manager.Init(nullptr, nullptr);
    manager.Watch(&a);

    writeFile(path(QStringLiteral("a.php")), "outside");
    manager.CheckFiles();
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(a.m_nReloads, 0);
    QCOMPARE(a.m_text, QByteArray("one"));

    // The document still holds "one" while the disk holds "outside". A refused change counts as
    // seen, so what matters is the last content reported, not the document's text.
    manager.CheckFiles();
    QCOMPARE(m_questions.size(), 1);

    // A refusal covers just the content it was given for; different bytes raise a new question.
    writeFile(path(QStringLiteral("a.php")), "outside again");
    manager.CheckFiles();
    QCOMPARE(m_questions.size(), 2);
}

void tst_Reopen::identicalRewriteIsSilent()
{
    writeFile(path(QStringLiteral("a.php")), "same text");
    CFileDocument a(path(QStringLiteral("a.php")));
    CReopenManager manager;
    manager.Init(nullptr, nullptr);
    manager.Watch(&a);

    QFile file(path(QStringLiteral("a.php")));
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(3600), QFileDevice::FileModificationTime));
    file.close();
    writeFile(path(QStringLiteral("a.php")), "same text");
    manager.CheckFiles();
    QVERIFY(m_questions.isEmpty());
    // Without this check a silent reload would pass unnoticed, as it would leave the same text.
    QCOMPARE(a.m_nReloads, 0);
}

void tst_Reopen::ignoredAndDeletedFilesAreSkipped()
{
    writeFile(path(QStringLiteral("a.php")), "a");
    writeFile(path(QStringLiteral("b.php")), "b");
    CFileDocument a(path(QStringLiteral("a.php"))), b(path(QStringLiteral("b.php")));
    CReopenManager manager;
    manager.Init(nullptr, nullptr);
    manager.Watch(&a);
    manager.Watch(&b);
    // Ignoring goes by path, not by document: a stays watched, and UnignoreFile needs no second
    // Watch.
    manager.IgnoreFile(path(QStringLiteral("a.php")).toStdWString());
    writeFile(path(QStringLiteral("a.php")), "a changed");
    QVERIFY(QFile::remove(path(QStringLiteral("b.php"))));
    manager.CheckFiles();
    QVERIFY(m_questions.isEmpty());

    // Unignored, the change still stands and is reported.
    manager.UnignoreFile(path(QStringLiteral("a.php")).toStdWString());
    // b.php is still missing here, so the single question comes from a.php alone.
    manager.CheckFiles();
    QCOMPARE(m_questions.size(), 1);
}

void tst_Reopen::hiddenDocumentReloadsWithoutAsking()
{
    writeFile(path(QStringLiteral("h.php")), "hidden");
    CFileDocument h(path(QStringLiteral("h.php")), true);
    CReopenManager manager;
    manager.Init(nullptr, nullptr);
    manager.Watch(&h);
    writeFile(path(QStringLiteral("h.php")), "hidden changed");
    // The answer in force is No, so the new text can only come from a reload that asked nothing.
    manager.CheckFiles();
    QVERIFY(m_questions.isEmpty());
    QCOMPARE(h.m_text, QByteArray("hidden changed"));
}

void tst_Reopen::failingDocumentDoesNotStopOthers_data()
{
    QTest::addColumn<int>("failure");
    // The enum travels through the data table as an int and is cast back where the documents are
    // built.
    QTest::newRow("reload throws") << int(CFileDocument::ReloadThrows);
    QTest::newRow("no view") << int(CFileDocument::NoView);
}

void tst_Reopen::failingDocumentDoesNotStopOthers()
{
    QFETCH(int, failure);
    // Several good documents on both sides of the failing one in the watch order.
    std::vector<std::unique_ptr<CFileDocument>> docs;
    for (int i = 0; i < 6; ++i) {
        const QString name = path(QStringLiteral("d%1.php").arg(i));
        writeFile(name, "before");
        // Number 3 of 0 to 5 fails, with three good documents before it and two after. The vector
        // owns them, and Watch gets the bare pointers.
        docs.push_back(std::make_unique<CFileDocument>(
            name, false, i == 3 ? CFileDocument::Failure(failure) : CFileDocument::None));
    }
    CReopenManager manager;
    manager.Init(nullptr, nullptr);
    for (auto &d : docs)
        manager.Watch(d.get());
    for (int i = 0; i < 6; ++i)
        writeFile(path(QStringLiteral("d%1.php").arg(i)), "after");
    answer(QMessageBox::Yes);
    manager.CheckFiles();
    QCOMPARE(m_questions.size(), 1);
    for (int i = 0; i < 6; ++i) {
        // Number 3 is left out because it is the one set to fail; when its reload throws, it still
        // holds "before".
        if (i != 3)
            QCOMPARE(docs[i]->m_text, QByteArray("after"));
    }
}

void tst_Reopen::savingUpdatesChecksum()
{
    writeFile(path(QStringLiteral("a.php")), "one");
    CFileDocument a(path(QStringLiteral("a.php")));
    CReopenManager manager;
    manager.Init(nullptr, nullptr);
    manager.Watch(&a);
    writeFile(path(QStringLiteral("a.php")), "saved by us");
    // Sent by hand in place of a real save, and after the write, so the manager can take the new
    // content as the program's own.
    a.sigDocSaved(&a);
    manager.CheckFiles();
    QVERIFY(m_questions.isEmpty());

    // A destroyed document is forgotten.
    {
        writeFile(path(QStringLiteral("t.php")), "t");
        CFileDocument t(path(QStringLiteral("t.php")));
        manager.Watch(&t);
        QVERIFY(manager.IsWatched(&t));
    }
    // The document is gone by now. Were it still watched, this change would raise a question or
    // reach a destroyed object.
    writeFile(path(QStringLiteral("t.php")), "t changed");
    manager.CheckFiles();
    QVERIFY(m_questions.isEmpty());
}

namespace {
QByteArray lines(int count, int longLine, int longLength)
{
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += (i == longLine ? QByteArray(longLength, 'x') : QByteArray("line ") + QByteArray::number(i)) + '\n';
    return text;
}

} // namespace

// In the real program: the check runs when the main window becomes active again.
void tst_Reopen::programReloadsAndClampsCaret()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    // cleanPath folds the "/.." away, because the question's text is later compared with this path
    // character by character.
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/a.txt"), lines(12, 10, 60));
    const QString file = root + QStringLiteral("/work/a.txt");
    const QString shorter = QString::fromUtf8(lines(12, 10, 20));
    const QJsonObject onA{{QStringLiteral("doc"), QStringLiteral("a")}};

    QJsonArray steps;
    steps << open(file, QStringLiteral("a"))
          << setCaret(QStringLiteral("a"), 10, 50)
          << step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), file}, {QStringLiteral("text"), shorter}})
          << step(QStringLiteral("activateMain"))
          << step(QStringLiteral("caret"), onA)
          // The same bytes again: nothing to report.
          << step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), file}, {QStringLiteral("text"), shorter}})
          << step(QStringLiteral("activateMain"))
          << step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), file}, {QStringLiteral("text"), QStringLiteral("one\ntwo\n")}})
          << step(QStringLiteral("activateMain"))
          << step(QStringLiteral("caret"), onA);
    // Two answers for three activations: the one after the identical rewrite must not ask.
    const SRun run = runSteps(box, steps, {QStringLiteral("Yes"), QStringLiteral("Yes")});
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());

    const QJsonArray &results = run.results;
    // Results are read by the position of their step, for instance 4 and 9 for the two caret
    // steps, so the counts have to agree first.
    QCOMPARE(results.size(), steps.size());
    QCOMPARE(results.at(1).toObject().value(QStringLiteral("line")).toInt(), 10);
    QCOMPARE(results.at(1).toObject().value(QStringLiteral("column")).toInt(), 50);
    // Column 50 of a line that now has 20 characters ends at its last character.
    QCOMPARE(results.at(4).toObject().value(QStringLiteral("line")).toInt(), 10);
    QCOMPARE(results.at(4).toObject().value(QStringLiteral("column")).toInt(), 19);
    // Line 10 is gone after the second reload: the caret goes to the start.
    QCOMPARE(results.at(9).toObject().value(QStringLiteral("line")).toInt(), 0);
    QCOMPARE(results.at(9).toObject().value(QStringLiteral("column")).toInt(), 0);

    const QJsonArray &messages = run.messages;
    QCOMPARE(messages.size(), 2);
    for (const QJsonValue &message : messages) {
        QCOMPARE(message.toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Reopen"));
        QCOMPARE(message.toObject().value(QStringLiteral("text")).toString(),
                 file + QStringLiteral("\nThe file has been modified outside of Tessel. \nDo you want to reopen it?"));
    }
}

// While locked (the document manager locks while it opens and saves) requests wait;
// however many there were, Unlock runs one check.
void tst_Reopen::programLockedRequestsRunOnceAtUnlock()
{
    AppSandbox box;
    QVERIFY(box.isValid());
    const QString root = QDir::cleanPath(box.appDir() + QStringLiteral("/.."));
    box.writeFile(QStringLiteral("work/b.txt"), "before\n");
    const QString file = root + QStringLiteral("/work/b.txt");

    QJsonArray steps;
    // The file changes after the lock, and three activations then ask for a check. The state step,
    // at index 6, looks before the unlock, and the wait leaves time for the check that follows it.
    steps << open(file, QStringLiteral("b"))
          << step(QStringLiteral("lockReopen"))
          << step(QStringLiteral("writeDisk"), {{QStringLiteral("path"), file}, {QStringLiteral("text"), QStringLiteral("after\n")}})
          << step(QStringLiteral("activateMain"), {{QStringLiteral("ms"), 700}})
          << step(QStringLiteral("activateMain"), {{QStringLiteral("ms"), 700}})
          << step(QStringLiteral("activateMain"), {{QStringLiteral("ms"), 700}})
          << step(QStringLiteral("state"))
          << step(QStringLiteral("unlockReopen"))
          << waitMs(1500);
    // One question is expected, yet two answers are supplied, so a second question would have a
    // reply ready and show up in the count below.
    const SRun run = runSteps(box, steps, {QStringLiteral("No"), QStringLiteral("No")});
    QVERIFY2(run.ok, run.stderrText.right(2000).constData());

    const QJsonArray &results = run.results;
    QCOMPARE(results.size(), steps.size());
    // Nothing was asked while locked.
    QCOMPARE(results.at(6).toObject().value(QStringLiteral("asked")).toInt(), 0);
    const QJsonArray &messages = run.messages;
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Reopen"));
}

// Unlike the guiless variant, this creates a GUI application object, and the directly driven
// manager runs under it in this process.
QTEST_MAIN(tst_Reopen)
#include "tst_reopen.moc"
