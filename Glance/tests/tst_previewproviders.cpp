// The page providers of the web preview: asked in the order they were added before a
// preview, the first that takes the document gives the address, a removed provider is
// not asked again and one added twice is asked once.
#include "Glance/PreviewManager.h"
#include "Interface/IHTMLManager.h"

#include <QtTest>

#include <memory>

namespace {

class CTestPage : public TE::Glance::IHTMLPreviewHandlerWraper
{
public:
    explicit CTestPage(std::wstring url)
        : m_sUrl(std::move(url))
    {}
    std::wstring GetPreviewUrl() override { return m_sUrl; }

private:
    std::wstring m_sUrl;
};

class CTestProvider : public TE::Glance::IHTMLManager
{
public:
    CTestProvider(bool takes, std::wstring url)
        : m_bTakes(takes)
        , m_sUrl(std::move(url))
    {}
    bool AttachDocument(TE::SDK::IDocument *) override
    {
        // Counts before answering, so a refusal is counted as well as an acceptance.
        ++asked;
        return m_bTakes;
    }
    TE::Glance::IHTMLInspectorHandlerWraper *CreateInspectorHandler() override { return nullptr; }
    TE::Glance::IHTMLPreviewHandlerWraper *CreatePreviewHandler() override
    {
        // A new page per call, of which the provider keeps no pointer, so the caller has to
        // release it.
        return new CTestPage(m_sUrl);
    }

    int asked = 0;

private:
    bool m_bTakes;
    std::wstring m_sUrl;
};

} // namespace

class tst_PreviewProviders : public QObject
{
    Q_OBJECT

private slots:
    void firstTakerGivesTheAddress();
};

void tst_PreviewProviders::firstTakerGivesTheAddress()
{
    TE::Glance::CPreviewManager manager;
    // With no provider added, the answer is an empty address.
    QVERIFY(manager.ProvidedPageUrl(nullptr).empty());
    CTestProvider refuses(false, L"file:///no.html");
    CTestProvider first(true, L"file:///first.html");
    CTestProvider second(true, L"file:///second.html");
    // The manager is given addresses of locals that are destroyed before it, so they are taken out
    // again before the test ends.
    manager.AddHTMLManager(&refuses);
    manager.AddHTMLManager(&first);
    manager.AddHTMLManager(&refuses);
    manager.AddHTMLManager(&second);
    QCOMPARE(QString::fromStdWString(manager.ProvidedPageUrl(nullptr)),
             QStringLiteral("file:///first.html"));
    QCOMPARE(refuses.asked, 1);
    QCOMPARE(first.asked, 1);
    // The search stops at the first taker, so the provider behind it is not even asked.
    QCOMPARE(second.asked, 0);
    manager.RemoveHTMLManager(&first);
    QCOMPARE(QString::fromStdWString(manager.ProvidedPageUrl(nullptr)),
             QStringLiteral("file:///second.html"));
    // This second request asked refuses again and then second; the count of the removed one stays
    // at 1.
    QCOMPARE(first.asked, 1);
    manager.RemoveHTMLManager(&second);
    manager.RemoveHTMLManager(&refuses);
    QVERIFY(manager.ProvidedPageUrl(nullptr).empty());
    // Two requests were made while it was registered, hence 2; the last one, after its removal,
    // adds nothing.
    QCOMPARE(refuses.asked, 2);
}

QTEST_GUILESS_MAIN(tst_PreviewProviders)
#include "tst_previewproviders.moc"
