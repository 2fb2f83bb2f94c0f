#pragma once
// Where a framework's release archives come from: the frameworks list of the download
// server (DownloadFrameworksList), saved as "framework.xml" in the user data folder when
// it arrives fresh and read from that copy when it does not. A fresh list gives the
// release's "link" below the frameworks folder of the server; the copy gives its
// "bkurl", the whole address. An address of a less safe scheme than the server's (http
// when the server is https) is refused, and so is anything but http and https.

#include <QtGlobal>

#include <string>

namespace TE {
namespace PluginLib {

// What a download is checked against before it is unpacked.
struct SReleaseCheck
{
    qint64 size = -1;       // the archive's size in bytes; -1: not checked
    std::wstring sha256;    // hex digest (either case); empty: not checked
};

class CReleaseSource
{
public:
    // userDataFolder ends with "/".
    explicit CReleaseSource(const std::wstring &userDataFolder);

    // Fetches the list; a fresh one replaces the copy, else the copy is read (line by
    // line, each line followed by a line feed). False when neither gives a text.
    bool Load();
    bool IsLoaded() const { return !m_sText.empty(); }
    bool IsFresh() const { return m_bFresh; }
    const std::wstring &GetText() const { return m_sText; }
    std::wstring GetCopyPath() const;   // user data folder + "framework.xml"

    // "/root/<release>/@<attribute>" of the list; empty when absent or unreadable.
    std::wstring GetAttribute(const std::wstring &release, const std::wstring &attribute) const;
    // The archive address of the release (fresh: frameworks folder + link; copy: bkurl),
    // empty when there is none or its scheme is refused.
    std::wstring GetReleaseLink(const std::wstring &release) const;
    // The release's "size" (when a number) and "sha256" attributes.
    SReleaseCheck GetReleaseCheck(const std::wstring &release) const;

    // The download server followed by path (its leading "/" dropped).
    static std::wstring GetServerUrl(const std::wstring &path);
    // Whether url may be fetched: http or https, and https when the server is https.
    static bool IsAllowedUrl(const std::wstring &url);

private:
    std::wstring m_sUserDataFolder;
    std::wstring m_sText;
    bool m_bFresh = false;
};

// Downloads url into archive and unpacks it into folder through ExtractZipArchive
// (strip drops the archive's top folder; a non-empty prefix keeps only the entries below
// it, without it); the archive is removed after a successful unpacking. An empty or
// refused url makes no request; a download whose size or digest differs from check is
// removed unpacked. True when the files are in place.
bool DownloadAndUnpack(const std::wstring &url,
                       const std::wstring &archive,
                       const std::wstring &folder,
                       bool strip,
                       const SReleaseCheck &check = SReleaseCheck(),
                       const std::wstring &prefix = std::wstring());

} // namespace PluginLib
} // namespace TE
