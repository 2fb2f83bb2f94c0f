#include "Framework/Creator/ReleaseSource.h"

namespace TE {
namespace PluginLib {

CReleaseSource::CReleaseSource(const std::wstring &userDataFolder)
    : m_sUserDataFolder(userDataFolder)
{
}

bool CReleaseSource::Load() { return false; }
std::wstring CReleaseSource::GetCopyPath() const { return m_sUserDataFolder + L"framework.xml"; }
std::wstring CReleaseSource::GetAttribute(const std::wstring &, const std::wstring &) const { return {}; }
std::wstring CReleaseSource::GetReleaseLink(const std::wstring &) const { return {}; }
SReleaseCheck CReleaseSource::GetReleaseCheck(const std::wstring &) const { return {}; }
std::wstring CReleaseSource::GetServerUrl(const std::wstring &) { return {}; }
bool CReleaseSource::IsAllowedUrl(const std::wstring &) { return false; }

bool DownloadAndUnpack(const std::wstring &, const std::wstring &, const std::wstring &, bool, const SReleaseCheck &)
{
    return false;
}

} // namespace PluginLib
} // namespace TE
