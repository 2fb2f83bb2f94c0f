// Snippet text in a real editing view: the expanded text and the caret, fields filled in
// turn with mirroring and one-step undo, Escape and pasted lines, "@@", a single marker,
// the red bars, and the indentation of continuation lines.
#include "App/tests/TestApp.h"
#include "Clipvault/SMPlaceholderManager.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"

#include <boost/make_shared.hpp>

#include <QClipboard>
#include <QMainWindow>
#include <QtTest>

using namespace TE::Editor;
using TE::CTextPoint;
using TE::Clipvault::CSMPlaceholder;
using TE::Clipvault::CSMPlaceholderManager;
using TE::Clipvault::CSMTemplatesKeeper;

namespace {

// Five fields in order: i, i, n, i and a bare "@" on the second line. The repeated i shows
// mirroring, and the bare one is the last stop for Tab.
const wchar_t kFor[] = L"for (@i = 0; @i < @n; @i++) {\n\t@\n}";

// One buffer with its window, editing view and field handler. Members are destroyed in reverse
// order, and the tests rely on that: fields holds a pointer to edit, and edit was created on wnd,
// which belongs to window. So fields must stay declared after edit, and edit after window.
struct SView
{
    SView(IEditor &editor, const QString &text)
        : buffer(editor.CreateBuffer(W(text)))
        , wnd(new CTestWnd)
    {
        window.setCentralWidget(wnd);
        window.resize(640, 480);
        edit.reset(buffer->CreateViewEdit(wnd, nullptr));
        fields.reset(new CSMPlaceholder(edit.get()));
    }
    // Simulated keys need a widget that really has the focus, so this waits for the window to
    // become active and then for the widget. False means the platform did not grant it in time.
    bool Focus()
    {
        window.show();
        QApplication::setActiveWindow(&window);
        if (!QTest::qWaitForWindowActive(&window))
            return false;
        Widget()->setFocus();
        return QTest::qWaitFor([this]() { return Widget()->hasFocus(); });
    }
    QWidget *Widget() const { return edit->GetEditWidget(); }
    ICaret *Caret() const { return edit->GetPositioning()->GetCaret(); }
    QString Text() const { return Q(buffer->GetText()); }
    // The snippet replaces the text between from and to; equal points only insert. Points are
    // given as column, then line.
    bool Insert(CSMPlaceholderManager &manager, const std::wstring &snippet, const CTextPoint &from, const CTextPoint &to)
    {
        return manager.InsertInto(edit.get(), from, to, snippet, fields.get());
    }
    void Type(const QString &keys) { QTest::keyClicks(Widget(), keys); }
    void Key(Qt::Key key) { QTest::keyClick(Widget(), key); }

    BufferPtr buffer;
    QMainWindow window;
    CTestWnd *wnd;
    EditPtr edit;
    std::unique_ptr<CSMPlaceholder> fields;
};

} // namespace

class tst_SnippetFields : public QObject
{
    Q_OBJECT

private:
    boost::shared_ptr<TE::Editor::CEditor> m_editor = boost::make_shared<TE::Editor::CEditor>();
    CSMTemplatesKeeper m_keeper;
    CSMPlaceholderManager m_manager;

    // The cast is unchecked, so the test's main must have created a CTestApp.
    CTestApp *App() { return static_cast<CTestApp *>(qApp); }

private slots:
    void initTestCase()
    {
        App()->AddComponent(m_editor);
        m_manager.Init(App(), &m_keeper);
    }
    // Runs before every test and every data row. The settings belong to the one editor that all
    // tests share, so a change such as indenting with spaces would otherwise carry over.
    void init()
    {
        m_editor->GetSettings()->SetTabWidth(4);
        m_editor->GetSettings()->SetIndentWithSpaces(0);
    }

    void fieldsFillInTurn()
    {
        SView view(*m_editor, QString());
        QVERIFY(view.Focus());
        QVERIFY(view.Insert(m_manager, kFor, CTextPoint(0, 0), CTextPoint(0, 0)));
        // Each marker leaves an empty place, and the caret stands in the first one, column 5,
        // right after "for (".
        QCOMPARE(view.Text(), QStringLiteral("for ( = 0;  < ; ++) {\n\t\n}"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("5,0"));
        QVERIFY(view.fields->IsActive());

        // Typing fills every i field; one undo takes all of them back.
        view.Type(QStringLiteral("k"));
        // The n place and the bare one stay empty, since mirroring goes by the marker's name.
        QCOMPARE(view.Text(), QStringLiteral("for (k = 0; k < ; k++) {\n\t\n}"));
        QCOMPARE(PointText(view.Caret()->GetDocCaret()), QStringLiteral("6,0"));
        view.edit->Undo();
        QCOMPARE(view.Text(), QStringLiteral("for ( = 0;  < ; ++) {\n\t\n}"));
        view.edit->Redo();
        QCOMPARE(view.Text(), QStringLiteral("for (k = 0; k < ; k++) {\n\t\n}"));
    }

    // Follows the five fields: "k" fills the i places, two Tabs pass the second i and reach n for
    // "10", the third Tab reaches the last i, and the fourth reaches the bare field inside the
    // braces.
    void tabMovesThroughTheFields()
    {
        SView view(*m_editor, QString());
        QVERIFY(view.Focus());
        QVERIFY(view.Insert(m_manager, kFor, CTextPoint(0, 0), CTextPoint(0, 0)));
        view.Type(QStringLiteral("k"));
        view.Key(Qt::Key_Tab);
        view.Key(Qt::Key_Tab);
        view.Type(QStringLiteral("10"));
        view.Key(Qt::Key_Tab);
        // Typing in a later i field leaves the earlier ones alone.
        view.Type(QStringLiteral("j"));
        QCOMPARE(view.Text(), QStringLiteral("for (k = 0; k < 10; kj++) {\n\t\n}"));
        // Removes the "j" again; editing inside a field keeps field mode on.
        view.Key(Qt::Key_Backspace);
        QVERIFY(view.fields->IsActive());
        view.Key(Qt::Key_Tab);
        // The last field ends field mode: the next key types.
        QVERIFY(!view.fields->IsActive());
        view.Type(QStringLiteral("x"));
        QCOMPARE(view.Text(), QStringLiteral("for (k = 0; k < 10; k++) {\n\tx\n}"));
        // Field mode is over, so this Tab is typed into the text after the "x".
        view.Key(Qt::Key_Tab);
        QCOMPARE(view.Text(), QStringLiteral("for (k = 0; k < 10; k++) {\n\tx\t\n}"));
    }

    void escapeAndPastedLinesEndFieldMode()
    {
        SView view(*m_editor, QString());
        QVERIFY(view.Focus());
        QVERIFY(view.Insert(m_manager, kFor, CTextPoint(0, 0), CTextPoint(0, 0)));
        view.Type(QStringLiteral("ab"));
        // Columns 5 to 7 hold the "ab" just typed, with the anchor at 5 and the caret at 7. An
        // anchor still at 5 therefore means the selection is kept, and an anchor at 7 means it has
        // collapsed onto the caret.
        view.Caret()->SetDocSelection(CTextPoint(5, 0), CTextPoint(7, 0));
        // The first Escape ends field mode and keeps the selection; the second reaches
        // the editor, which drops it.
        view.Key(Qt::Key_Escape);
        QVERIFY(!view.fields->IsActive());
        QCOMPARE(PointText(view.Caret()->GetDocAnchor()), QStringLiteral("5,0"));
        view.Key(Qt::Key_Escape);
        QCOMPARE(PointText(view.Caret()->GetDocAnchor()), QStringLiteral("7,0"));

        SView other(*m_editor, QString());
        QVERIFY(other.Focus());
        QVERIFY(other.Insert(m_manager, kFor, CTextPoint(0, 0), CTextPoint(0, 0)));
        QApplication::clipboard()->setText(QStringLiteral("a\nb"));
        other.edit->Paste();
        QVERIFY(!other.fields->IsActive());
        // The pasted line break ends field mode without mirroring: the first i place takes both
        // lines and the other two stay empty.
        QCOMPARE(other.Text(), QStringLiteral("for (a\nb = 0;  < ; ++) {\n\t\n}"));
        // Typing outside every field ends it too.
        QVERIFY(other.Insert(m_manager, L"@a @a", CTextPoint(0, 3), CTextPoint(0, 3)));
        // The same field handler starts again with a second snippet after its first field mode has
        // ended.
        QVERIFY(other.fields->IsActive());
        other.Caret()->SetDocCaret(CTextPoint(0, 0));
        other.Type(QStringLiteral("z"));
        QVERIFY(!other.fields->IsActive());
    }

    void markers_data()
    {
        QTest::addColumn<QString>("snippet");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caret");
        QTest::addColumn<bool>("fieldMode");
        QTest::newRow("@@ is one @") << "mail@@host.org" << "mail@host.org" << "13,0" << false;
        QTest::newRow("one marker: the caret only") << "f(@);" << "f();" << "2,0" << false;
        QTest::newRow("no marker: caret after") << "abc\ndef" << "abc\ndef" << "3,1" << false;
        QTest::newRow("two markers") << "<a>@x</a>@" << "<a></a>" << "3,0" << true;
    }
    void markers()
    {
        QFETCH(QString, snippet);
        SView view(*m_editor, QString());
        QVERIFY(view.Focus());
        QVERIFY(view.Insert(m_manager, W(snippet), CTextPoint(0, 0), CTextPoint(0, 0)));
        QTEST(view.Text(), "text");
        QTEST(PointText(view.Caret()->GetDocCaret()), "caret");
        QTEST(view.fields->IsActive(), "fieldMode");
        if (!view.fields->IsActive()) {
            // Tab types as usual.
            view.Key(Qt::Key_Tab);
            // No expected text holds a tab and init turns indenting with spaces off, so a tab
            // found here came from the key.
            QVERIFY(view.Text().contains(QLatin1Char('\t')));
        }
    }

    void oneUndoRemovesTheSnippet()
    {
        SView view(*m_editor, QStringLiteral("x fo"));
        QVERIFY(view.Focus());
        // Columns 2 to 4 are the "fo" that the snippet replaces. Removing it and inserting "foo()"
        // must form one undo step, or the single Undo would stop halfway.
        QVERIFY(view.Insert(m_manager, L"foo()", CTextPoint(2, 0), CTextPoint(4, 0)));
        QCOMPARE(view.Text(), QStringLiteral("x foo()"));
        view.edit->Undo();
        QCOMPARE(view.Text(), QStringLiteral("x fo"));
    }

    void redBarsMarkTheFields()
    {
        SView view(*m_editor, QStringLiteral("\n\n"));
        QVERIFY(view.Focus());
        QVERIFY(view.Insert(m_manager, L"ab @x cd @y", CTextPoint(0, 1), CTextPoint(0, 1)));
        // Gives the offsets, from the left edge of the character cell, of the pure red pixels at
        // half the cell's height. The scan runs from 3 pixels before the edge to 4 after it, so a
        // bar that is shifted or too wide shows up as well.
        auto redColumns = [&view](const CTextPoint &at) {
            const QImage image = view.Widget()->grab().toImage();
            const QRect cell = view.edit->GetCharRect(at);
            const int y = cell.center().y();
            QList<int> red;
            for (int x = cell.left() - 3; x <= cell.left() + 4; ++x) {
                if (image.pixelColor(x, y) == QColor(Qt::red))
                    red << x - cell.left();
            }
            return red;
        };
        // The bar is two pixels wide and starts exactly at the cell's edge.
        QCOMPARE(redColumns(CTextPoint(3, 1)), (QList<int>{0, 1}));
        QCOMPARE(redColumns(CTextPoint(7, 1)), (QList<int>{0, 1}));
        view.Key(Qt::Key_Escape);
        QCOMPARE(redColumns(CTextPoint(3, 1)), QList<int>());
    }

    void readOnlyBufferTakesNothing()
    {
        SView view(*m_editor, QStringLiteral("for"));
        view.buffer->SetReadOnly(1);
        // The range covers the whole "for", so a partly done insertion would show as missing text.
        QVERIFY(!view.Insert(m_manager, kFor, CTextPoint(0, 0), CTextPoint(3, 0)));
        QCOMPARE(view.Text(), QStringLiteral("for"));
    }

    // Later lines of a snippet are indented to the column where it was inserted, then by their own
    // tabs. With a tab width of 4, "abcdefgh" is 8 columns, giving two tabs, or 8 spaces plus 4
    // for the snippet's own tab. "ab" is narrower than a tab and gives two spaces; "\tab" is 4 + 2
    // = 6 columns, giving one tab and two spaces.
    void continuationLinesLineUp_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("spaces");
        QTest::addColumn<QString>("text");
        QTest::newRow("tabs") << "abcdefgh" << false << "abcdefghx {\n\t\t\ty\n\t\t}";
        QTest::newRow("spaces") << "abcdefgh" << true << "abcdefghx {\n            y\n        }";
        QTest::newRow("column 0") << "" << false << "x {\n\ty\n}";
        QTest::newRow("narrower than a tab") << "ab" << false << "abx {\n  \ty\n  }";
        QTest::newRow("a tab counts its width") << "\tab" << false << "\tabx {\n\t  \ty\n\t  }";
    }
    void continuationLinesLineUp()
    {
        QFETCH(QString, line);
        QFETCH(bool, spaces);
        m_editor->GetSettings()->SetIndentWithSpaces(spaces ? 1 : 0);
        SView view(*m_editor, line);
        // The insertion point is the end of the line, so the line's whole width becomes the
        // indentation.
        const CTextPoint at(line.size(), 0);
        QVERIFY(view.Insert(m_manager, L"x {\n\ty\n}", at, at));
        QTEST(view.Text(), "text");
    }

    void tabWidthBelowOneCountsOne()
    {
        // With the width taken as 1, the tab and the two letters make 3 columns, and each column
        // becomes one tab.
        QCOMPARE(QString::fromStdWString(CSMPlaceholderManager::GetIndent(L"\tab", 0, false)), QStringLiteral("\t\t\t"));
        QCOMPARE(QString::fromStdWString(CSMPlaceholderManager::ConvertTabs(L"\t", -3, true)), QStringLiteral(" "));
    }
};

TESSEL_TEST_APP_MAIN(tst_SnippetFields)
#include "tst_snippetfields.moc"
