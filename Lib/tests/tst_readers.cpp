#include <QtTest>

class tst_readers : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(tst_readers)
#include "tst_readers.moc"
