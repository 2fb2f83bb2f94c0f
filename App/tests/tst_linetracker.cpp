// The line tracker's marks after edits, saves and undo, and the line records it leaves
// behind: none for lines that never changed.

#include "App/View/LineTracker.h"
#include "App/tests/TestApp.h"
#include "Outside/Editor/Editor.h"
#include "Outside/Editor/tests/EditorTestKit.h"
#include "Outside/Editor/tests/TestWnd.h"

#include <QtTest>

using namespace TE::Editor;
using TE::CTextPoint;

namespace {

// Runs short edit scripts on an editor buffer and compares the tracker's answers line by line.
// STracked joins a buffer, a test document, a view edit and the tracker; Run turns a script into
// buffer edits, save signals and undo; Marks then reads the tracker back. Positions are written
// column first, then line, both from zero. The tracker has to be attached before the script runs,
// since changes are measured against the text of that moment. This default text has six lines, so
// six dots mean that nothing is marked.
const QString Text = QStringLiteral("alpha\nbeta\ngamma\ndelta\nepsilon\nzeta");

struct STracked
{
    explicit STracked(IEditor &editor, const QString &text = Text)
        : buffer(editor.CreateBuffer(W(text)))
        , document(buffer.get())
        , wnd(new CTestWnd)
    {
        edit.reset(buffer->CreateViewEdit(wnd, nullptr));
        tracker.Attach(&document, edit.get());
    }
    // Takes things down in reverse order: the tracker lets go while the document and edit still
    // exist, and the edit goes before the window it was created on.
    ~STracked()
    {
        tracker.Detach();
        edit.reset();
        delete wnd;
    }

    // One letter per line: '.' unmarked, 'y' changed and not saved, 'g' changed and saved.
    QString Marks()
    {
        // The string has one letter for each current line, so its length also checks the line
        // count after breaks and joins.
        QString marks;
        for (int line = 0; line < buffer->GetLinesCount(); ++line) {
            const bool changed = tracker.IsChangedSinceLoad(line);
            const bool saved = tracker.IsUnchangedSinceSave(line);
            marks += !changed ? QLatin1Char('.') : saved ? QLatin1Char('g') : QLatin1Char('y');
        }
        return marks;
    }
    int Records() const
    {
        int count = 0;
        for (int line = 0; line < buffer->GetLinesCount(); ++line)
            count += buffer->FindLineInfo(line) ? 1 : 0;
        return count;
    }

    BufferPtr buffer;
    CTestDocument document;
    CTestWnd *wnd;
    EditPtr edit;
    CLineTracker tracker;
};

// "i x y text" inserts, "r x1 y1 x2 y2" removes, "s" saves, "u" undoes.
void Run(STracked &t, const QString &steps)
{
    // An empty script has no parts and changes nothing.
    for (const QString &step : steps.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList parts = step.trimmed().split(QLatin1Char(' '));
        const QString op = parts.value(0);
        if (op == QLatin1String("i")) {
            // The text may hold spaces: the split pieces from the fourth on are joined again.
            QString text = parts.mid(3).join(QLatin1Char(' '));
            // Scripts spell a line break as a backslash and an n, which become one real break
            // here.
            text.replace(QLatin1String("\\n"), QLatin1String("\n"));
            t.buffer->InsertText(CTextPoint(parts[1].toInt(), parts[2].toInt()), W(text));
        } else if (op == QLatin1String("r")) {
            t.buffer->RemoveText(CTextPoint(parts[1].toInt(), parts[2].toInt()),
                                 CTextPoint(parts[3].toInt(), parts[4].toInt()));
        } else if (op == QLatin1String("s")) {
            // A save is only signalled to the document's listeners; the buffer's text stays as it
            // is.
            t.document.sigDocSaved(&t.document);
        } else if (op == QLatin1String("u")) {
            t.edit->Undo();
        } else {
            // QFAIL marks the test as failed but returns from Run alone, so the caller carries on.
            QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
        }
    }
}

} // namespace

class TestLineTracker : public QObject
{
    Q_OBJECT

    CEditor m_editor;

private slots:
    void marks_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<QString>("marks");
        QTest::newRow("nothing") << "" << "......";
        QTest::newRow("typed in a line") << "i 2 1 X" << ".y....";
        // A line whose text is back to what was loaded loses its mark.
        QTest::newRow("typed and taken back") << "i 2 1 X; r 2 1 3 1" << "......";
        QTest::newRow("whole line put before a line") << "i 0 2 new\\n" << "..y....";
        QTest::newRow("line broken in two") << "i 2 1 1\\n2" << ".yy....";
        // Column 4 is the end of "beta": neither it nor the new empty line is marked.
        QTest::newRow("break at the end of a line") << "i 4 1 \\n" << ".......";
        QTest::newRow("new last line") << "i 4 5 \\nomega" << "......y";
        QTest::newRow("whole line removed") << "r 0 2 0 3" << ".....";
        QTest::newRow("two lines joined") << "r 4 1 0 2" << ".y...";
        QTest::newRow("across a whole middle line") << "r 2 1 2 3" << ".y..";
        // The break restores both texts, but only the first half is recognized as unchanged;
        // "gamma" keeps the mark.
        QTest::newRow("joined lines broken again") << "r 4 1 0 2; i 4 1 \\n" << "..y...";
        QTest::newRow("saved") << "i 0 0 X; s" << "g.....";
        QTest::newRow("edited after the save") << "i 0 0 X; s; i 0 0 Y" << "y.....";
        QTest::newRow("another line after the save") << "i 0 0 X; s; i 0 3 Y" << "g..y..";
        QTest::newRow("saved first, then edited") << "s; i 0 2 X" << "..y...";
        // Undo brings back the loaded text, so the line is unmarked even though the save held
        // another text.
        QTest::newRow("saved, edited, undone") << "i 0 4 X; s; u" << "......";
        QTest::newRow("new line saved") << "i 0 2 new\\n; s" << "..g....";
        QTest::newRow("two saves") << "i 0 1 X; s; i 0 2 Y; s" << ".gg...";
        QTest::newRow("saved line then removed") << "i 0 1 X; s; r 0 1 0 2" << ".....";
        // "alphaX" was saved, but joining it with "beta" makes the line unsaved again.
        QTest::newRow("saved line joined") << "i 5 0 X; s; r 6 0 0 1" << "y....";
    }
    void marks()
    {
        QFETCH(QString, steps);
        QFETCH(QString, marks);
        STracked t(m_editor);
        Run(t, steps);
        QCOMPARE(t.Marks(), marks);
    }

    // An untouched document keeps no line records; an edit keeps one for the lines it
    // touched, not for the rest of the document.
    void recordsOnlyForChangedLines()
    {
        QStringList lines;
        for (int i = 0; i < 5000; ++i)
            lines << QStringLiteral("line %1 of a long file").arg(i);
        STracked t(m_editor, lines.join(QLatin1Char('\n')));
        QCOMPARE(t.Records(), 0);
        Run(t, QStringLiteral("i 0 2500 X; r 0 100 0 101; s; i 3 10 \\n"));
        // Three lines hold changes (10, 11 and 2500); the limit leaves room for one more record.
        QVERIFY2(t.Records() <= 4, qPrintable(QString::number(t.Records())));
        QCOMPARE(t.tracker.IsChangedSinceLoad(2500), true);
        QCOMPARE(t.tracker.IsUnchangedSinceSave(2500), true);
        QCOMPARE(t.tracker.IsChangedSinceLoad(11), true);
        QCOMPARE(t.tracker.IsUnchangedSinceSave(11), false);
        QCOMPARE(t.tracker.IsChangedSinceLoad(4000), false);
    }

    // A second attach takes the current text as the new starting point.
    void attachAgainStartsOver()
    {
        STracked t(m_editor);
        Run(t, QStringLiteral("i 0 1 X"));
        QCOMPARE(t.Marks(), QStringLiteral(".y...."));
        t.tracker.Detach();
        t.tracker.Attach(&t.document, t.edit.get());
        QCOMPARE(t.Marks(), QStringLiteral("......"));
        // This takes the X out again, yet the line is marked: the second attach made "Xbeta" the
        // text to compare with.
        Run(t, QStringLiteral("r 0 1 1 1"));
        QCOMPARE(t.Marks(), QStringLiteral(".y...."));
    }
};

TESSEL_TEST_APP_MAIN(TestLineTracker)
#include "tst_linetracker.moc"
