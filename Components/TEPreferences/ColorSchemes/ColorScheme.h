#pragma once
// One colour scheme: a display name, the file it lives in and its values (variable name
// -> stored text form). Also the scheme file's line form and the helpers the rest of the
// program shares (scheme-name order, the per-user data folder).

#include "Lib/Exceptions.h"

#include <QByteArray>

class QWidget;

#include <map>
#include <string>
#include <vector>

namespace TE {
namespace SDK {

class IASManager;
class IPreferenceVariable;

using SchemeValueMap = std::map<std::wstring, std::wstring>;

class CColorSchemeInfo
{
public:
    virtual std::wstring GetName() = 0;
    virtual int GetFlags() = 0;
    virtual ~CColorSchemeInfo() = default;
};

// The factory values of one scheme.
struct CSchemeValues
{
    SchemeValueMap mapValues;
    std::wstring sName;
};

class CColorScheme final : public CColorSchemeInfo
{
public:
    // name: the file-style name; every "_" reads as a space.
    CColorScheme(const std::wstring &name, const std::wstring &path);
    ~CColorScheme() override;
    CColorScheme(const CColorScheme &) = delete;
    CColorScheme &operator=(const CColorScheme &) = delete;

    std::wstring GetName() override { return m_sName; }
    int GetFlags() override { return m_nFlags; }

    // Replaces the values by the file's. False when the file cannot be read or a line is
    // malformed; the values are then empty.
    bool Load();
    // Writes the edit values of the variables (and their "_fnt" companions and the global
    // font flags the manager knows) and reads the file back. On failure a warning is shown
    // and the values stay as they were; returns false.
    bool Save(IASManager *manager,
              const std::vector<IPreferenceVariable *> &variables,
              QWidget *parent);
    // Sets edit and current values of the variables the scheme holds.
    void Apply(IASManager *manager, const std::vector<IPreferenceVariable *> &variables);
    void ApplyFontFlags(IASManager *manager);
    void SetValues(const CSchemeValues &record) { m_mapValues = record.mapValues; }
    void SetPath(const std::wstring &path) { m_sPath = path; }

    const std::wstring &GetPath() const { return m_sPath; }
    const SchemeValueMap &GetValues() const { return m_mapValues; }

    int m_nValid = TE::Base::IBase::Alive;

private:
    std::wstring m_sName;
    std::wstring m_sPath;
    int m_nFlags = 0;
    SchemeValueMap m_mapValues;
};

// The global editor font flags a scheme carries, in file order.
const std::vector<std::wstring> &SchemeFontFlagNames();

// Splits one line "group:item:value" into key "group:item" and the rest. False when the
// line holds fewer than two colons.
bool ParseSchemeLine(const std::wstring &line, std::wstring &key, std::wstring &value);
// Adds the line's key and value unless the key is there already (the first one wins).
bool AddSchemeLine(SchemeValueMap &values, const std::wstring &line);
// The lines of a scheme file (CR LF or LF ends); a last line without an end counts.
// False on a malformed line.
bool ParseSchemeFile(const QByteArray &bytes, SchemeValueMap &values);
// The lines of a factory text: the pieces before each line feed, empty ones skipped; text
// after the last line feed is not a line. False on a malformed line.
bool ParseFactoryText(const std::wstring &text, SchemeValueMap &values);

// A name a scheme file can take: not empty, no leading ".", none of < " \ / : * ? > |.
bool IsLegalSchemeName(const std::wstring &name);
// The file name up to its first ".".
std::wstring SchemeNameFromFileName(const std::wstring &fileName);
// Display-name order without regard to case.
bool CompareSchemeNames(CColorSchemeInfo *a, CColorSchemeInfo *b);
// The first standard per-user application-data folder, with a trailing "/".
std::wstring GetAppDataPath();

} // namespace SDK
} // namespace TE
