/*
 * Moves a preference value between its three sets and its stored text. The setters run through
 * Set, which decides which sets change and which signal goes out, and the getters through Pick.
 * FromRegString loads into the edit set and, unless told otherwise, the current one, while
 * ToRegString writes the edit set, so an uncommitted edit would be stored too. CommitEdit carries
 * an edit into the current set. The type settles which fields count when storing and committing.
 */
#include "Components/TEPreferences/PreferenceVariable.h"

#include "Polyglot/Polyglot.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace SDK {

namespace {

const wchar_t kRuntimeForm[] = L"RUNTIME:";
const wchar_t kIntPrefix[] = L"INT:";
const wchar_t kColorPrefix[] = L"COLOR:";
const wchar_t kTransparent[] = L"TR";

bool StartsWith(const std::wstring &text, const std::wstring &prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool EqualNoCase(const std::wstring &a, const std::wstring &b)
{
    return QString::compare(QString::fromStdWString(a),
                            QString::fromStdWString(b),
                            Qt::CaseInsensitive)
           == 0;
}

// The number under a transparent colour is not written, so after a reload it is 0 whatever it was
// before.
std::wstring ColorPart(int color, bool transparent)
{
    return transparent ? std::wstring(kTransparent) : std::to_wstring(color);
}

// One colour of the stored form: "TR" is transparent (colour 0), anything else a number.
void ReadColorPart(const std::wstring &part, int bit, int &color, int &flags)
{
    if (part == kTransparent) {
        color = 0;
        // Only this part's bit changes; the other colour's bit in the shared flags stays as it
        // was.
        flags |= bit;
    } else {
        color = WStringToInt(part, 10);
        flags &= ~bit;
    }
}

// A decimal number, as the stored form writes one.
bool IsNumber(const std::wstring &text)
{
    // toInt also fails on an empty text, on trailing letters and on overflow: " 42 " passes, "12x"
    // and "4294967296" do not.
    bool ok = false;
    QString::fromStdWString(text).trimmed().toInt(&ok, 10);
    return ok;
}

} // namespace

// --- CPrefViewInfo ---

void CPrefViewInfo::SetCaption(const std::wstring &text, int captionAbove)
{
    m_sCaption = TE::Polyglot::CPolyglot::LoadStr(text);
    m_nCaptionAbove = captionAbove;
}

// Clears both browse flags, so SetFlag and SetBrowseInfo must come after this call or their effect
// is lost.
void CPrefViewInfo::SetControlKind(int kind)
{
    m_nControlKind = kind;
    m_bFolderBrowse = false;
    m_bFileBrowse = false;
}

void CPrefViewInfo::SetBrowseInfo(const std::wstring &extension, const std::wstring &filter)
{
    m_bFileBrowse = true;
    m_sExtension = extension;
    m_sFilter = filter;
}

void CPrefViewInfo::SetValueList(const std::vector<std::wstring> &values, int noCheck)
{
    m_aValues = values;
    m_nNoCheck = noCheck;
    // Checks the variable's text against the list at once, so the text has to be declared and
    // loaded before the list is set.
    m_pVariable->CheckValueList(m_aValues, m_nNoCheck);
}

// --- CPrefPropInfo ---

void CPrefPropInfo::SetDescription(const std::wstring &text)
{
    m_sDescription = TE::Polyglot::CPolyglot::LoadStr(text);
}

void CPrefPropInfo::SetFolderBrowse(int multiple)
{
    m_bFolderBrowse = true;
    m_bMultipleFolders = multiple != 0;
}

void CPrefPropInfo::SetValueList(const std::vector<std::wstring> &values, int value)
{
    m_aValues = values;
    m_nListValue = value;
}

void CPrefPropInfo::SetText(const std::wstring &text)
{
    m_sText = TE::Polyglot::CPolyglot::LoadStr(text);
}

// --- CPreferenceVariable ---

SPrefColor CPreferenceVariable::SValue::Color() const
{
    SPrefColor color;
    color.nFirst = nFirst;
    color.nSecond = nSecond;
    color.nFlags = nFlags;
    return color;
}

void CPreferenceVariable::SValue::SetColor(const SPrefColor &colors)
{
    nFirst = colors.nFirst;
    nSecond = colors.nSecond;
    nFlags = colors.nFlags;
}

bool CPreferenceVariable::SValue::operator==(const SValue &o) const
{
    return sText == o.sText && nInt == o.nInt && nFirst == o.nFirst && nSecond == o.nSecond
           && nFlags == o.nFlags;
}

CPreferenceVariable::CPreferenceVariable(const std::wstring &name)
    : m_sName(name)
    , m_viewInfo(this)
    , m_propInfo(this)
{}

void CPreferenceVariable::Release()
{
    // The variable must come from new, and no pointer to it or to its two infos may be used after
    // this.
    delete this;
}

// Edit-only wins over the default flag: with both set, the declared default is untouched. A plain
// set changes current and edit together and raises sigValueChanged even when the value is the
// same. The assign step writes just the fields of one kind, so the others keep their content.
template<typename Assign>
void CPreferenceVariable::Set(int isDefault, int editOnly, Assign assign)
{
    if (editOnly) {
        assign(m_edit);
        sigEditValueChanged(this);
        return;
    }
    if (isDefault) {
        assign(m_default);
        // A loaded value stays in force over a declared default.
        if (m_bLoaded)
            return;
    }
    assign(m_current);
    assign(m_edit);
    sigValueChanged(this);
}

void CPreferenceVariable::SetColor(const SPrefColor &colors, int isDefault, int editOnly)
{
    if (!editOnly)
        m_nType = TypeColor;
    Set(isDefault, editOnly, [&colors](SValue &value) { value.SetColor(colors); });
}

void CPreferenceVariable::SetInt(int value, int isDefault, int editOnly)
{
    m_nType = TypeInt;
    Set(isDefault, editOnly, [value](SValue &target) { target.nInt = value; });
}

void CPreferenceVariable::SetString(const std::wstring &text, int isDefault, int editOnly)
{
    m_nType = TypeText;
    Set(isDefault, editOnly, [&text](SValue &target) { target.sText = text; });
}

const CPreferenceVariable::SValue &CPreferenceVariable::Pick(int fromEdit, int fromDefault) const
{
    if (fromEdit)
        return m_edit;
    if (fromDefault)
        return m_default;
    return m_current;
}

std::wstring CPreferenceVariable::GetString(int fromEdit, int fromDefault)
{
    return Pick(fromEdit, fromDefault).sText;
}

int CPreferenceVariable::GetInt(int fromEdit, int fromDefault)
{
    return Pick(fromEdit, fromDefault).nInt;
}

SPrefColor CPreferenceVariable::GetColor(int fromEdit, int fromDefault)
{
    return Pick(fromEdit, fromDefault).Color();
}

std::wstring CPreferenceVariable::ToRegString()
{
    // A secret (a masked row) is kept only while the program runs, never in the clear.
    if (m_nRuntime || m_propInfo.IsPassword())
        return kRuntimeForm;
    // The integer 42 gives "INT:42", and a pair of 255 and transparent gives "COLOR:255:TR". Text
    // goes out without a prefix.
    switch (m_nType) {
    case TypeNone:
        return std::wstring();
    case TypeText:
        return m_edit.sText;
    case TypeInt:
        return kIntPrefix + std::to_wstring(m_edit.nInt);
    case TypeColor:
        return kColorPrefix
               + ColorPart(m_edit.nFirst, (m_edit.nFlags & SPrefColor::FirstTransparent) != 0)
               + L":"
               + ColorPart(m_edit.nSecond, (m_edit.nFlags & SPrefColor::SecondTransparent) != 0);
    default:
        throw TE::Base::CCriticalError(L"CPreferenceVariable::ToRegString - Undefined Type",
                                       __LINE__,
                                       __FILE__);
    }
}

// Raises no signal, so listeners do not hear of a loaded value. An empty text brings back the
// default and leaves the loaded flag alone; a readable one sets the flag, and a default declared
// later then no longer replaces the value.
void CPreferenceVariable::FromRegString(const std::wstring &text, int keepCurrent)
{
    // A runtime variable was never stored: its declared default stays.
    if (text == kRuntimeForm)
        return;

    const bool wasLoaded = m_bLoaded;
    if (text.empty())
        m_edit = m_default;
    else
        m_bLoaded = true;

    // A damaged number counts as nothing stored: the declared default stays in force.
    auto readAsDefault = [this, wasLoaded] {
        m_edit = m_default;
        // Put back so that a default declared later can still take effect; with the flag left on,
        // Set would stop after storing the default.
        m_bLoaded = wasLoaded;
    };
    const std::wstring intPrefix = kIntPrefix;
    const std::wstring colorPrefix = kColorPrefix;
    if (StartsWith(text, intPrefix)) {
        const std::wstring number = text.substr(intPrefix.size());
        if (IsNumber(number))
            m_edit.nInt = WStringToInt(number, 10);
        else
            readAsDefault();
        m_nType = TypeInt;
    } else if (StartsWith(text, colorPrefix)) {
        const std::wstring rest = text.substr(colorPrefix.size());
        const size_t colon = rest.find(L':');
        // Without a second colon both colours take the same part: "COLOR:7" reads as 7 and 7.
        // "COLOR:255:TR" gives 255 and a transparent 0, while "COLOR:1:2:3" leaves "2:3" as the
        // second part, which is no number, so the default is used.
        const std::wstring first = colon == std::wstring::npos ? rest : rest.substr(0, colon);
        const std::wstring second = colon == std::wstring::npos ? rest : rest.substr(colon + 1);
        auto readable = [](const std::wstring &part) { return part == kTransparent || IsNumber(part); };
        if (readable(first) && readable(second)) {
            ReadColorPart(first, SPrefColor::FirstTransparent, m_edit.nFirst, m_edit.nFlags);
            ReadColorPart(second, SPrefColor::SecondTransparent, m_edit.nSecond, m_edit.nFlags);
        } else {
            readAsDefault();
        }
        m_nType = TypeColor;
    } else if (!text.empty() || m_nType == TypeNone) {
        m_edit.sText = text;
        m_nType = TypeText;
    }

    if (!keepCurrent)
        m_current = m_edit;
}

void CPreferenceVariable::CurrentToDefault()
{
    m_default = m_current;
}

// Only the edit set goes back; the current value stays in force until CommitEdit.
void CPreferenceVariable::DefaultToSaved()
{
    m_edit = m_default;
    sigEditValueChanged(this);
}

void CPreferenceVariable::ResetToDefault()
{
    m_current = m_default;
    m_edit = m_default;
    sigValueChanged(this);
    sigEditValueChanged(this);
}

// Drops an uncommitted edit, without a signal.
void CPreferenceVariable::CurrentToSaved()
{
    if (m_edit != m_current)
        m_edit = m_current;
}

// Compares and copies just the fields of the variable's type and stays silent when they are equal,
// so listeners are called only for a real change. A variable without a type has nothing to commit.
void CPreferenceVariable::CommitEdit()
{
    switch (m_nType) {
    case TypeInt:
        if (m_current.nInt == m_edit.nInt)
            return;
        m_current.nInt = m_edit.nInt;
        break;
    case TypeText:
        if (m_current.sText == m_edit.sText)
            return;
        m_current.sText = m_edit.sText;
        break;
    case TypeColor:
        if (m_current.Color() == m_edit.Color())
            return;
        m_current.SetColor(m_edit.Color());
        break;
    default:
        return;
    }
    sigValueChanged(this);
}

bool CPreferenceVariable::IsModified() const
{
    if (m_nType == TypeText && m_nCaseFlag == 0)
        return !EqualNoCase(m_edit.sText, m_current.sText);
    return m_edit != m_current;
}

void CPreferenceVariable::CheckValueList(const std::vector<std::wstring> &values, int noCheck)
{
    if (m_nType != TypeText || noCheck != 0)
        return;
    const std::wstring &text = m_edit.sText;
    const bool found = std::any_of(values.begin(), values.end(), [&](const std::wstring &value) {
        return m_nCaseFlag ? EqualNoCase(value, text) : value == text;
    });
    if (found)
        return;
    // Both sets fall back without a signal. The default itself is not checked against the list, so
    // it may be a text the list lacks.
    m_edit.sText = m_default.sText;
    m_current.sText = m_default.sText;
}

} // namespace SDK
} // namespace TE
