// The language plug-ins on damaged and awkward files, through the language driver:
// binary data, NULs, CR LF and CR-only line ends, a byte-order mark, a 50,000-character
// line, strings and comments left open, and a Ruby keyword list that is missing or
// broken. Nothing crashes or hangs, and every region is sound: start before end,
// inside the text, in document order.

#include "LexListings.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace LexTests;

namespace {

struct SBadFile
{
    QString name;
    QByteArray bytes;
};

QByteArray Binary()
{
    QByteArray bytes;
    quint32 x = 84;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1103515245u + 12345u;
        bytes.append(char(x >> 24));
    }
    return bytes;
}

// The lines of the text the way any reader could split it: at LF, at CR LF, at CR.
QVector<int> LineLengths(const QString &text)
{
    QVector<int> lengths;
    int length = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lengths << length;
            length = 0;
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                ++i;
            continue;
        }
        ++length;
    }
    lengths << length;
    return lengths;
}

} // namespace

class TestLexBadInput : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }
    void soundRegions();
    void keywordFileMissingOrBroken();

private:
    QTemporaryDir m_dir;
};

void TestLexBadInput::soundRegions()
{
    const QByteArray longLine = QByteArray("x := \"") + QByteArray(50000, 'a') + "\" // " + QByteArray(50000, 'b');
    QVector<SBadFile> files;
    for (const char *ext : {"go", "rb"}) {
        const QString e = QLatin1String(ext);
        files << SBadFile{QStringLiteral("binary.") + e, Binary()}
              << SBadFile{QStringLiteral("nuls.") + e, QByteArray("a\0b \"c\0d\" \0# \0\n/* \0 */ x\0(", 27)}
              << SBadFile{QStringLiteral("crlf.") + e, "x = 1 // c\r\n# c\r\n\"a\r\nb\"\r\ny(\r\n"}
              << SBadFile{QStringLiteral("cr.") + e, "x = 1 // c\r# c\r\"a\rb\"\ry(\r/* a\r*/ z"}
              << SBadFile{QStringLiteral("bom.") + e, "\xEF\xBB\xBF" "func main() { @i = 'a' } # end\n"}
              << SBadFile{QStringLiteral("long.") + e, longLine}
              << SBadFile{QStringLiteral("openstring.") + e, "x = \"abc\nd = 'e\n"}
              << SBadFile{QStringLiteral("opencomment.") + e, "x /* abc\n** d\n"}
              << SBadFile{QStringLiteral("escapeatend.") + e, "x = \"abc\\"}
              << SBadFile{QStringLiteral("sigilatend.") + e, "x @@"}
              << SBadFile{QStringLiteral("empty.") + e, ""};
    }
    QStringList paths;
    for (const SBadFile &file : files) {
        const QString path = m_dir.filePath(file.name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(file.bytes);
        paths << path;
    }
    QString output, error;
    QVERIFY2(RunDriver(paths, output, error), qPrintable(error));
    const CListing listing = ReadDriverListing(output);
    QCOMPARE(int(listing.size()), paths.size());
    for (int i = 0; i < files.size(); ++i) {
        const QString name = files[i].name;
        QCOMPARE(listing[size_t(i)].first, paths[i]);
        const SFileListing &regions = listing[size_t(i)].second;
        if (regions.errors < 0)
            continue; // not opened as text (binary): nothing to colour
        QCOMPARE(regions.errors, 0);
        // The text as the program may have read it: UTF-8, or Latin-1 where it is not.
        QString text = QString::fromUtf8(files[i].bytes);
        if (text.startsWith(QChar(0xFEFF)))
            text.remove(0, 1);
        const QVector<int> lines = LineLengths(text);
        // However the program split binary data into lines: no more than one a byte.
        const int lineLimit = qMax(lines.size(), int(files[i].bytes.size()) + 1);
        int widest = 0;
        for (int length : lines)
            widest = qMax(widest, length);
        widest = qMax(widest, int(files[i].bytes.size()));
        SPoint previousEnd;
        for (const SSpan &region : regions.items) {
            const QString where = name + QLatin1String(": ") + ToString(region);
            QVERIFY2(region.start <= region.end, qPrintable(where));
            QVERIFY2(region.start.line >= 0 && region.start.col >= 0, qPrintable(where));
            QVERIFY2(region.end.line <= lineLimit, qPrintable(where));
            QVERIFY2(region.end.col <= widest, qPrintable(where));
            QVERIFY2(previousEnd <= region.start, qPrintable(where));
            previousEnd = region.end;
        }
        if (!name.startsWith(QLatin1String("empty")) && !name.startsWith(QLatin1String("binary")))
            QVERIFY2(!regions.items.isEmpty(), qPrintable(name));
    }
}

void TestLexBadInput::keywordFileMissingOrBroken()
{
    // The Ruby plug-in installed from a folder of its own, with its keyword list
    // missing, then broken: no keywords, the rest coloured as with the list.
    const QString text = QStringLiteral("class Foo\n  nil x # c\n  def m(\"s\")\nend\n");
    for (const char *damage : {"missing", "broken"}) {
        const QString folder = m_dir.filePath(QLatin1String(damage));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/RubyData")));
        QVERIFY(QFile::copy(QStringLiteral(TESSEL_BIN_DIR "/Plugins/libRuby.so"), folder + QStringLiteral("/libRuby.so")));
        QVERIFY(QFile::copy(QStringLiteral(TESSEL_BIN_DIR "/Plugins/RubyData/cp_ruby.xml"),
                            folder + QStringLiteral("/RubyData/cp_ruby.xml")));
        if (QLatin1String(damage) == QLatin1String("broken")) {
            QFile list(folder + QStringLiteral("/RubyData/keywords.xml"));
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write("<root><keyword name=\"nil\"/><keyword name=");
        }
        const QString path = folder + QStringLiteral("/t.rb");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
        file.close();
        QString output, error;
        QVERIFY2(RunProgram(QStringLiteral(TESSEL_LEX_DRIVER),
                            {QStringLiteral("--plugin"), folder + QStringLiteral("/libRuby.so"), path}, output, error),
                 qPrintable(error));
        const CListing listing = ReadDriverListing(output);
        QCOMPARE(int(listing.size()), 1);
        QStringList got;
        for (const SSpan &region : listing[0].second.items) {
            if (region.kind != QLatin1String("Ruby:Ruby Base"))
                got << ToString(region);
        }
        QCOMPARE(got, QStringList({
                          QStringLiteral("Ruby:Ruby Keyword 0:0-0:5"),
                          QStringLiteral("Ruby:Class Name 0:6-0:9"),
                          QStringLiteral("Ruby:Local Var 1:2-1:5"),
                          QStringLiteral("Ruby:Local Var 1:6-1:7"),
                          QStringLiteral("Ruby:Ruby Comment 1:8-1:11"),
                          QStringLiteral("Ruby:Ruby Keyword 2:2-2:5"),
                          QStringLiteral("Ruby:Method Name 2:6-2:7"),
                          QStringLiteral("Ruby:Ruby String 2:8-2:9"),
                          QStringLiteral("Ruby:Ruby String 2:9-2:10"),
                          QStringLiteral("Ruby:Ruby String 2:10-2:11"),
                          QStringLiteral("Ruby:Local Var 3:0-3:3"),
                      }));
        QCOMPARE(listing[0].second.errors, 0);
    }
}

QTEST_GUILESS_MAIN(TestLexBadInput)
#include "tst_lexbadinput.moc"
