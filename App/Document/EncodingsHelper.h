#pragma once
// The encodings the native dialogs offer, as the dialog library asks for them.

#include "nativedlg/IEncodingsHelper.h"

namespace TE {
namespace Encoding {
class IEnc;
class IEncoding;
} // namespace Encoding
} // namespace TE

class CEncodingsHelper final : public TE::SDK::IEncodingsHelper
{
public:
    explicit CEncodingsHelper(TE::Encoding::IEncoding *encodings)
        : m_pEncodings(encodings)
    {}

    std::map<std::wstring, int> GetEncodingNames() override;
    void DecodeBytes(std::wstring &text, const std::string &bytes, const std::wstring &name) override;
    void DetectFileEncoding(std::wstring &name, const std::wstring &path) override;
    void GetEncodingName(std::wstring &name, int mib) override;

private:
    TE::Encoding::IEnc *Find(const std::wstring &name) const;

    TE::Encoding::IEncoding *m_pEncodings;
};
