// placeholder
#include <QtTest>
class tst_VantorThemes : public QObject { Q_OBJECT };
QTEST_MAIN(tst_VantorThemes)
#include "tst_vantorthemes.moc"
