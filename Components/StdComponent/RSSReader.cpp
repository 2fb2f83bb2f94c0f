/*
 * Downloads news feeds, turns their RSS text into items and shows them in a tabbed dialog.
 * ShowNews downloads on the calling thread and forces the dialog; StartThread downloads in a job
 * that posts its result back to the user-interface thread, where the dialog opens only if the
 * stored setting allows it. Both end in Apply, which matches results to m_feeds by index, so the
 * order of feeds must not change in between. m_nReading and m_pAlive discard a background result
 * that has become outdated or has outlived the reader.
 */
#include "Components/StdComponent/RSSReader.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IStatusBarHandler.h"
#include "Interface/ITERegistryManager.h"
#include "Interface/IThreadManager.h"
#include "Lib/Exceptions.h"
#include "Lib/HttpHelper.h"
#include "Lib/MessageBox.h"
#include "Lib/XML/XMLParser.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

using namespace TE::SDK;

namespace {

const wchar_t kSettingsKey[] = L"RSSReader";
// The position gives the month number, index plus one. ParseFeed writes these names and DateNumber
// looks them up, so the spelling must stay the same for both.
const char *const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString Localised(IApplication *app, const wchar_t *english)
{
    return app ? app->LoadQString(english) : QString::fromWCharArray(english);
}

int NumberOr0(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// Gives an empty string when nothing matches; HasValue is for callers that must know the
// difference.
QString First(TE::XML::CXmlQueryFile &query, const wchar_t *path)
{
    std::vector<std::wstring> values;
    query.GetValues(values, path, true);
    return values.empty() ? QString() : QString::fromStdWString(values.front());
}

// On no match, value is left untouched.
bool HasValue(TE::XML::CXmlQueryFile &query, const wchar_t *path, QString &value)
{
    std::vector<std::wstring> values;
    query.GetValues(values, path, true);
    if (values.empty())
        return false;
    value = QString::fromStdWString(values.front());
    return true;
}

// The start-up reading: downloads on its own thread and hands the items to the reader
// on the user-interface thread.
class CRSSThread : public IThread
{
public:
    CRSSThread(std::vector<QString> addresses, std::function<void(std::vector<RssItems>)> done)
        : m_addresses(std::move(addresses))
        , m_done(std::move(done))
    {}

    // The job deletes itself, so it has to be created with new and must not be touched after this
    // call.
    void Release() override
    {
        m_nValid = 100;
        delete this;
    }
    void Run() override
    {
        std::vector<RssItems> read = CRSSReader::Download(m_addresses);
        // The queued call owns copies of the callback and the items and does not refer to the job,
        // which may be gone by the time it runs. qApp as the target puts it on the main thread's
        // event loop.
        QMetaObject::invokeMethod(qApp, [done = m_done, read = std::move(read)] { done(read); }, Qt::QueuedConnection);
    }
    void OnEnd() override {}
    int GetState() override { return 0; }
    std::wstring GetName() override { return L"CRSSThread"; }

private:
    std::vector<QString> m_addresses;
    std::function<void(std::vector<RssItems>)> m_done;
};

} // namespace

CRSSReader::CRSSReader(IApplication *app)
    : m_pApp(app)
    , m_pAlive(std::make_shared<int>(10))
{}

CRSSReader::~CRSSReader() = default;

void CRSSReader::AddFeed(std::wstring first, std::wstring category, std::wstring third)
{
    SRssFeed feed;
    feed.sFirst = std::move(first);
    feed.sCategory = std::move(category);
    feed.sThird = std::move(third);
    m_feeds.push_back(std::move(feed));
}

std::vector<QString> CRSSReader::Addresses() const
{
    std::vector<QString> addresses;
    // One entry for each feed, in the same order, so that result i belongs to feed i.
    for (const SRssFeed &feed : m_feeds)
        addresses.push_back(feed.Address());
    return addresses;
}

void CRSSReader::ShowNews(std::wstring category)
{
    m_sCategory = std::move(category);
    // Raised before the download starts: a background job that noted 0 finds 1 when it finishes
    // and is ignored.
    ++m_nReading;
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    IStatusBarHandler *status = frame ? frame->GetStatusBarHandler() : nullptr;
    // The download blocks this thread, so the status bar tells the user what is going on; the
    // layer is removed before the dialog opens.
    IStatusBarLayer *layer = status ? status->PushLayer(0, L"Reading...") : nullptr;
    const std::vector<RssItems> read = Download(Addresses());
    if (layer)
        layer->Release();
    Apply(read, true);
}

void CRSSReader::StartThread()
{
    if (m_feeds.empty())
        return;
    IThreadManager *threads = m_pApp ? m_pApp->GetThreadManager() : nullptr;
    if (!threads)
        return;
    // Taken now, on the calling thread, and compared when the result comes back.
    const std::weak_ptr<int> alive = m_pAlive;
    const int reading = m_nReading;
    auto *job = new CRSSThread(Addresses(), [this, alive, reading](const std::vector<RssItems> &read) {
        // A reading the user asked for meanwhile is newer.
        if (alive.lock() && reading == m_nReading)
            Apply(read, false);
    });
    // Without a control there is nothing to start, so the job is released here.
    IThreadCtrl *control = threads->CreateThread(job, true);
    if (control)
        control->Start();
    else
        job->Release();
}

// Uses nothing but the given addresses, so the background job can call it without touching the
// reader's fields.
std::vector<RssItems> CRSSReader::Download(const std::vector<QString> &addresses)
{
    std::vector<RssItems> read;
    for (const QString &address : addresses) {
        RssItems items;
        if (!address.isEmpty()) {
            CHttpHelper request;
            request.Get(address.toStdWString());
            if (request.IsSuccess())
                items = ParseFeed(QString::fromStdWString(request.GetResponse()));
        }
        // Added even for an empty address or a failed request, as an empty list; skipping it would
        // shift the later results to the wrong feeds.
        read.push_back(std::move(items));
    }
    return read;
}

// Shared end of both readings; forced is true when the user asked for the news and overrides a
// Show setting that is off.
void CRSSReader::Apply(const std::vector<RssItems> &read, bool forced)
{
    ITERegistryManager *settings = m_pApp ? m_pApp->GetRegistryManager() : nullptr;
    if (settings) {
        m_bShow = settings->GetValue(kSettingsKey, L"Show") == L"TRUE";
        m_nStoredDate = NumberOr0(QString::fromStdWString(settings->GetValue(kSettingsKey, L"Date")).trimmed());
    }
    int dateToSave = m_nStoredDate;
    // Both sizes bound the loop, since feeds may have been added after the addresses were copied
    // for the job.
    for (size_t i = 0; i < m_feeds.size() && i < read.size(); ++i) {
        m_feeds[i].items = read[i];
        // An empty result still replaces the feed's old items but has no date to offer.
        if (m_feeds[i].items.empty())
            continue;
        const int date = DateNumber(m_feeds[i].items.front().sDate);
        if (forced || date >= m_nStoredDate)
            dateToSave = date;
    }
    // The new items are already stored here; only the dialog and the writing of settings are
    // skipped.
    if (!m_bShow && !forced)
        return;
    if (settings) {
        // Written before the dialog opens, so the date does not depend on how or when the dialog
        // is closed.
        settings->SetValue(kSettingsKey, L"Date", std::to_wstring(dateToSave));
        settings->SetValue(kSettingsKey, L"Show", m_bShow ? L"TRUE" : L"FALSE");
    }
    IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    CRSSDlg dialog(frame ? frame->GetMainWindow() : nullptr, m_bShow, m_feeds, m_sCategory);
    TE::Base::ShowDialog(dialog);
    // The check box may have changed while the dialog was open, so the setting is written a second
    // time.
    m_bShow = dialog.IsShowOnStartup();
    if (settings)
        settings->SetValue(kSettingsKey, L"Show", m_bShow ? L"TRUE" : L"FALSE");
}

RssItems CRSSReader::ParseFeed(const QString &text)
{
    RssItems items;
    QString source = text;
    // A namespace prefix cannot be queried: dc:date becomes an element of its own.
    source.replace(QLatin1String("dc:date"), QLatin1String("pubDate1"));
    try {
        TE::XML::CXmlQueryFile feed;
        feed.Open(source.toStdWString(), false);
        std::vector<std::wstring> nodes;
        feed.GetValues(nodes, L"/rss/channel/item", false);
        // Each item is opened again as a document of its own, which is why the paths below start
        // at /item and not at /rss.
        for (const std::wstring &node : nodes) {
            TE::XML::CXmlQueryFile item;
            item.Open(node, false);
            SRssItem entry;
            // The first item lacking one of these three ends the feed; the items before it are
            // kept.
            if (!HasValue(item, L"/item/title", entry.sTitle) || !HasValue(item, L"/item/link", entry.sLink)
                || !HasValue(item, L"/item/description", entry.sDescription))
                break;
            // Both date forms end up as day, month name and year at fixed positions, because
            // DateNumber reads them by position. A pubDate shorter than 17 characters leaves the
            // date empty.
            QString date;
            if (HasValue(item, L"/item/pubDate", date)) {
                // "Wed, 02 Oct 2002 13:00:00 GMT": day, month, year and the blank after.
                if (date.size() >= 17)
                    entry.sDate = date.mid(5, 12);
            } else {
                // The ISO form "2002-10-02T13:00:00Z" is cut to "2002-10-02" and becomes "02 Oct
                // 2002". A month outside 1 to 12 gets "-" as its name, which also keeps the array
                // index in range.
                const QString iso = First(item, L"/item/pubDate1").left(10);
                if (iso.size() == 10) {
                    const int month = NumberOr0(iso.mid(5, 2));
                    const QString name = month >= 1 && month <= 12 ? QLatin1String(kMonths[month - 1]) : QStringLiteral("-");
                    entry.sDate = iso.mid(8, 2) + QLatin1Char(' ') + name + QLatin1Char(' ') + iso.left(4);
                }
            }
            items.push_back(entry);
        }
    } catch (const TE::Base::CException &) {
        // What was read before the fault stays.
    }
    return items;
}

// Turns a date into a rank for sorting and comparing, not a count of days. "02 Oct 2002" gives 2 *
// 1000 + 10 * 30 + 2 = 2302. Month and day add at most 391 for a normal date, so the year
// outweighs them. An empty date gives -2000030 and sorts behind dated items.
int CRSSReader::DateNumber(const QString &dateText)
{
    const int day = NumberOr0(dateText.left(2));
    int month = -1;
    const QString name = dateText.mid(3, 3);
    for (int i = 0; i < 12; ++i) {
        if (name == QLatin1String(kMonths[i]))
            month = i + 1;
    }
    const int year = NumberOr0(dateText.mid(7, 4));
    return (year - 2000) * 1000 + month * 30 + day;
}

// --- the news dialog -----------------------------------------------------------------------

CRSSDlg::CRSSDlg(QWidget *parent, bool showOnStartup, const std::vector<SRssFeed> &feeds, const std::wstring &category)
    : QDialog(parent)
    , m_feeds(feeds)
{
    IApplication *app = GetApplication();
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    m_pTabs = new QTabBar(this);
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QStringLiteral("NewsList"));
    m_pShow = new QCheckBox(Localised(app, L"Show on Startup"), this);
    m_pShow->setObjectName(QStringLiteral("ShowOnStartup"));
    m_pShow->setChecked(showOnStartup);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(Localised(app, L"&OK"), QDialogButtonBox::AcceptRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(m_pTabs);
    layout->addWidget(m_pList);
    layout->addWidget(m_pShow);
    layout->addWidget(buttons);

    // This tab comes first, so index 0 means every feed and feed i sits at tab i + 1.
    m_pTabs->addTab(QStringLiteral("All"));
    for (const SRssFeed &feed : m_feeds)
        m_pTabs->addTab(QString::fromStdWString(feed.sCategory));
    connect(m_pTabs, &QTabBar::currentChanged, this, &CRSSDlg::OnTabChanged);
    // The first addTab made its tab current before the signal was connected, so the list has to be
    // filled by hand once.
    OnTabChanged(0);
    // The category asked for, when a feed has it.
    for (int i = 1; i < m_pTabs->count() && !category.empty(); ++i) {
        if (m_pTabs->tabText(i).compare(QString::fromStdWString(category), Qt::CaseInsensitive) == 0) {
            // Changes the current tab and so refills the list through OnTabChanged.
            m_pTabs->setCurrentIndex(i);
            break;
        }
    }
    const float scale = app ? app->GetScaleFactor() : 1.0f;
    resize(int(450 * scale), int(250 * scale));
}

bool CRSSDlg::IsShowOnStartup() const
{
    return m_pShow->isChecked();
}

void CRSSDlg::OnTabChanged(int index)
{
    // clear also deletes the widgets of the previous tab, which the list owns.
    m_pList->clear();
    const QString title = m_pTabs->tabText(index);
    const bool all = index == 0;
    std::vector<const SRssItem *> items;
    for (const SRssFeed &feed : m_feeds) {
        // Compares names instead of positions, so feeds that share a category appear together
        // under each of their tabs.
        if (all || QString::fromStdWString(feed.sCategory).compare(title, Qt::CaseInsensitive) == 0) {
            for (const SRssItem &item : feed.items)
                items.push_back(&item);
        }
    }
    // Newest first; the stable sort keeps items of equal rank in feed order.
    std::stable_sort(items.begin(), items.end(), [](const SRssItem *a, const SRssItem *b) {
        return CRSSReader::DateNumber(a->sDate) > CRSSReader::DateNumber(b->sDate);
    });
    for (const SRssItem *item : items)
        m_pList->addItem(new QRssListWidgetItem(item->sDate + QStringLiteral(": ") + item->sTitle, item->sLink));
}
