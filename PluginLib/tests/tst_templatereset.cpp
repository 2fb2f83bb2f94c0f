// The restart of a template language's states before a pass: the returning states get
// the host's state back for a range of the language, the state the range's context, and
// every rule is rewound; a range of another language or none leaves the parents.

#include "PluginLib/Language/LanguageStates.h"

#include "Lib/GRBase/RegionMaker.h"
#include "Lib/GRBase/SRegion.h"
#include "Lib/GRBase/SynRegion.h"

#include <QtTest>

using namespace TE::SyntaxParser;

namespace {

// A state whose rewinds are counted.
class CCountingState final : public CState
{
public:
    using CState::CState;
    void ResetRules() override { ++resets; }
    int resets = 0;
};

class CToySystem final : public CStatesSystemBase
{
public:
    CToySystem()
    {
        first = AddState(new CCountingState(this));
        second = AddState(new CCountingState(this));
        SetStartState(first);
    }
    CCountingState *first;
    CCountingState *second;
};

// A host whose state for context 7 is its second state.
class CHostSystem final : public CStatesSystemBase
{
public:
    CHostSystem()
    {
        start = AddState(new CState(this));
        seven = AddState(new CState(this));
        SetStartState(start);
    }
    CState *GetContextState(int context) override { return context == 7 ? seven : nullptr; }
    CState *start;
    CState *seven;
};

} // namespace

class TestTemplateReset : public QObject
{
    Q_OBJECT

private slots:
    void parentsFromTheHost_data();
    void parentsFromTheHost();
};

void TestTemplateReset::parentsFromTheHost_data()
{
    QTest::addColumn<QString>("kind");     // the range's region, "" for no range
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("parent");   // "start", "seven" or "none"
    QTest::addColumn<int>("stateContext");
    QTest::newRow("the language's range") << "Toy:Toy Base" << 3 << "start" << 3;
    QTest::newRow("a context the host knows") << "Toy:Toy Base" << 7 << "seven" << 7;
    QTest::newRow("another language's range") << "Other:Base" << 7 << "none" << 0;
    QTest::newRow("no range") << "" << 0 << "none" << 0;
}

void TestTemplateReset::parentsFromTheHost()
{
    QFETCH(QString, kind);
    QFETCH(int, context);
    QFETCH(QString, parent);
    QFETCH(int, stateContext);
    CHostSystem host;
    CToySystem toy;
    CRegionMaker maker;
    toy.SetRegionMaker(&maker);
    toy.SetHostSystem(&host);
    CSynRegion region(kind.toStdWString(), SSynStyle(), QIcon(), -1);
    const SRegion range(TE::Base::CTextPoint(0, 0), TE::Base::CTextPoint(2, 0), &region, context);
    TE::PluginLib::ResetEmbeddedStates(toy, toy.second, kind.isEmpty() ? nullptr : &range, L"Toy",
                                       [&toy](CState *host) { toy.first->m_pParent = host; });
    CState *expected = parent == QLatin1String("start") ? host.start
                       : parent == QLatin1String("seven") ? host.seven
                                                          : nullptr;
    QCOMPARE(toy.first->m_pParent, expected);
    QCOMPARE(toy.second->m_pParent, static_cast<CState *>(nullptr));
    QCOMPARE(toy.second->m_nContext, stateContext);
    QCOMPARE(toy.first->resets, 1);
    QCOMPARE(toy.second->resets, 1);
}

QTEST_APPLESS_MAIN(TestTemplateReset)
#include "tst_templatereset.moc"
