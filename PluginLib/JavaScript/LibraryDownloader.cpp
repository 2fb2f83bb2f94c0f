/*
 * Downloads a JavaScript library's files into a folder the user picks in a wizard page. ShowWizard
 * builds the page from the traits, OnFinish turns the answers into folder, version and ticked
 * boxes, and SetResult starts Download, which relies on those fields being set. The addresses come
 * from an XML list, either kept from building the page or loaded anew, and links and digests are
 * matched to the traits' files by index. Each file is fetched under a temporary name and takes its
 * real name only when complete.
 */
#include "JavaScript/LibraryDownloader.h"

#include "ComponentQuery.h"
#include "CreatorServices.h"
#include "Framework/Creator/ReleaseSource.h"
#include "Framework/Creator/WizardPageWriter.h"
#include "Framework/FrameworkWizard.h"
#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/IPortfolio.h"
#include "Lib/Exceptions.h"
#include "Lib/HttpHelper.h"
#include "Lib/MessageBox.h"
#include "Lib/XML/XMLParser.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QTemporaryFile>
#include <QUrl>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>

namespace TE {
namespace PluginLib {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// An entry with element "vue" and attribute "ver" is looked up as "/root/vue/@ver"; an empty entry
// gives an empty text without a lookup.
std::wstring Query(const std::wstring &list, const SJsListEntry &entry)
{
    if (entry.IsEmpty())
        return std::wstring();
    return QueryStringValue(list, L"/root/" + entry.element + L"/@" + entry.attribute);
}

// A list is read only when it is XML with "root" at its top; anything else gives no
// address at all rather than the folder address for every entry.
bool IsList(const std::wstring &list)
{
    QXmlStreamReader xml(Q(list));
    bool rooted = false;
    while (!xml.atEnd()) {
        // Only the first start element is the top one; the flag keeps nested elements from being
        // held against "root".
        if (xml.readNext() == QXmlStreamReader::StartElement && !rooted) {
            if (xml.name() != QLatin1String("root"))
                return false;
            rooted = true;
        }
    }
    // The loop reads to the end on purpose: a list cut off half-way has a proper "root" but ends
    // in a parse error, and is refused here.
    return rooted && !xml.hasError();
}

// Strict parsing refuses malformed text that Qt's tolerant mode would repair, and the host test
// refuses an address that is a scheme and a path only.
bool IsHttps(const std::wstring &address)
{
    const QUrl url(Q(address).trimmed(), QUrl::StrictMode);
    return url.isValid() && url.scheme().toLower() == QLatin1String("https")
           && !url.host().isEmpty();
}

bool SameDigest(const QString &path, const std::wstring &digest)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // toHex gives lower-case digits, so the expected digest is lowered and trimmed before the
    // comparison. A file that cannot be opened counts as different.
    return file.open(QIODevice::ReadOnly) && hash.addData(&file)
           && QString::fromLatin1(hash.result().toHex()) == Q(digest).trimmed().toLower();
}

} // namespace

// Fills the traits for the plain case of one file and one version. Version, link and digest are
// all attributes of the same list element, so a single element name is enough to find the three.
SJsDownloaderTraits FrameworkDownloaderTraits(const std::wstring &commandName,
                                              const std::wstring &name,
                                              const std::wstring &image,
                                              const std::wstring &element,
                                              const std::wstring &link,
                                              const std::wstring &savedAs)
{
    SJsDownloaderTraits traits;
    traits.commandName = commandName;
    traits.commandText = L"Download Framework";
    traits.pluginName = name;
    traits.title = L"Download " + name;
    traits.image = image;
    traits.description = L"Enter location for " + name + L" framework. Version: ";
    traits.version = {element, L"ver"};
    SJsDownloadFile file;
    file.savedAs = savedAs;
    file.primary = {element, link};
    file.digest = L"sha256";
    traits.files.push_back(file);
    traits.emptyFolderMessage = L"You must define framework directory";
    traits.noLinkMessage = L"Can not download framework\n Can not get download link";
    traits.failedMessage = L"Can not download framework";
    traits.folderOnlyWhenAbsent = true;
    return traits;
}

// "dist/vue.js" gives "vue.js" and a text without a separator comes back whole. An address that
// ends in "/" gives an empty name, which Fetch refuses.
std::wstring FileNameFromUrl(const std::wstring &address)
{
    const size_t cut = address.find_last_of(L"/\\");
    return cut == std::wstring::npos ? address : address.substr(cut + 1);
}

bool CreateFolder(const std::wstring &folder)
{
    if (folder.empty())
        return false;
    const QString path = Q(folder);
    QDir().mkpath(path);
    // The state on disk decides, not what mkpath returned: a folder that was there already is a
    // success, a file of that name is not.
    return QFileInfo(path).isDir();
}

// A list with its origin. The flag decides in GetDownloadLinks whether a file's primary or backup
// entry is read.
struct CJsLibraryDownloader::SList
{
    std::wstring text;
    bool fresh = false; // from the server (or kept from it), not from the local copy
};

CJsLibraryDownloader::CJsLibraryDownloader(SJsDownloaderTraits traits)
    : m_traits(std::move(traits))
{}

CJsLibraryDownloader::~CJsLibraryDownloader() = default;

SDK::ICommand *CJsLibraryDownloader::MakeCommand()
{
    // The command keeps a plain pointer to this downloader, which therefore has to outlive it.
    // Nothing here keeps or deletes the command.
    return new CJsDownloadCmd(this);
}

bool CJsLibraryDownloader::IsChecked(const std::wstring &box) const
{
    return std::find(m_checked.begin(), m_checked.end(), box) != m_checked.end();
}

std::wstring CJsLibraryDownloader::DefaultFolder() const
{
    if (!m_pApp)
        return std::wstring();
    Portfolio::IPortfolio *projects = nullptr;
    try {
        projects
            = SDK::QueryComponent<Portfolio::IPMComponent>(m_pApp, L"IPMComponent")->GetPortfolio();
    } catch (const Base::CException &) {
        // Without a project model there is no project to propose a folder from.
        return std::wstring();
    }
    if (!projects || !projects->IsProjectOpen())
        return std::wstring();
    QString folder = Q(projects->GetProjectFolder());
    // Closing slashes go before "/js" is added, but a lone "/" stays, as an empty text would no
    // longer name the root.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString js = folder + QStringLiteral("/js");
    // A project in "/work/shop" proposes "/work/shop/js" when that exists, else "/work/shop".
    return (QFileInfo::exists(js) ? js : folder).toStdWString();
}

std::wstring CJsLibraryDownloader::VersionText(const std::wstring &list) const
{
    return list.empty() ? std::wstring(L"undefined") : Query(list, m_traits.version);
}

std::wstring CJsLibraryDownloader::GetPageText()
{
    // The list is kept in the member because ObtainList hands out this same text when the source
    // is Kept. Links then come from the list whose version the page showed.
    m_sFrameworksList = ReadFrameworksList(m_pApp);
    const std::wstring version = VersionText(m_sFrameworksList);

    CWizardPageWriter page;
    page.SetPluginName(m_traits.pluginName);
    page.SetTitle(m_traits.title, m_traits.image);
    page.BeginNamedPage(L"Location",
                        L"Location",
                        m_traits.versionInDescription ? m_traits.description + version
                                                      : m_traits.description);
    if (m_traits.versionChoice) {
        page.BeginLine();
        page.AddControl({{L"type", L"label"}, {L"value", m_traits.versionLabel}});
        page.BeginLine();
        // Both radio buttons carry the name "version", so the result holds one value, the chosen
        // caption, from which ReadPage tells the version. The control names on this page must stay
        // equal to those ReadPage looks for.
        page.AddControl({{L"type", L"radiobutton"},
                         {L"name", L"version"},
                         {L"value", m_traits.versionCaption + version},
                         {L"checked", L"true"}});
        page.BeginLine();
        page.AddControl(
            {{L"type", L"radiobutton"}, {L"name", L"version"}, {L"value", m_traits.olderVersion}});
    }
    page.BeginLine();
    page.AddControl({{L"type", L"label"}, {L"value", L"Framework directory:"}});
    page.BeginLine();
    if (m_traits.proposeFolder)
        page.AddControl({{L"type", L"edit"}, {L"name", L"loaddir"}, {L"value", DefaultFolder()}});
    else
        page.AddControl({{L"type", L"edit"}, {L"name", L"loaddir"}});
    page.AddControl({{L"type", L"browse"}, {L"value", L"Browse"}});
    for (const SJsDownloadBox &box : m_traits.boxes) {
        page.BeginLine();
        if (box.checked)
            page.AddControl({{L"type", L"checkbox"},
                             {L"name", box.name},
                             {L"value", box.caption},
                             {L"checked", L"true"}});
        else
            page.AddControl({{L"type", L"checkbox"}, {L"name", box.name}, {L"value", box.caption}});
    }
    return page.GetWizardDocument();
}

void CJsLibraryDownloader::ShowWizard()
{
    if (!m_pApp || !m_pApp->GetMainFrame())
        return;
    const std::wstring page = GetPageText();
    m_pApp->GetMainFrame()->RunHTMLWizard(page, this);
}

std::wstring CJsLibraryDownloader::OnFinish(std::wstring resultXml)
{
    // Nothing of an earlier run stands in for a result that cannot be read.
    m_sFolder.clear();
    m_checked.clear();
    // Stands when a version choice is offered but no answer arrives; without a choice it is
    // replaced by 3 below.
    m_nVersion = 2;
    try {
        XML::CXmlQueryFile result;
        result.Open(resultXml, false);
        std::vector<std::wstring> pages;
        result.GetValues(pages, L"/root/page", false);
        for (const std::wstring &page : pages)
            ReadPage(page);
    } catch (const Base::CException &) {
        // A result that breaks half-way may already have given a folder; clearing it makes the run
        // end with the empty-folder message.
        m_sFolder.clear();
    }
    // Version 3 selects the primary entries in GetDownloadLinks, so traits without a choice never
    // reach primary2.
    if (!m_traits.versionChoice)
        m_nVersion = 3;
    // The returned text is the complaint to the user; an empty one means that the answers will do.
    return m_sFolder.empty() ? m_traits.emptyFolderMessage + L"\n" : std::wstring();
}

void CJsLibraryDownloader::ReadPage(const std::wstring &pageXml)
{
    m_checked.clear();
    // A page's text may hold several elements side by side, and XML allows one at the top, hence
    // the added root.
    ReadWizardResult(L"<root>" + pageXml + L"</root>",
                     [this](const std::wstring &name, const std::wstring &value) {
                         if (name == L"loaddir") {
                             m_sFolder = value;
                             return;
                         }
                         if (m_traits.versionChoice && name == L"version") {
                             // A caption with a "3" anywhere means version 3, any other means 2.
                             // The olderVersion text must therefore hold no "3", or the older
                             // choice would be read as the newer.
                             m_nVersion = value.find(L'3') != std::wstring::npos ? 3 : 2;
                             return;
                         }
                         for (const SJsDownloadBox &box : m_traits.boxes) {
                             // Names that belong to no box of the traits are passed over, and a
                             // repeated one is stored once.
                             if (box.name == name && !IsChecked(name))
                                 m_checked.push_back(name);
                         }
                     });
}

void CJsLibraryDownloader::SetResult(std::wstring)
{
    // The argument is not needed: folder, version and boxes were stored by OnFinish, which has to
    // run first.
    Download();
}

CJsLibraryDownloader::SList CJsLibraryDownloader::ObtainList() const
{
    SList list;
    if (m_traits.source == EJsListSource::Kept) {
        list.text = m_sFrameworksList;
        // The kept text counts as fresh even when it is empty; GetDownloadLinks refuses an empty
        // list before it looks at the flag.
        list.fresh = true;
        return list;
    }
    std::wstring userData = m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
    if (!userData.empty() && userData.back() != L'/')
        userData += L'/';
    CReleaseSource source(userData);
    source.Load();
    list.text = source.GetText();
    list.fresh = source.IsFresh();
    return list;
}

// All or nothing: the result has one address per file of the traits, in their order, or is empty.
// Boxes play no part here, so one refused address stops the download even when its file was not
// ticked.
std::vector<std::wstring> CJsLibraryDownloader::GetDownloadLinks()
{
    std::vector<std::wstring> links;
    // Cleared before the first return, so that digests of an earlier run cannot be paired with new
    // links.
    m_digests.clear();
    const SList list = ObtainList();
    if (list.text.empty() || !IsList(list.text))
        return links;
    // The backup entries are the newer version's; the older one has none.
    if (!list.fresh
        && (m_traits.backup == EJsBackup::None || (m_traits.versionChoice && m_nVersion != 3)))
        return links;
    const std::wstring folder = GetFrameworksBaseUrl();
    for (const SJsDownloadFile &file : m_traits.files) {
        std::wstring address;
        if (list.fresh) {
            const SJsListEntry &entry
                = m_nVersion == 3 || file.primary2.IsEmpty() ? file.primary : file.primary2;
            address = folder + Query(list.text, entry);
        } else if (m_traits.backup == EJsBackup::AfterFolder) {
            address = folder + Query(list.text, file.backup);
        } else {
            address = Query(list.text, file.backup);
            // In this mode the backup entry holds a whole address instead of a tail for the base
            // folder, so its form is tested before use.
            if (!IsHttps(address))
                return {};
        }
        if (!CReleaseSource::IsAllowedUrl(address))
            return {};
        links.push_back(address);
    }
    for (const SJsDownloadFile &file : m_traits.files) {
        const SJsListEntry &entry
            = m_nVersion == 3 || file.primary2.IsEmpty() ? file.primary : file.primary2;
        // A file without a digest attribute still adds an empty text; leaving it out would shift
        // the digests after it to the wrong files.
        m_digests.push_back(file.digest.empty() ? std::wstring()
                                                : Query(list.text, {entry.element, file.digest}));
    }
    return links;
}

std::wstring CJsLibraryDownloader::GetDownloadLink()
{
    const std::vector<std::wstring> links = GetDownloadLinks();
    return links.empty() ? std::wstring() : links.front();
}

void CJsLibraryDownloader::Download()
{
    // Indexes are collected instead of files because links and digests are found by the same
    // index. A file without a box is always chosen.
    std::vector<size_t> chosen;
    for (size_t i = 0; i < m_traits.files.size(); ++i) {
        if (m_traits.files[i].box.empty() || IsChecked(m_traits.files[i].box))
            chosen.push_back(i);
    }
    if (chosen.empty())
        return;
    const bool present = !m_sFolder.empty() && QFileInfo::exists(Q(m_sFolder));
    // Creation is skipped only when the traits ask for that and the path exists. An empty folder
    // name is never present, so it reaches CreateFolder, fails there and gives the warning.
    if (!(m_traits.folderOnlyWhenAbsent && present) && !CreateFolder(m_sFolder)) {
        Warn(L"Can not create folder " + m_sFolder);
        return;
    }
    const std::vector<std::wstring> links = GetDownloadLinks();
    // The links are counted against all files, not the chosen ones, since links[i] below uses the
    // index in the traits.
    if (links.size() < m_traits.files.size()) {
        Warn(m_traits.noLinkMessage);
        return;
    }
    std::wstring failed;
    bool anyFailed = false;
    for (size_t i : chosen) {
        const SJsDownloadFile &file = m_traits.files[i];
        if (Fetch(file, links[i], i < m_digests.size() ? m_digests[i] : std::wstring()))
            continue;
        anyFailed = true;
        const std::wstring name = file.savedAs.empty() ? FileNameFromUrl(links[i]) : file.savedAs;
        // savedAs may begin with "/", which is cut for the message: "/vue.js" is shown as
        // "vue.js".
        failed += L"\n" + (name.size() > 1 && name.front() == L'/' ? name.substr(1) : name);
        if (m_traits.stopAtFirstFailure)
            break;
    }
    if (anyFailed)
        Warn(m_traits.nameFailedFiles ? m_traits.failedMessage + failed : m_traits.failedMessage);
}

bool CJsLibraryDownloader::Fetch(const SJsDownloadFile &file,
                                 const std::wstring &address,
                                 const std::wstring &digest) const
{
    const std::wstring name = file.savedAs.empty() ? L"/" + FileNameFromUrl(address) : file.savedAs;
    // No name, or one that would stand for the folder or its parent: nothing to write to.
    if (name.size() < 2 || name == L"/." || name == L"/..")
        return false;
    const QString target = Q(m_sFolder + name);
    // For "/work/js/vue.js" the pattern is "/work/js/.vue.js.XXXXXX.part", and Qt replaces the X's
    // to make the name unique. The part file lies beside its target because rename cannot move a
    // file to another file system.
    const QString part = QFileInfo(target).absolutePath() + QStringLiteral("/.")
                         + QFileInfo(target).fileName() + QStringLiteral(".XXXXXX.part");
    QString path;
    {
        QTemporaryFile reserved(part);
        // The file has to outlive this object, which only reserves the name. The inner block
        // closes it before the download writes to the same path, and from here on each failing
        // path removes it by hand.
        reserved.setAutoRemove(false);
        if (!reserved.open())
            return false;
        path = reserved.fileName();
    }
    {
        CHttpHelper http;
        http.DownloadFile(path.toStdWString(), address, false);
        if (!http.IsSuccess()) {
            QFile::remove(path);
            return false;
        }
    }
    // The check comes before the rename, so a file with the wrong content never replaces the one
    // already in the folder.
    if (!digest.empty() && !SameDigest(path, digest)) {
        QFile::remove(path);
        return false;
    }
    // An ordinary readable file, never an executable one, whatever it holds.
    QFile::setPermissions(
        path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    // std::rename replaces an existing target in one step, where QFile::rename would refuse. On
    // failure the old file stays as it was and only the part file goes.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(target).constData())
        != 0) {
        QFile::remove(path);
        return false;
    }
    return true;
}

void CJsLibraryDownloader::Warn(const std::wstring &text) const
{
    SDK::IMainFrame *frame = m_pApp ? m_pApp->GetMainFrame() : nullptr;
    // Without an application or main frame the message is still shown, just without a parent
    // window.
    Base::ShowMessage(frame ? frame->GetMainWindow() : nullptr,
                      QMessageBox::Warning,
                      QStringLiteral("Warning"),
                      Q(text),
                      QMessageBox::Ok,
                      QMessageBox::Ok);
}

// The caption is read from the downloader while the base class is built, so the pointer must not
// be null.
CJsDownloadCmd::CJsDownloadCmd(CJsLibraryDownloader *downloader)
    : CEmptyCmd(downloader->GetTraits().commandText, std::wstring(), 0)
    , m_pDownloader(downloader)
{}

void CJsDownloadCmd::Execute(int)
{
    m_pDownloader->ShowWizard();
}

} // namespace PluginLib
} // namespace TE
