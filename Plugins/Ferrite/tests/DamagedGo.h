#pragma once
// Damaged Go files both the in-process test and the driver's test read: binary bytes,
// NULs, every kind of line end, a byte-order mark, very long lines, strings and comments
// left open.

#include <QByteArray>
#include <QtTest>

inline void AddDamagedGoRows()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37 + 11) % 256);
    QTest::newRow("binary") << binary;
    QTest::newRow("NULs") << QByteArray("a := \"x\0y\" // \0\nb /* \0 */", 26);
    QTest::newRow("CRLF") << QByteArray("x := 1 // c\r\n\"s\r\n\" /* a\r\n*/ y\r\n");
    QTest::newRow("CR only") << QByteArray("x := 1 // c\r\"s\r\" /* a\r*/ y\r");
    QTest::newRow("BOM") << QByteArray("\xEF\xBB\xBFpackage main\nfunc f() {}\n");
    QTest::newRow("long line") << (QByteArray("x := \"") + QByteArray(50000, 'a') + QByteArray("\" // ")
                                   + QByteArray(50000, 'b') + "\n" + QByteArray(50000, '/'));
    QTest::newRow("unterminated string") << QByteArray("s := \"a\\\nb\n");
    QTest::newRow("unterminated comment") << QByteArray("/* a\n*");
    QTest::newRow("unterminated everything") << QByteArray("\"a\\\n'b /* c");
    QTest::newRow("backslash at the end") << QByteArray("'\\");
    QTest::newRow("empty") << QByteArray();
}
