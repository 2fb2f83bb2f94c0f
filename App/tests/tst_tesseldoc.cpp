// Documents without a main frame: titles, modification, flags and the close question of
// CTesselDoc over a real editor buffer, the close-documents session, and the path rules
// by which documents are found.

#include "App/App/DocManager.h"
#include "App/Document/CloseDocumentsSession.h"
#include "App/Document/DocPath.h"
#include "App/Document/Encoding.h"
#include "App/Document/SaveAsDialog.h"
#include "App/Document/TesselDoc.h"
#include "App/tests/TestApp.h"
#include "Interface/IEditorBuffer.h"
#include "Lib/MessageBox.h"
#include "Outside/Editor/Editor.h"

#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QtTest>

#include <boost/make_shared.hpp>

#include <memory>

namespace {

// Stands in for the real application: the document code asks it for the encoding service and the
// document manager, which the plain test application is here extended to supply.
class CDocTestApp : public CTestApp
{
public:
    using CTestApp::CTestApp;

    TE::Encoding::IEncoding *GetEncoding() override { return &m_encoding; }
    TE::SDK::IDocManager *GetDocManager() override { return m_pDocs; }

    TE::Encoding::CEncoding m_encoding;
    // Not owned. It is null until initTestCase has made the manager.
    TE::SDK::IDocManager *m_pDocs = nullptr;
};

// The cast holds because main creates the application as a CDocTestApp.
CDocTestApp *testApp()
{
    return static_cast<CDocTestApp *>(QCoreApplication::instance());
}

// Answers every box with the next answer and records its text.
class CAnswers
{
public:
    explicit CAnswers(QList<int> answers)
        : m_answers(std::move(answers))
    {
        // The answerer is global and captures this object, so the object must stay where it is
        // while installed, and the destructor has to take the answerer out before the list is
        // gone.
        TE::Base::SetMessageBoxAnswerer([this](const QString &, const QString &text, int) {
            texts << text;
            // When the answers run out the box is cancelled, so an unexpected question cannot hang
            // the test, and its text still shows up in texts.
            return m_answers.isEmpty() ? int(QMessageBox::Cancel) : m_answers.takeFirst();
        });
    }
    ~CAnswers() { TE::Base::SetMessageBoxAnswerer({}); }

    QStringList texts;

private:
    QList<int> m_answers;
};

// A new document holding text, as the template makes an untitled one.
CTesselDoc *newDocument(const std::wstring &title, const std::wstring &text, bool hidden = false)
{
    // The caller owns the result, or gets null if the document cannot be set up. The flag and the
    // title are put in place before InitNew; an empty title is not passed on, which gives the
    // tests a document without any.
    auto *document = new CTesselDoc;
    document->SetHiddenFlag(hidden ? 1 : 0);
    if (!title.empty())
        document->UpdateTitle(title);
    if (!document->InitNew(text)) {
        delete document;
        return nullptr;
    }
    return document;
}

// Inserts one character at the very start through the buffer, the way typing would, so that the
// document learns of the change by itself. Needs a document whose InitNew succeeded.
void edit(CTesselDoc *document)
{
    document->GetBuffer()->InsertText(TE::CTextPoint(0, 0), L"x");
}

} // namespace

class tst_TesselDoc : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void untitledNameTakesExtension_data();
    void untitledNameTakesExtension();
    void closeQuestion_data();
    void closeQuestion();
    void flagsFollowEdits();

    void sessionKeepsOneEntryPerDocument();
    void emptySessionClosesNothing();
    void hiddenDocumentsCloseFirst();

    void samePath_data();
    void samePath();
    void nativeFilter_data();
    void nativeFilter();

    void writeDocumentFile();

private:
    // Owned here; the application keeps only a plain pointer to it.
    std::unique_ptr<CTEDocManager> m_pDocs;
    QTemporaryDir m_dir;
};

// The editor component is added first, as the documents made by the tests need its buffers. A
// failed check here ends the whole run, since no test could work without the folder or the
// manager.
void tst_TesselDoc::initTestCase()
{
    QVERIFY(m_dir.isValid());
    testApp()->AddComponent(boost::make_shared<TE::Editor::CEditor>());
    m_pDocs = std::make_unique<CTEDocManager>(testApp());
    testApp()->m_pDocs = m_pDocs.get();
}

// Runs after each test and each data row. The pending extension is shared by all documents and
// would otherwise end up in the next one's name. No event loop runs here, so objects marked for
// later deletion are destroyed by hand.
void tst_TesselDoc::cleanup()
{
    CTEDocManager::PendingExtension().clear();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Files a wizard generates: written whole, or not at all and the caller told so.
void tst_TesselDoc::writeDocumentFile()
{
    const QString file = m_dir.filePath(QStringLiteral("generated.php"));
    QVERIFY(m_pDocs->WriteDocumentFile(file.toStdWString(), L"<?php\necho 1;\n"));
    QFile first(file);
    QVERIFY(first.open(QIODevice::ReadOnly));
    QCOMPARE(first.readAll(), QByteArray("<?php\necho 1;\n"));

    // A character no Unicode form holds, after text the writer had taken already.
    const std::wstring bad = L"<?php\n" + std::wstring(3000, L'x') + wchar_t(0xD800);
    // 0xD800 is half of a surrogate pair, so encoding fails only after some 3000 good characters.
    // The new text must not have replaced the old file by then.
    QVERIFY(!m_pDocs->WriteDocumentFile(file.toStdWString(), bad));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The default line break joins the lines; the failed write left the file as it was.
    QCOMPARE(written.readAll(), QByteArray("<?php\necho 1;\n"));

    QVERIFY(!m_pDocs->WriteDocumentFile(m_dir.filePath(QStringLiteral("no/such/folder/x.php")).toStdWString(), L"x"));
}

void tst_TesselDoc::untitledNameTakesExtension_data()
{
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("name");
    QTest::newRow("pending extension") << QStringLiteral("php") << QStringLiteral("NewFile1.php");
    QTest::newRow("none") << QString() << QStringLiteral("NewFile1");
}

void tst_TesselDoc::untitledNameTakesExtension()
{
    QFETCH(QString, extension);
    QFETCH(QString, name);
    // Has to be set before the document is made, because the name is formed while that happens:
    // "NewFile1" with "php" pending becomes "NewFile1.php".
    CTEDocManager::PendingExtension() = extension.toStdWString();
    std::unique_ptr<CTesselDoc> document(newDocument(L"NewFile1", L"text"));
    QVERIFY(document);
    QCOMPARE(QString::fromStdWString(document->GetPathName()), name);
    QCOMPARE(QString::fromStdWString(document->GetTitle()), name);
    edit(document.get());
    QCOMPARE(document->IsModified(), 1);
    // The first edit puts an asterisk in front of the name, and even GetPathName shows it for an
    // untitled document.
    QCOMPARE(QString::fromStdWString(document->GetPathName()), QLatin1Char('*') + name);
    // The plain title drops the mark; an untitled document is found by it.
    QCOMPARE(QString::fromStdWString(document->GetPlainTitle()), name);
}

// A result of 1 lets the document close and 0 keeps it open. asked lists the start of every
// message box expected, in order.
void tst_TesselDoc::closeQuestion_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<int>("result");
    // The answer is Cancel on purpose: if a question did come up, the result would be 0 and the
    // row would fail.
    QTest::newRow("unmodified: no question") << false << QStringLiteral("NewFile3") << int(QMessageBox::Cancel)
                                             << QStringList() << 1;
    QTest::newRow("modified, cancel") << true << QStringLiteral("NewFile3") << int(QMessageBox::Cancel)
                                      << QStringList{QStringLiteral("Save changes to NewFile3?")} << 0;
    QTest::newRow("modified, discard") << true << QStringLiteral("NewFile3") << int(QMessageBox::Discard)
                                       << QStringList{QStringLiteral("Save changes to NewFile3?")} << 1;
    QTest::newRow("no title at all") << true << QString() << int(QMessageBox::Cancel)
                                     << QStringList{QStringLiteral("Save changes to NewFile?")} << 0;
    // Saving an untitled document needs a name from the save dialog, whose library is
    // not beside the test: the failure is reported and the document stays.
    QTest::newRow("modified, save fails") << true << QStringLiteral("NewFile3") << int(QMessageBox::Save)
                                          << QStringList{QStringLiteral("Save changes to NewFile3?"),
                                                         QStringLiteral("Cannot load libnativedlg.so\n")}
                                          << 0;
}

void tst_TesselDoc::closeQuestion()
{
    QFETCH(bool, modified);
    QFETCH(QString, title);
    QFETCH(int, answer);
    QFETCH(QStringList, asked);
    QFETCH(int, result);
    std::unique_ptr<CTesselDoc> document(newDocument(title.toStdWString(), L"text"));
    QVERIFY(document);
    if (modified)
        edit(document.get());
    CAnswers answers({answer});
    QCOMPARE(document->QueryClose(), result);
    // Messages may go on with details from the system (a loader's error): compare starts.
    QCOMPARE(answers.texts.size(), asked.size());
    for (int i = 0; i < asked.size(); ++i)
        QVERIFY2(answers.texts.at(i).startsWith(asked.at(i)), qPrintable(answers.texts.at(i)));
}

// An edit raises flags 0 and 1 together, but they are separate: clearing 0 leaves 1 set.
void tst_TesselDoc::flagsFollowEdits()
{
    std::unique_ptr<CTesselDoc> document(newDocument(L"NewFile1", L"text"));
    QVERIFY(document);
    QCOMPARE(document->GetFlagValue(0), 0);
    QCOMPARE(document->GetFlagValue(5), 0);
    edit(document.get());
    QCOMPARE(document->GetFlagValue(0), 1);
    QCOMPARE(document->GetFlagValue(1), 1);
    document->SetFlagValue(0, 0);
    QCOMPARE(document->GetFlagValue(0), 0);
    QCOMPARE(document->GetFlagValue(1), 1);
}

// Of four additions one entry remains: the second copy, the null pointer and a path that no open
// document has are all passed over without an error.
void tst_TesselDoc::sessionKeepsOneEntryPerDocument()
{
    std::unique_ptr<CTesselDoc> document(newDocument(L"NewFile1", L"text"));
    CCloseDocumentsSession session(m_pDocs.get());
    session.AddDocument(document.get());
    session.AddDocument(document.get());
    session.AddDocument(nullptr);
    session.AddDocumentByPath(L"/no/such/document.txt");
    QCOMPARE(session.GetDocuments().size(), size_t(1));
}

void tst_TesselDoc::emptySessionClosesNothing()
{
    CCloseDocumentsSession session(m_pDocs.get());
    session.AddAllDocuments();
    // With nothing to close the result is 1, the same as when every document agreed to close.
    QCOMPARE(session.Close(), 1);
}

void tst_TesselDoc::hiddenDocumentsCloseFirst()
{
    std::unique_ptr<CTesselDoc> visible(newDocument(L"NewFile1", L"text"));
    // A plain pointer, because closing the session destroys this document; a smart pointer would
    // delete it a second time. The visible one stays open after the cancel and is still owned by
    // the test.
    CTesselDoc *hidden = newDocument(L"NewFile2", L"text", true);
    QVERIFY(visible && hidden);
    edit(visible.get());
    bool hiddenGone = false;
    hidden->sigDocDestroy.connect([&hiddenGone](TE::SDK::IDocument *) { hiddenGone = true; });
    CAnswers answers({QMessageBox::Cancel});
    CCloseDocumentsSession session(m_pDocs.get());
    // The visible document is added first, so the hidden one can be closed before the cancel only
    // if the session orders them itself.
    session.AddDocument(visible.get());
    session.AddDocument(hidden);
    QCOMPARE(session.Close(), 0);
    QVERIFY(hiddenGone);
    QCOMPARE(answers.texts, QStringList{QStringLiteral("Save changes to NewFile1?")});
    QCOMPARE(visible->IsModified(), 1);
}

// Makes a real folder, a file and a link to the folder, because a linked path can be matched only
// by looking at the disk. Rows with a missing file or an untitled name have to work from the text
// alone.
void tst_TesselDoc::samePath_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("same");
    const QString root = m_dir.path();
    QVERIFY(QDir().mkpath(root + QStringLiteral("/sub")));
    QFile(root + QStringLiteral("/sub/file.php")).open(QIODevice::WriteOnly);
    QVERIFY(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/alias")));
    QTest::newRow("equal") << root + QStringLiteral("/sub/file.php") << root + QStringLiteral("/sub/file.php") << true;
    QTest::newRow("backslashes") << root + QStringLiteral("/sub/file.php")
                                 << QString(root + QStringLiteral("\\sub\\file.php")) << true;
    QTest::newRow("through a linked folder") << root + QStringLiteral("/sub/file.php")
                                             << root + QStringLiteral("/alias/file.php") << true;
    QTest::newRow("dot segments of a missing file") << root + QStringLiteral("/gone/./x.php")
                                                    << root + QStringLiteral("/gone/y/../x.php") << true;
    QTest::newRow("letter case") << root + QStringLiteral("/sub/file.php") << root + QStringLiteral("/sub/File.php")
                                 << false;
    QTest::newRow("untitled names") << QStringLiteral("NewFile1.php") << QStringLiteral("NewFile1.php") << true;
    // A name without a folder is an untitled document and is not looked up in any directory, so it
    // never equals a file that happens to have that name.
    QTest::newRow("untitled and file") << QStringLiteral("file.php") << root + QStringLiteral("/sub/file.php")
                                       << false;
    // A prefix is no folder.
    QTest::newRow("sibling with a longer name") << root + QStringLiteral("/sub/file.php")
                                                << root + QStringLiteral("/sub/file.php5") << false;
}

void tst_TesselDoc::samePath()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, same);
    // Compared both ways round, as the answer must not depend on which path comes first.
    QCOMPARE(TE::Doc::SamePath(first.toStdWString(), second.toStdWString()), same);
    QCOMPARE(TE::Doc::SamePath(second.toStdWString(), first.toStdWString()), same);
}

// Qt separates entries with two semicolons and patterns with spaces. The native form writes each
// entry as label, bar, patterns joined by semicolons, bar, and turns *.* into *, which also
// matches names without a dot.
void tst_TesselDoc::nativeFilter_data()
{
    QTest::addColumn<QString>("qt");
    QTest::addColumn<QString>("native");
    QTest::newRow("all files") << QStringLiteral("All Files (*.*)") << QStringLiteral("All Files (*.*)|*|");
    QTest::newRow("two types") << QStringLiteral("All Files (*.*);;PHP files (*.php *.phtml)")
                               << QStringLiteral("All Files (*.*)|*|PHP files (*.php *.phtml)|*.php;*.phtml|");
    // "Broken" has no patterns in brackets, so the entry is left out entirely and the one after it
    // is still converted.
    QTest::newRow("entry without patterns") << QStringLiteral("Broken;;CSS (*.css)") << QStringLiteral("CSS (*.css)|*.css|");
}

void tst_TesselDoc::nativeFilter()
{
    QFETCH(QString, qt);
    QFETCH(QString, native);
    QCOMPARE(QString::fromStdWString(CSaveAsDialog::ToNativeFilter(qt.toStdWString())), native);
}

// Written out instead of using a Qt Test macro, since the application must be a CDocTestApp. The
// test object is created after it and so destroyed before it, which lets the document manager go
// while the application it was given still exists.
int main(int argc, char **argv)
{
    CDocTestApp app(argc, argv);
    tst_TesselDoc test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_tesseldoc.moc"
