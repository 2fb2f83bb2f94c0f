#include <QtTest>

class tst_xml : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(tst_xml)
#include "tst_xml.moc"
