/*
 * Pins down what callers rely on in the exception classes: the message prefixes, the recorded line
 * and source name, and the base classes they can be caught as. The second half covers the m_nValid
 * field of IBase, which reads 10 in a living object: the validity check throws on other values,
 * and DeleteGuarded passes over objects that fail it. Small helper types derived from IBase make
 * the field and the deletions visible to the tests.
 */
#include "Interface/SDKExceptions.h"
#include "Lib/Exceptions.h"

#include <QtTest>

#include <functional>
#include <vector>

using namespace TE::Base;
using namespace TE::SDK;

// Lets a callable be stored in a test data column, which needs a registered type.
Q_DECLARE_METATYPE(std::function<void()>)

namespace {

struct Guarded : IBase
{
    // The caller passes the line, so the test can look for the same number in the exception.
    int check(int line) const
    {
        CheckValid(this, line, "tests/guarded");
        return 1;
    }
};

// Records the field its members see while they are destroyed.
struct Observer
{
    const IBase *owner = nullptr;
    int *seen = nullptr;
    // With either pointer unset nothing is recorded.
    ~Observer()
    {
        if (owner && seen)
            *seen = owner->m_nValid;
    }
};

// The observer is destroyed before the IBase part, so its destructor can still read the owner's
// field.
struct WithMember : IBase
{
    Observer observer;
};

int g_deleted = 0;
struct Counted : IBase
{
    ~Counted() override { ++g_deleted; }
};

} // namespace

class tst_Exceptions : public QObject
{
    Q_OBJECT

private slots:
    void messages_data();
    void messages();
    void assertion();
    void copyKeepsMembers();
    void catchAsBase();
    void validity();
    void validityDuringDestruction();
    void ownerSkipsNullAndDead();
};

// Each row holds a callable that throws one exception and the full text expected from it. The
// wrapping in F gives the value the exact type of the column.
void tst_Exceptions::messages_data()
{
    QTest::addColumn<std::function<void()>>("thrower");
    QTest::addColumn<QString>("message");

    using F = std::function<void()>;
    QTest::newRow("critical 8-bit") << F([] { throw CCriticalError(std::string("boom"), 1, "f"); })
                                    << "Critical error: boom";
    QTest::newRow("critical wide") << F([] { throw CCriticalError(std::wstring(L"boom"), 1, "f"); })
                                   << "Critical error: boom";
    QTest::newRow("critical wide non-ascii")
        << F([] { throw CCriticalError(std::wstring(L"caf\u00e9 \U0001F600"), 1, "f"); })
        << QString::fromUtf8("Critical error: caf\u00e9 \U0001F600");
    QTest::newRow("work 8-bit") << F([] { throw CWorkError(std::string("bad file"), 1, "f"); })
                                << "Internal exception: bad file";
    QTest::newRow("work wide") << F([] { throw CWorkError(std::wstring(L"No active view"), 1, "f"); })
                               << "Internal exception: No active view";
    QTest::newRow("not implemented") << F([] { throw CNotImplementedYetError(7, "f"); })
                                     << "Functionality not implemented";
    QTest::newRow("access violation") << F([] { throw CAccessViolation(7, "f"); })
                                      << "Access violation";
    QTest::newRow("no such document")
        << F([] { throw CNoSuchDocumentException(L"/tmp/a.php", 1, "f"); })
        << "No Such Document: /tmp/a.php";
    QTest::newRow("menu") << F([] { throw CMenuException(L"Invalid Menu Path!!!", 1, "f"); })
                          << "Menu exception: Invalid Menu Path!!!";
}

void tst_Exceptions::messages()
{
    QFETCH(std::function<void()>, thrower);
    QFETCH(QString, message);
    try {
        thrower();
        QFAIL("nothing thrown");
    } catch (const CException &e) {
        // The bytes of what() are read as UTF-8; the wide and the Qt accessors must give the same
        // text.
        QCOMPARE(QString::fromUtf8(e.what()), message);
        QCOMPARE(QString::fromStdWString(e.GetText()), message);
        QCOMPARE(e.GetDescription(), e.GetText());
        QCOMPARE(e.GetDetails(), e.GetText());
        QCOMPARE(e.GetQText(), message);
    }
}

void tst_Exceptions::assertion()
{
    // These names matter: the macro puts the source text of its expression into the message
    // compared below. The size is 2 and y is 5, so the condition is false.
    const std::vector<int> m_string{1, 2};
    struct
    {
        int y;
    } nEnd{5};
    int line = 0;
    try {
        // Must stay directly above the assertion, as the number stands for the next line.
        line = __LINE__ + 1;
        TE_ASSERT(nEnd.y < (int)m_string.size());
        QFAIL("assertion did not throw");
    } catch (const CCriticalError &e) {
        QCOMPARE(std::string(e.what()), std::string("Critical error: nEnd.y < (int)m_string.size()"));
        QCOMPARE(e.GetLine(), line);
        QCOMPARE(QString::fromStdString(e.GetSourceFile()),
                 QStringLiteral("Lib/tests/tst_exceptions.cpp"));
    }
    TE_ASSERT(nEnd.y > 0); // a true expression does nothing
}

void tst_Exceptions::copyKeepsMembers()
{
    CAccessViolation original(42, "App/App/Tessel");
    // Copies the derived object into the base class, so message, line and source name must all
    // live in the base.
    const CException copy(original);
    QCOMPARE(std::string(copy.what()), std::string("Access violation"));
    QCOMPARE(copy.GetLine(), 42);
    QCOMPARE(copy.GetSourceFile(), std::string("App/App/Tessel"));
    QCOMPARE(copy.GetQText(), QStringLiteral("Access violation"));
}

// A handler for the wider class must also catch the narrower one: not implemented as critical, no
// such document as work error, menu as std::exception.
void tst_Exceptions::catchAsBase()
{
    bool caughtCritical = false;
    try {
        throw CNotImplementedYetError(1, "f");
    } catch (const CCriticalError &) {
        caughtCritical = true;
    }
    QVERIFY(caughtCritical);

    bool caughtWork = false;
    try {
        throw CNoSuchDocumentException(L"x", 1, "f");
    } catch (const CWorkError &) {
        caughtWork = true;
    }
    QVERIFY(caughtWork);

    bool caughtStd = false;
    try {
        throw CMenuException(L"x", 1, "f");
    } catch (const std::exception &e) {
        caughtStd = QByteArray(e.what()).startsWith("Menu exception: ");
    }
    QVERIFY(caughtStd);
}

void tst_Exceptions::validity()
{
    Guarded object;
    QCOMPARE(object.m_nValid, 10);
    QCOMPARE(object.check(__LINE__), 1);

    // Only exactly 10 counts as alive: 11 and -10 would slip past a check for a range or for
    // non-zero.
    for (int bad : {100, 0, 11, -10}) {
        object.m_nValid = bad;
        try {
            object.check(77);
            QFAIL("validity check passed a bad field");
        } catch (const CAccessViolation &e) {
            QCOMPARE(e.GetLine(), 77);
            QCOMPARE(e.GetSourceFile(), std::string("tests/guarded"));
        }
    }
    object.m_nValid = 10;

    // A null pointer is reported by the same exception instead of being read.
    QVERIFY_EXCEPTION_THROWN(TE_CHECK_VALID(static_cast<const IBase *>(nullptr)), CAccessViolation);
}

void tst_Exceptions::validityDuringDestruction()
{
    // Starts at 0, so 10 can only come from the observer's destructor at the end of the block.
    int seen = 0;
    {
        WithMember object;
        object.observer.owner = &object;
        object.observer.seen = &seen;
    }
    QCOMPARE(seen, 10); // members are destroyed while the field still reads alive
}

void tst_Exceptions::ownerSkipsNullAndDead()
{
    // The counter is global, so it starts afresh here.
    g_deleted = 0;
    auto *alive = new Counted;
    auto *dead = new Counted;
    dead->m_nValid = 100;
    std::vector<Counted *> owned{alive, nullptr, dead};
    DeleteGuarded(owned);
    QVERIFY(owned.empty());
    // One of the three entries was deleted: null is skipped, and so is the object marked 100, yet
    // the list ends up empty.
    QCOMPARE(g_deleted, 1);
    // The skipped object still belongs to the test, which restores the living value and deletes
    // it.
    dead->m_nValid = 10;
    delete dead;
}

QTEST_GUILESS_MAIN(tst_Exceptions)
#include "tst_exceptions.moc"
