#pragma once
// The news reader: downloads the registered RSS feeds and shows their items.

#include "Interface/IRSSReader.h"

#include <QDialog>
#include <QListWidgetItem>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QListWidget;
class QTabBar;

namespace TE {
namespace SDK {
class IApplication;
}
} // namespace TE

struct SRssItem
{
    QString sTitle;
    QString sDescription;
    QString sLink;
    QString sDate;   // "dd Mon yyyy" and maybe one more character; empty when unknown
};
using RssItems = std::vector<SRssItem>;

struct SRssFeed
{
    std::wstring sFirst;
    std::wstring sCategory;
    std::wstring sThird;
    RssItems items;

    QString Address() const { return QString::fromStdWString(sFirst + sThird); }
};

class CRSSReader : public TE::SDK::IRSSReader
{
public:
    explicit CRSSReader(TE::SDK::IApplication *app);
    ~CRSSReader() override;

    void AddFeed(std::wstring first, std::wstring category, std::wstring third) override;
    void ShowNews(std::wstring category) override;

    // Reads the feeds once on a worker thread; the dialog follows on the user-interface
    // thread when "Show" is on.
    void StartThread();

    // The items of an RSS 2.0 text, in document order; an item without title, link or
    // description ends the list.
    static RssItems ParseFeed(const QString &text);
    // (year - 2000) * 1000 + month * 30 + day of a date text; 0 for what does not parse.
    static int DateNumber(const QString &dateText);
    // Downloads and parses each address; a failed one gives no items.
    static std::vector<RssItems> Download(const std::vector<QString> &addresses);

    const std::vector<SRssFeed> &GetFeeds() const { return m_feeds; }

private:
    std::vector<QString> Addresses() const;
    // Takes the items read (one list per feed), stores the date and shows the dialog
    // when "Show" is on or the reading was asked for.
    void Apply(const std::vector<RssItems> &read, bool forced);

    std::wstring m_sCategory;
    int m_nStoredDate = 0;
    std::vector<SRssFeed> m_feeds;
    TE::SDK::IApplication *m_pApp = nullptr;
    bool m_bShow = true;
    // Bumped by every reading asked for: a start-up reading that ends after one is dropped.
    int m_nReading = 0;
    // Alive while the reader is: a start-up reading that ends later finds it gone.
    std::shared_ptr<int> m_pAlive;
};

class QRssListWidgetItem : public QListWidgetItem
{
public:
    QRssListWidgetItem(const QString &text, const QString &link)
        : QListWidgetItem(text)
        , m_sLink(link)
    {}
    const QString &GetLink() const { return m_sLink; }

private:
    QString m_sLink;
};

class CRSSDlg : public QDialog
{
    Q_OBJECT

public:
    CRSSDlg(QWidget *parent, bool showOnStartup, const std::vector<SRssFeed> &feeds, const std::wstring &category);
    bool IsShowOnStartup() const;

private:
    void OnTabChanged(int index);

    std::vector<SRssFeed> m_feeds;
    QTabBar *m_pTabs = nullptr;
    QListWidget *m_pList = nullptr;
    QCheckBox *m_pShow = nullptr;
};
