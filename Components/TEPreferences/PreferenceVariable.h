/*
 * Keeps the value and the descriptions of one preference in a single object. The variable embeds
 * its two info objects and each points back to it: the page side checks a new value list against
 * the variable through that pointer, the grid side only hands the pointer out. Declaring code
 * fills the infos through their interfaces, and the builders read them with the plain getters. A
 * password mark in the grid info also affects storing, since ToRegString asks for it.
 */
#pragma once
// A preference variable: a named text, integer or colour pair with three value sets
// (current, default, edit), a stored text form, and its page and grid descriptions.

#include "Interface/IPreferences.h"

#include <QRect>

#include <string>
#include <vector>

namespace TE {
namespace SDK {

class CPreferenceVariable;

class CPrefViewInfo final : public IVarViewInfo
{
public:
    explicit CPrefViewInfo(CPreferenceVariable *variable)
        : m_pVariable(variable)
    {}

    std::wstring GetCaption() override { return m_sCaption; }
    void SetCaption(const std::wstring &text, int captionAbove) override;
    void SetControlKind(int kind) override;
    void SetRect(const QRect &rect) override { m_rect = rect; }
    void SetAttribute(int attribute) override { m_nAttribute = attribute; }
    void SetFlag() override { m_bFolderBrowse = true; }
    void SetBrowseInfo(const std::wstring &extension, const std::wstring &filter) override;
    std::wstring GetBrowseText1() override { return m_sExtension; }
    std::wstring GetBrowseText2() override { return m_sFilter; }
    void SetValueList(const std::vector<std::wstring> &values, int noCheck) override;

    // For the page builder.
    int GetControlKind() const { return m_nControlKind; }
    bool IsCaptionAbove() const { return m_nCaptionAbove != 0; }
    const QRect &GetRect() const { return m_rect; }
    int GetAttribute() const { return m_nAttribute; }
    bool IsFolderBrowse() const { return m_bFolderBrowse; }
    bool IsFileBrowse() const { return m_bFileBrowse; }
    const std::vector<std::wstring> &GetValueList() const { return m_aValues; }
    int GetNoCheck() const { return m_nNoCheck; }

private:
    // The variable passes its own address here, so SetValueList calls through it without a null
    // test.
    CPreferenceVariable *m_pVariable;
    std::wstring m_sCaption;
    QRect m_rect;
    int m_nAttribute = 0;
    bool m_bFolderBrowse = false;
    bool m_bFileBrowse = false;
    std::wstring m_sExtension;
    std::wstring m_sFilter;
    std::vector<std::wstring> m_aValues;
    int m_nNoCheck = 0;
    // No control until a declaration names one.
    int m_nControlKind = -1;
    int m_nCaptionAbove = 0;
};

class CPrefPropInfo final : public IPropInfo
{
public:
    explicit CPrefPropInfo(CPreferenceVariable *variable)
        : m_pVariable(variable)
    {}

    std::wstring GetDescription() override { return m_sDescription; }
    void SetDescription(const std::wstring &text) override;
    void SetFolderBrowse(int multiple) override;
    // Stores the list and the number as given; unlike the page's list, it does not check the
    // variable's text.
    void SetValueList(const std::vector<std::wstring> &values, int value) override;
    void SetText(const std::wstring &text) override;
    void SetReadOnly() override { m_bReadOnly = true; }
    // A value other than 0 makes this a password row, and ToRegString then writes the runtime form
    // in place of the text.
    void SetIntAttribute(short value) override { m_nPassword = value; }
    void SetCheckBox() override { m_bCheckBox = true; }
    void SetDigitsOnly() override { m_bDigitsOnly = true; }

    // For the property grid.
    CPreferenceVariable *GetVariable() const { return m_pVariable; }
    std::wstring GetText() const { return m_sText; }
    bool IsFolderBrowse() const { return m_bFolderBrowse; }
    bool IsMultipleFolders() const { return m_bMultipleFolders; }
    const std::vector<std::wstring> &GetValueList() const { return m_aValues; }
    int GetListValue() const { return m_nListValue; }
    bool IsReadOnly() const { return m_bReadOnly; }
    bool IsCheckBox() const { return m_bCheckBox; }
    bool IsDigitsOnly() const { return m_bDigitsOnly; }
    bool IsPassword() const { return m_nPassword != 0; }

private:
    CPreferenceVariable *m_pVariable;
    std::wstring m_sDescription;
    std::wstring m_sText;
    bool m_bFolderBrowse = false;
    bool m_bMultipleFolders = false;
    std::vector<std::wstring> m_aValues;
    int m_nListValue = 0;
    bool m_bReadOnly = false;
    bool m_bCheckBox = false;
    bool m_bDigitsOnly = false;
    short m_nPassword = 0;
};

class CPreferenceVariable final : public IPreferenceVariable
{
public:
    explicit CPreferenceVariable(const std::wstring &name);
    // A copy's infos would still point back to the first variable, so copying is off.
    CPreferenceVariable(const CPreferenceVariable &) = delete;
    CPreferenceVariable &operator=(const CPreferenceVariable &) = delete;

    void SetColor(const SPrefColor &colors, int isDefault = 0, int editOnly = 0) override;
    void SetInt(int value, int isDefault = 0, int editOnly = 0) override;
    void SetString(const std::wstring &text, int isDefault = 0, int editOnly = 0) override;
    void SetUserData(int data) override { m_nUserData = data; }
    int GetUserData() override { return m_nUserData; }
    // With neither flag the getters read the current value, and fromEdit outranks fromDefault. The
    // type is not checked: GetString on an integer variable returns that set's text, which is
    // empty unless something set it.
    std::wstring GetString(int fromEdit = 0, int fromDefault = 0) override;
    int GetInt(int fromEdit = 0, int fromDefault = 0) override;
    SPrefColor GetColor(int fromEdit = 0, int fromDefault = 0) override;
    int GetType() override { return m_nType; }
    // Points into the variable itself: the caller must not delete it, and it dies with the
    // variable.
    IVarViewInfo *GetViewInfo() override { return &m_viewInfo; }
    IPropInfo *GetPropInfo() override { return &m_propInfo; }
    std::wstring GetName() override { return m_sName; }
    std::wstring ToRegString() override;
    void FromRegString(const std::wstring &text, int keepCurrent) override;
    void CurrentToDefault() override;
    void DefaultToSaved() override;
    void ResetToDefault() override;
    void CurrentToSaved() override;
    void SetRuntime(int runtime) override { m_nRuntime = runtime; }
    void SetCaseSensitive(int caseFlag) override { m_nCaseFlag = caseFlag; }
    void Release() override;

    // Brings the edit value into the current value; raises sigValueChanged when it differs.
    void CommitEdit();
    // Whether the edit value differs from the current value.
    bool IsModified() const;
    // After a value list was set: a text not in the list falls back to the default text.
    void CheckValueList(const std::vector<std::wstring> &values, int noCheck);

    bool IsLoaded() const { return m_bLoaded; }
    bool IsRuntime() const { return m_nRuntime != 0; }
    CPrefViewInfo &ViewInfo() { return m_viewInfo; }
    CPrefPropInfo &PropInfo() { return m_propInfo; }

private:
    // One set keeps the fields of all three kinds side by side. Setting one kind leaves the others
    // alone, and comparing two sets looks at every field, not just those of the variable's type.
    struct SValue
    {
        std::wstring sText;
        int nInt = 0;
        // A fresh pair has the number -1 twice and a transparent second colour. If a damaged
        // colour text is loaded with no default declared, it is stored again as "COLOR:-1:TR".
        int nFirst = -1;
        int nSecond = -1;
        int nFlags = SPrefColor::SecondTransparent;

        SPrefColor Color() const;
        void SetColor(const SPrefColor &colors);
        bool operator==(const SValue &o) const;
        bool operator!=(const SValue &o) const { return !(*this == o); }
    };

    const SValue &Pick(int fromEdit, int fromDefault) const;
    // The common path of the three setters once the type is settled.
    template<typename Assign>
    void Set(int isDefault, int editOnly, Assign assign);

    // ToRegString and CommitEdit branch on this. FromRegString may overwrite it, so a stored text
    // of another kind changes the type of the variable.
    int m_nType = TypeNone;
    const std::wstring m_sName;
    CPrefViewInfo m_viewInfo;
    CPrefPropInfo m_propInfo;
    int m_nUserData = 3;
    SValue m_current;
    // The declared value, which takes over when the stored text is empty or damaged or a text is
    // missing from the value list.
    SValue m_default;
    // The value being worked on, and also the one that gets stored, so dropping an edit means
    // copying the current set over it.
    SValue m_edit;
    // Nonzero keeps the value out of storage: ToRegString writes just a marker, and FromRegString
    // ignores that marker.
    int m_nRuntime = 0;
    bool m_bLoaded = false;
    int m_nCaseFlag = 1;
};

} // namespace SDK
} // namespace TE
