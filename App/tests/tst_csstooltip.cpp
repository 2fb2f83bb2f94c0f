// The CSS rule tooltip's word and text, and the dialog that picks one of several rules.
#include "Components/ToolTip/CSSToolTip.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

// Checks two text helpers of the CSS rule tooltip and the dialog that lets the user choose among
// several rules. The helpers are called directly and their wide strings are compared as QString.
// The dialog tests add their links first, queue a zero timer that plays the user, then enter Run,
// which blocks until the timer's code closes the dialog. The choice is read after Run and before
// Release.
class tst_csstooltip : public QObject
{
    Q_OBJECT

private slots:
    void wordUnderMouse_data();
    void wordUnderMouse();
    void longRulesAreCut();
    void dialogListsLinesFromOne();
    void dialogTakesTheChosenRow();
};

void tst_csstooltip::wordUnderMouse_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("word");
    // Columns count from 0: in this line the m is at 12 and the first dash at 16, so both rows
    // must give the whole main-menu_2. The selector's dot or hash stays out of the word, a lone
    // dot gives an empty string, and column 9 in a line of 3 still finds abc.
    QTest::newRow("dashes and digits") << "<div class=\"main-menu_2 x\">" << 16 << "main-menu_2";
    QTest::newRow("at the word's start") << "<div class=\"main-menu_2 x\">" << 12 << "main-menu_2";
    QTest::newRow("class selector") << ".nav {" << 2 << "nav";
    QTest::newRow("id selector") << "#nav {" << 1 << "nav";
    QTest::newRow("between words") << "a . b" << 2 << "";
    QTest::newRow("past the end") << "abc" << 9 << "abc";
}

void tst_csstooltip::wordUnderMouse()
{
    QFETCH(QString, line);
    QFETCH(int, column);
    QFETCH(QString, word);
    QCOMPARE(QString::fromStdWString(CCSSTTHandler::WordAt(line.toStdWString(), column)), word);
}

void tst_csstooltip::longRulesAreCut()
{
    std::wstring text;
    for (int i = 0; i < 12; ++i)
        text += L"l" + std::to_wstring(i) + L"\n";
    text += L"tail";
    // Twelve line feeds exceed the ten that stay whole: l0 to l9 are kept, l10 and l11 go, and the
    // text after the last line feed returns behind the dots.
    std::wstring expected;
    for (int i = 0; i < 10; ++i)
        expected += L"l" + std::to_wstring(i) + L"<br>";
    expected += L"<br>...<br><br>tail";
    QCOMPARE(QString::fromStdWString(CCSSTTHandler::Shorten(text)), QString::fromStdWString(expected));
    // Ten line feeds stay whole; tabs become three spaces.
    QCOMPARE(QString::fromStdWString(CCSSTTHandler::Shorten(L"a\n\tb: c;\n}")),
             QStringLiteral("a<br>   b: c;<br>}"));
}

void tst_csstooltip::dialogListsLinesFromOne()
{
    auto *dialog = new CCSSResolveDlg(nullptr);
    CFileLink first;
    first.m_sPath = L"/tmp/a.css";
    first.m_nLine = 0;
    CFileLink second;
    second.m_sPath = L"/tmp/b.css";
    second.m_nLine = 4;
    dialog->AddItem(first);
    dialog->AddItem(second);
    QStringList rows;
    int current = -1;
    // Fires once Run processes events. Capturing by reference works because rows and current
    // outlive that blocking call.
    QTimer::singleShot(0, dialog, [&] {
        for (int i = 0; i < dialog->GetList()->count(); ++i)
            rows << dialog->GetList()->item(i)->text();
        current = dialog->GetList()->currentRow();
        // OK without touching the list.
        for (QAbstractButton *button : dialog->findChild<QDialogButtonBox *>()->buttons()) {
            if (button->text() == QStringLiteral("&OK"))
                button->click();
        }
    });
    QCOMPARE(dialog->Run(), 1);
    // m_nLine counts from 0 and the row shows one more: 0 becomes 1 and 4 becomes 5.
    QCOMPARE(rows, (QStringList{"/tmp/a.css, 1", "/tmp/b.css, 5"}));
    QCOMPARE(current, 0);
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Resolve Ambiguity"));
    QCOMPARE(QString::fromStdWString(dialog->GetSelected().m_sPath), QStringLiteral("/tmp/a.css"));
    dialog->Release();
}

void tst_csstooltip::dialogTakesTheChosenRow()
{
    auto *dialog = new CCSSResolveDlg(nullptr);
    for (const wchar_t *path : {L"/a.css", L"/b.css", L"/c.css"}) {
        CFileLink link;
        link.m_sPath = path;
        link.m_nLine = 2;
        dialog->AddItem(link);
    }
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->GetList()->setCurrentRow(2);
        dialog->accept();
    });
    QCOMPARE(dialog->Run(), 1);
    QCOMPARE(QString::fromStdWString(dialog->GetSelected().m_sPath), QStringLiteral("/c.css"));
    dialog->Release();

    // Cancelled without a choice: still the first.
    dialog = new CCSSResolveDlg(nullptr);
    CFileLink only;
    only.m_sPath = L"/only.css";
    dialog->AddItem(only);
    QTimer::singleShot(0, dialog, [dialog] { dialog->reject(); });
    QCOMPARE(dialog->Run(), 0);
    // GetSelected gives a link even after a cancel, so only Run's 0 tells the two outcomes apart.
    QCOMPARE(QString::fromStdWString(dialog->GetSelected().m_sPath), QStringLiteral("/only.css"));
    dialog->Release();
}

QTEST_MAIN(tst_csstooltip)
#include "tst_csstooltip.moc"
