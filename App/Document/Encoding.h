#pragma once
// The encodings service: every encoding the Qt codecs offer, the default encoding and
// line break (preferences on "IDE/General"), detection, and the remembered encodings of
// the last 500 files that their bytes cannot tell.

#include "Interface/IEncoding.h"

#include <boost/signals2/connection.hpp>

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {
class IApplication;
class IPreferenceVariable;
} // namespace SDK

namespace Encoding {

// What every encoding of the list holds: the codec's name and MIB number.
class CEnc
{
public:
    CEnc(const QString &name, int mib)
        : m_sName(name)
        , m_nMib(mib)
    {}

protected:
    QString m_sName;
    int m_nMib;
};

// An encoding backed by a Qt text codec.
class CEncSys final : public CEnc, public IEnc
{
public:
    CEncSys(const QString &name, int mib)
        : CEnc(name, mib)
    {}

    void Release() override { delete this; }
    QString GetName() override { return m_sName; }
    int GetMib() override { return m_nMib; }
    int CheckHeader(const StringBuffer &) override { return 1; }
    void WriteHeader(StringBuffer &) override {}
    std::wstring Decode(const StringBuffer &bytes) override;
    StringBuffer *Encode(const std::wstring &text) override;
    bool CanEncode(const std::wstring &text, int *firstBad = nullptr) override;
};

class CEncoding final : public IEncoding
{
public:
    // The per-file memory holds this many files.
    static constexpr int kMaxRememberedFiles = 500;

    CEncoding();
    ~CEncoding() override;
    CEncoding(const CEncoding &) = delete;
    CEncoding &operator=(const CEncoding &) = delete;

    // Declares the preferences, saves the per-file memory when the application closes
    // and loads it.
    void RegisterPreferences(TE::SDK::IApplication *app);

    IEnc *
    DetectEncoding(const IEnc::StringBuffer &bytes, const std::wstring &path, int ask) override;
    std::vector<IEnc *> GetEncodings() override;
    IEnc *FindByMib(int mib) override;
    IEnc *FindByName(const QString &name) override;
    IEnc *GetDefaultEncoding() override;
    std::wstring GetDefaultLineBreak() override;
    IEnc *GetFileEncoding(const QString &path) override;
    FileEncodingDetector MakeFileEncodingDetector() override;
    FileEncodingNames MakeFileEncodingNames() override;
    void SetFileEncoding(const std::wstring &path, int mib) override;
    IEnc *LookUpFileEncoding(const std::wstring &path) override;
    void OnDocumentNamed(const std::wstring &title, IEnc *encoding) override;
    void SetEncodingChooser(EncodingChooser chooser) override;

    void LoadFileEncodings();
    void SaveFileEncodings();

    int m_nValid = TE::Base::IBase::Alive;

private:
    // These read only the encodings list, which stays as it is while a service lives, so
    // detectors made for other threads use them too.
    static IEnc *LocaleEntry();
    // The entry of exactly that name; the system locale's when there is none.
    static IEnc *EntryNamed(const QString &name);
    // The entry of that MIB number; null when the list has none.
    static IEnc *FindEntry(int mib);
    // The entry of a charset named by the detector; null when the codecs do not know it.
    static IEnc *EntryOfCharset(const QByteArray &charset);
    // DetectEncoding's rule with the file's remembered encoding (may be null) and the
    // default encoding given; guessed (when not null) tells an answer the user may be
    // asked about. For bytes that are not UTF-8 the guess is UTF-8 for a damaged UTF-8
    // text, else the detector's, else ISO-8859-1, else preferred.
    static IEnc *Detect(const QByteArray &data, IEnc *remembered, IEnc *preferred, bool *guessed);

    TE::SDK::IApplication *m_pApp = nullptr;
    TE::SDK::IPreferenceVariable *m_pDefaultEncoding = nullptr;
    TE::SDK::IPreferenceVariable *m_pDefaultLineBreak = nullptr;
    // Path (separators as "/") -> MIB, and the paths from the oldest use to the newest.
    std::map<std::wstring, int> m_files;
    std::vector<std::wstring> m_fileOrder;
    EncodingChooser m_chooser;
    boost::signals2::scoped_connection m_closing;
};

} // namespace Encoding
} // namespace TE
