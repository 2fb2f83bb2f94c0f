#include "App/Document/Encoding.h"
#include "Lib/MessageBox.h"
#include "nativedlg/FileDialogs.h"
#include "nativedlg/Preview.h"
#include "nativedlg/nativedlg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLibrary>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTimer>
#include <QtTest>

#include <functional>

using TE::NativeDlg::COpenFileDlg;
using TE::NativeDlg::CSaveFileDlg;

namespace {

// The program's side of the dialogs, over the real encodings service.
class CEncodingsHelper final : public TE::SDK::IEncodingsHelper
{
public:
    explicit CEncodingsHelper(TE::Encoding::CEncoding &encodings)
        : m_encodings(encodings)
    {}

    std::map<std::wstring, int> GetEncodingNames() override
    {
        std::map<std::wstring, int> names;
        for (TE::Encoding::IEnc *encoding : m_encodings.GetEncodings())
            names.emplace(encoding->GetName().toStdWString(), encoding->GetMib());
        return names;
    }
    void
    DecodeBytes(std::wstring &text, const std::string &bytes, const std::wstring &name) override
    {
        text.clear();
        if (TE::Encoding::IEnc *encoding = Exact(QString::fromStdWString(name)))
            text = encoding->Decode(
                TE::Encoding::IEnc::StringBuffer(bytes.data(), int(bytes.size())));
    }
    void DetectFileEncoding(std::wstring &name, const std::wstring &path) override
    {
        ++m_nDetected;
        name.clear();
        QFile file(QString::fromStdWString(path));
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QByteArray bytes = file.readAll();
        name = m_encodings.DetectEncoding(TE::Encoding::IEnc::StringBuffer(bytes), L"", 0)
                   ->GetName()
                   .toStdWString();
    }
    void GetEncodingName(std::wstring &name, int mib) override
    {
        name.clear();
        for (TE::Encoding::IEnc *encoding : m_encodings.GetEncodings()) {
            if (encoding->GetMib() == mib) {
                name = encoding->GetName().toStdWString();
                return;
            }
        }
    }

    int m_nDetected = 0;

private:
    TE::Encoding::IEnc *Exact(const QString &name)
    {
        for (TE::Encoding::IEnc *encoding : m_encodings.GetEncodings()) {
            if (encoding->GetName() == name)
                return encoding;
        }
        return nullptr;
    }

    TE::Encoding::CEncoding &m_encodings;
};

// Runs action on the modal file dialog once it is up; gives up (rejecting every modal
// window) after a while, so that a dialog that was never driven cannot hang the test.
void WhenModal(std::function<void(QFileDialog *)> action)
{
    auto *timer = new QTimer;
    auto *clock = new QElapsedTimer;
    clock->start();
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, clock, action] {
        if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            action(dialog);
            return;
        }
        if (clock->elapsed() > 20000) {
            timer->stop();
            timer->deleteLater();
            delete clock;
            while (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        }
    });
    timer->start();
}

QString U(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Types into the file-name box, as the user does (selectFile leaves a focused box alone).
void TypeFileNames(QFileDialog *dialog, const QString &text)
{
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    QVERIFY(edit);
    edit->setText(text);
}

// Shown at a size where the preview has room for more than a few lines.
bool Show(QDialog &dialog)
{
    dialog.resize(900, 500);
    dialog.show();
    return QTest::qWaitForWindowExposed(&dialog);
}

} // namespace

class tst_nativedlg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void exportsResolve();
    void exportsCancelOffscreen();
    void chosenFilesComeBackInOrder();
    void cancelChangesNothing();
    void openThroughTheExport();
    void missingFileIsReportedThroughTheMessageService();
    void rememberedEncodingWinsOverDetection();
    void detectedEncodingAndPreview();
    void unknownEncodingKeepsTheSelection();
    void firstSelectedFileIsShown();
    void encodingChangeReloadsThePreview();
    void previewLineBudget();
    void filters_data();
    void filters();
    void saveLineEndPreselection_data();
    void saveLineEndPreselection();
    void saveReturnsChoices();
    void saveAsksBeforeReplacing_data();
    void saveAsksBeforeReplacing();
    void saveThroughTheExport();

private:
    QString MakeFile(const QString &name, const QByteArray &bytes);
    // The export tests drive the real dialogs on the offscreen platform.
    void AllowOffscreen(bool allow);

    QTemporaryDir m_dir;
    std::unique_ptr<TE::Encoding::CEncoding> m_pEncoding;
    std::unique_ptr<CEncodingsHelper> m_pHelper;
    QLibrary m_library;
};

void tst_nativedlg::initTestCase()
{
    QVERIFY(m_dir.isValid());
    const QByteArray binDir = qgetenv("TESSEL_BIN_DIR");
    if (binDir.isEmpty())
        QSKIP("run through ctest: TESSEL_BIN_DIR names the program's folder");
    m_library.setFileName(QString::fromLocal8Bit(binDir)
                          + QStringLiteral("/" NATIVEDLG_LIBRARY_NAME));
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
}

void tst_nativedlg::init()
{
    QDir dir(m_dir.path());
    for (const QString &name : dir.entryList(QDir::Files))
        dir.remove(name);
    m_pEncoding = std::make_unique<TE::Encoding::CEncoding>();
    m_pHelper = std::make_unique<CEncodingsHelper>(*m_pEncoding);
}

void tst_nativedlg::cleanup()
{
    TE::Base::SetMessageBoxAnswerer(nullptr);
    AllowOffscreen(false);
    m_pHelper.reset();
    m_pEncoding.reset();
}

void tst_nativedlg::AllowOffscreen(bool allow)
{
    if (auto allowOffscreen
        = reinterpret_cast<AllowOffscreenDialogsFn>(m_library.resolve("AllowOffscreenDialogs")))
        allowOffscreen(allow ? 1 : 0);
}

QString tst_nativedlg::MakeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write(bytes);
    return path;
}

void tst_nativedlg::exportsResolve()
{
    QVERIFY(reinterpret_cast<OpenFilesFn>(m_library.resolve("OpenFiles")));
    QVERIFY(reinterpret_cast<SaveFileFn>(m_library.resolve("SaveFile")));
    QVERIFY(reinterpret_cast<AllowOffscreenDialogsFn>(m_library.resolve("AllowOffscreenDialogs")));
}

// Nobody could answer a dialog offscreen: both answer "cancelled" at once and change
// nothing, as the message-box service does.
void tst_nativedlg::exportsCancelOffscreen()
{
    auto openFiles = reinterpret_cast<OpenFilesFn>(m_library.resolve("OpenFiles"));
    auto saveFile = reinterpret_cast<SaveFileFn>(m_library.resolve("SaveFile"));
    QVERIFY(openFiles && saveFile);
    bool shown = false;
    // Closes any dialog that comes up after all; it ends with this test.
    QTimer watch;
    watch.setInterval(10);
    connect(&watch, &QTimer::timeout, [&shown] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            shown = true;
            modal->close();
        }
    });
    watch.start();
    std::wstring encoding = L"KOI8-R";
    std::vector<std::wstring> files{L"/kept.txt"};
    QCOMPARE(openFiles({}, L"", m_pHelper.get(), encoding, files, L""), 0);
    std::wstring lineEnd = L"\r\n";
    QCOMPARE(saveFile(m_pHelper.get(), L"txt", L"a.txt", L"", encoding, lineEnd, files), 0);
    QVERIFY(!shown);
    QCOMPARE(QString::fromStdWString(encoding), QStringLiteral("KOI8-R"));
    QCOMPARE(QString::fromStdWString(lineEnd), QStringLiteral("\r\n"));
    QCOMPARE(files, std::vector<std::wstring>{L"/kept.txt"});
}

void tst_nativedlg::chosenFilesComeBackInOrder()
{
    const QString c = MakeFile(QStringLiteral("c.txt"), "c");
    const QString a = MakeFile(QStringLiteral("a.txt"), "a");
    const QString b = MakeFile(QStringLiteral("b.txt"), "b");
    COpenFileDlg dialog({}, L"Text (*.txt)|*.txt|All files|*.*||", m_pHelper.get(), L"UTF-8");
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("UTF-8"));
    dialog.setDirectory(m_dir.path());
    QTimer::singleShot(0, &dialog, [&] {
        TypeFileNames(&dialog, QStringLiteral("\"c.txt\" \"a.txt\" \"b.txt\""));
        dialog.GetEncodingCombo()->setCurrentText(QStringLiteral("windows-1251"));
        dialog.accept();
    });
    std::wstring encoding = L"UTF-8";
    std::vector<std::wstring> files{L"/kept/first.txt"};
    QCOMPARE(dialog.Run(encoding, files), 1);
    QCOMPARE(QString::fromStdWString(encoding), QStringLiteral("windows-1251"));
    // Appended, in the order chosen, as full paths.
    QCOMPARE(files.size(), size_t(4));
    QCOMPARE(QString::fromStdWString(files[0]), QStringLiteral("/kept/first.txt"));
    QCOMPARE(QString::fromStdWString(files[1]), c);
    QCOMPARE(QString::fromStdWString(files[2]), a);
    QCOMPARE(QString::fromStdWString(files[3]), b);
}

void tst_nativedlg::cancelChangesNothing()
{
    MakeFile(QStringLiteral("a.txt"), "a");
    COpenFileDlg dialog({}, L"All files|*.*||", m_pHelper.get(), L"KOI8-R");
    dialog.setDirectory(m_dir.path());
    QTimer::singleShot(0, &dialog, [&] {
        TypeFileNames(&dialog, QStringLiteral("a.txt"));
        dialog.GetEncodingCombo()->setCurrentText(QStringLiteral("windows-1251"));
        dialog.reject();
    });
    std::wstring encoding = L"KOI8-R";
    std::vector<std::wstring> files{L"/kept.txt"};
    QCOMPARE(dialog.Run(encoding, files), 0);
    QCOMPARE(QString::fromStdWString(encoding), QStringLiteral("KOI8-R"));
    QCOMPARE(files, std::vector<std::wstring>{L"/kept.txt"});
}

void tst_nativedlg::openThroughTheExport()
{
    auto openFiles = reinterpret_cast<OpenFilesFn>(m_library.resolve("OpenFiles"));
    QVERIFY(openFiles);
    AllowOffscreen(true);
    const QString a = MakeFile(QStringLiteral("a.php"), "<?php");
    const QString b = MakeFile(QStringLiteral("b.php"), "<?php");

    QString listed;
    WhenModal([&](QFileDialog *dialog) {
        auto *combo = dialog->findChild<QComboBox *>(QStringLiteral("encodingCombo"));
        listed = combo ? combo->currentText() : QString();
        dialog->setDirectory(m_dir.path());
        TypeFileNames(dialog, QStringLiteral("\"b.php\" \"a.php\""));
        if (combo)
            combo->setCurrentText(QStringLiteral("KOI8-R"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::wstring encoding = L"windows-1252";
    std::vector<std::wstring> files;
    const int result = openFiles({}, L"PHP files|*.php||", m_pHelper.get(), encoding, files, L"");
    QCOMPARE(result, 1);
    QCOMPARE(listed, QStringLiteral("windows-1252"));
    QCOMPARE(QString::fromStdWString(encoding), QStringLiteral("KOI8-R"));
    QCOMPARE(files.size(), size_t(2));
    QCOMPARE(QString::fromStdWString(files[0]), b);
    QCOMPARE(QString::fromStdWString(files[1]), a);

    WhenModal([](QFileDialog *dialog) { dialog->reject(); });
    files.clear();
    QCOMPARE(openFiles({}, L"PHP files|*.php||", m_pHelper.get(), encoding, files, L""), 0);
    QCOMPARE(QString::fromStdWString(encoding), QStringLiteral("KOI8-R"));
    QVERIFY(files.empty());
}

void tst_nativedlg::missingFileIsReportedThroughTheMessageService()
{
    QString reported;
    TE::Base::SetMessageBoxAnswerer([&](const QString &, const QString &text, int) {
        reported = text;
        return int(QMessageBox::Ok);
    });
    COpenFileDlg dialog({}, L"", m_pHelper.get(), L"UTF-8");
    dialog.setDirectory(m_dir.path());
    bool stayedOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        TypeFileNames(&dialog, QStringLiteral("missing.txt"));
        dialog.accept();
        stayedOpen = dialog.isVisible();
        dialog.reject();
    });
    std::wstring encoding = L"UTF-8";
    std::vector<std::wstring> files;
    QCOMPARE(dialog.Run(encoding, files), 0);
    QVERIFY(stayedOpen);
    QVERIFY(reported.contains(QStringLiteral("missing.txt")));
    QVERIFY(files.empty());
}

void tst_nativedlg::rememberedEncodingWinsOverDetection()
{
    // Valid UTF-8, remembered as windows-1251.
    const QString path = MakeFile(QStringLiteral("remembered.txt"), "caf\xC3\xA9\n");
    COpenFileDlg dialog({{path.toStdWString(), 2251}}, L"", m_pHelper.get(), L"UTF-8");
    QVERIFY(Show(dialog));
    dialog.OnFileNameChange(path);
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("windows-1251"));
    QCOMPARE(m_pHelper->m_nDetected, 0);
    QCOMPARE(dialog.GetPreview()->toPlainText(), U("cafГ©\n"));

    // A name that differs in case is another file, with nothing remembered.
    const QString other = MakeFile(QStringLiteral("Remembered.txt"), "caf\xC3\xA9\n");
    dialog.OnFileNameChange(other);
    QCOMPARE(m_pHelper->m_nDetected, 1);
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("UTF-8"));
}

void tst_nativedlg::detectedEncodingAndPreview()
{
    const QString path = MakeFile(QStringLiteral("utf8.txt"), "caf\xC3\xA9\r\nline 2\r\n");
    COpenFileDlg dialog({}, L"", m_pHelper.get(), L"windows-1252");
    QVERIFY(Show(dialog));
    dialog.OnFileNameChange(path);
    QCOMPARE(m_pHelper->m_nDetected, 1);
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("UTF-8"));
    QCOMPARE(dialog.GetPreview()->toPlainText(), U("café\nline 2\n"));

    // A folder or a vanished file empties the preview.
    dialog.OnFileNameChange(m_dir.path());
    QCOMPARE(dialog.GetPreview()->toPlainText(), QString());
}

void tst_nativedlg::unknownEncodingKeepsTheSelection()
{
    COpenFileDlg unknown({}, L"", m_pHelper.get(), L"no such encoding");
    QCOMPARE(unknown.GetEncodingCombo()->currentIndex(), -1);

    const QString path = MakeFile(QStringLiteral("odd.txt"), "abc");
    COpenFileDlg dialog({{path.toStdWString(), 424242}}, L"", m_pHelper.get(), L"KOI8-R");
    dialog.OnFileNameChange(path);
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("KOI8-R"));
}

void tst_nativedlg::firstSelectedFileIsShown()
{
    const QString a = MakeFile(QStringLiteral("a.txt"), "first");
    const QString b = MakeFile(QStringLiteral("b.txt"), "second");
    const QString c = MakeFile(QStringLiteral("c.txt"), "third");
    COpenFileDlg dialog({{a.toStdWString(), 2084}, {b.toStdWString(), 2251}, {c.toStdWString(), 4}},
                        L"",
                        m_pHelper.get(),
                        L"UTF-8");
    dialog.setDirectory(m_dir.path());
    QVERIFY(Show(dialog));
    auto *view = dialog.findChild<QListView *>(QStringLiteral("listView"));
    QVERIFY(view);
    QAbstractItemModel *model = view->model();
    QTRY_COMPARE(model->rowCount(view->rootIndex()), 3);
    const auto indexOf = [&](const QString &name) {
        for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
            const QModelIndex index = model->index(row, 0, view->rootIndex());
            if (index.data().toString() == name)
                return index;
        }
        return QModelIndex();
    };
    QItemSelectionModel *selection = view->selectionModel();
    const auto rows = QItemSelectionModel::Rows;
    selection->setCurrentIndex(indexOf(QStringLiteral("b.txt")),
                               QItemSelectionModel::ClearAndSelect | rows);
    selection->setCurrentIndex(indexOf(QStringLiteral("a.txt")),
                               QItemSelectionModel::Select | rows);
    selection->setCurrentIndex(indexOf(QStringLiteral("c.txt")),
                               QItemSelectionModel::Select | rows);
    QCOMPARE(dialog.selectedFiles().size(), 3);
    QCOMPARE(dialog.GetCurrentPath(), b);
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("windows-1251"));
    QCOMPARE(dialog.GetPreview()->toPlainText(), QStringLiteral("second"));
    dialog.hide();
}

void tst_nativedlg::encodingChangeReloadsThePreview()
{
    const QString path
        = MakeFile(QStringLiteral("cp1251.txt"),
                   QTextCodec::codecForName("windows-1251")->fromUnicode(U("Привет")));
    COpenFileDlg dialog({{path.toStdWString(), 2084}}, L"", m_pHelper.get(), L"UTF-8");
    QVERIFY(Show(dialog));
    dialog.OnFileNameChange(path);
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("KOI8-R"));
    QVERIFY(dialog.GetPreview()->toPlainText() != U("Привет"));
    dialog.GetEncodingCombo()->setCurrentText(QStringLiteral("windows-1251"));
    QCOMPARE(dialog.GetPreview()->toPlainText(), U("Привет"));
    QCOMPARE(dialog.GetPreview()->GetEncodingName(), QStringLiteral("windows-1251"));
}

void tst_nativedlg::previewLineBudget()
{
    QByteArray bytes;
    for (int i = 0; i < 3000; ++i)
        bytes += "line " + QByteArray::number(i) + "\n";
    const QString path = MakeFile(QStringLiteral("long.txt"), bytes);
    COpenFileDlg dialog({}, L"", m_pHelper.get(), L"UTF-8");
    QVERIFY(Show(dialog));
    dialog.OnFileNameChange(path);
    TE::NativeDlg::CPreview *preview = dialog.GetPreview();
    const int budget = preview->LineBudget();
    QVERIFY(budget > 1);
    QVERIFY(budget < 3000);
    const QStringList shown = preview->toPlainText().split(QLatin1Char('\n'));
    QCOMPARE(shown.size(), budget);
    QCOMPARE(shown.first(), QStringLiteral("line 0"));
    QCOMPARE(shown.last(), QStringLiteral("line %1").arg(budget - 1));
    dialog.hide();
}

void tst_nativedlg::filters_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("nameFilters");

    QTest::newRow("two pairs") << "PHP files (*.php)|*.php;*.inc|All files (*.*)|*.*||"
                               << QStringList{"PHP files (*.php) (*.php *.inc)",
                                              "All files (*.*) (*)"};
    QTest::newRow("no final bar") << "Web|*.html;*.htm" << QStringList{"Web (*.html *.htm)"};
    QTest::newRow("empty") << "" << QStringList();
}

void tst_nativedlg::filters()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, nameFilters);
    QCOMPARE(TE::NativeDlg::FilterToNameFilters(filter.toStdWString()), nameFilters);
    if (!nameFilters.isEmpty()) {
        COpenFileDlg dialog({}, filter.toStdWString(), m_pHelper.get(), L"UTF-8");
        QCOMPARE(dialog.nameFilters(), nameFilters);
    }
}

void tst_nativedlg::saveLineEndPreselection_data()
{
    QTest::addColumn<QString>("lineEnd");
    QTest::addColumn<bool>("windows");
    QTest::newRow("CR LF") << "\r\n" << true;
    QTest::newRow("LF") << "\n" << false;
    QTest::newRow("CR") << "\r" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_nativedlg::saveLineEndPreselection()
{
    QFETCH(QString, lineEnd);
    QFETCH(bool, windows);
    CSaveFileDlg dialog(
        m_pHelper.get(), L"php", L"new.php", L"PHP|*.php||", L"UTF-8", lineEnd.toStdWString());
    QCOMPARE(dialog.GetWinRadio()->isChecked(), windows);
    QCOMPARE(dialog.GetUnixRadio()->isChecked(), !windows);
    QCOMPARE(dialog.GetWinRadio()->text(), QStringLiteral("Win (\\r\\n)"));
    QCOMPARE(dialog.GetUnixRadio()->text(), QStringLiteral("Unix (\\n)"));
    QCOMPARE(dialog.GetEncodingCombo()->currentText(), QStringLiteral("UTF-8"));
}

void tst_nativedlg::saveReturnsChoices()
{
    CSaveFileDlg dialog(m_pHelper.get(), L".php", L"page", L"PHP|*.php||", L"UTF-8", L"\n");
    dialog.setDirectory(m_dir.path());
    QTimer::singleShot(0, &dialog, [&] {
        dialog.GetWinRadio()->setChecked(true);
        dialog.GetEncodingCombo()->setCurrentText(QStringLiteral("KOI8-R"));
        dialog.accept();
    });
    std::wstring encoding = L"UTF-8", lineEnd = L"\n";
    std::vector<std::wstring> paths;
    QCOMPARE(dialog.Run(encoding, lineEnd, paths), 1);
    QCOMPARE(QString::fromStdWString(encoding), QStringLiteral("KOI8-R"));
    QCOMPARE(QString::fromStdWString(lineEnd), QStringLiteral("\r\n"));
    // The default extension is added to a name without one.
    QCOMPARE(paths,
             std::vector<std::wstring>{m_dir.filePath(QStringLiteral("page.php")).toStdWString()});
}

void tst_nativedlg::saveAsksBeforeReplacing_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("result");
    QTest::newRow("replace") << int(QMessageBox::Yes) << 1;
    QTest::newRow("keep") << int(QMessageBox::No) << 0;
}

void tst_nativedlg::saveAsksBeforeReplacing()
{
    QFETCH(int, answer);
    QFETCH(int, result);
    const QString existing = MakeFile(QStringLiteral("old.php"), "old");
    QString asked;
    TE::Base::SetMessageBoxAnswerer([&](const QString &, const QString &text, int) {
        asked = text;
        return answer;
    });
    CSaveFileDlg dialog(m_pHelper.get(), L"php", L"", L"PHP|*.php||", L"UTF-8", L"\r\n");
    dialog.setDirectory(m_dir.path());
    bool stayedOpen = false;
    QTimer::singleShot(0, &dialog, [&] {
        TypeFileNames(&dialog, QStringLiteral("old.php"));
        dialog.accept();
        // Declining keeps the dialog up; it is then cancelled.
        stayedOpen = dialog.isVisible() && dialog.result() != QDialog::Accepted;
        if (stayedOpen)
            dialog.reject();
    });
    std::wstring encoding = L"UTF-8", lineEnd = L"\r\n";
    std::vector<std::wstring> paths;
    QCOMPARE(dialog.Run(encoding, lineEnd, paths), result);
    QVERIFY(asked.contains(QStringLiteral("old.php")));
    QCOMPARE(stayedOpen, result == 0);
    QCOMPARE(paths.size(), size_t(result));
    QCOMPARE(QString::fromStdWString(lineEnd), QStringLiteral("\r\n"));
}

void tst_nativedlg::saveThroughTheExport()
{
    auto saveFile = reinterpret_cast<SaveFileFn>(m_library.resolve("SaveFile"));
    QVERIFY(saveFile);
    AllowOffscreen(true);
    bool unixPreselected = false;
    WhenModal([&](QFileDialog *dialog) {
        auto *unix = dialog->findChild<QRadioButton *>(QStringLiteral("unixLineEnd"));
        unixPreselected = unix && unix->isChecked();
        dialog->setDirectory(m_dir.path());
        TypeFileNames(dialog, QStringLiteral("saved.txt"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    std::wstring encoding = L"windows-1251", lineEnd = L"\r";
    std::vector<std::wstring> paths;
    QCOMPARE(saveFile(m_pHelper.get(), L"txt", L"", L"Text|*.txt||", encoding, lineEnd, paths), 1);
    QVERIFY(unixPreselected);
    QCOMPARE(QString::fromStdWString(lineEnd), QStringLiteral("\n"));
    QCOMPARE(QString::fromStdWString(encoding), QStringLiteral("windows-1251"));
    QCOMPARE(paths,
             std::vector<std::wstring>{m_dir.filePath(QStringLiteral("saved.txt")).toStdWString()});

    WhenModal([](QFileDialog *dialog) { dialog->reject(); });
    paths.clear();
    lineEnd = L"\r\n";
    QCOMPARE(saveFile(m_pHelper.get(), L"txt", L"x.txt", L"", encoding, lineEnd, paths), 0);
    QCOMPARE(QString::fromStdWString(lineEnd), QStringLiteral("\r\n"));
    QVERIFY(paths.empty());
}

QTEST_MAIN(tst_nativedlg)
#include "tst_nativedlg.moc"
