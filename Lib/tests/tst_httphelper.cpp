#include <QtTest>

class tst_httphelper : public QObject
{
    Q_OBJECT
};

QTEST_GUILESS_MAIN(tst_httphelper)
#include "tst_httphelper.moc"
