#pragma once
// The values a project wizard collects from its dialog's result: a table from control
// names (compared exactly) to fields, each with its conversion, and the getters every
// framework creator shares. Fields marked secret are wiped by ClearPasswords.

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace TE {
namespace PluginLib {

class CWizardValues
{
public:
    // Turns a control's value into the field's text ("CMS 3.9" -> "3.x").
    using Converter = std::function<std::wstring(const std::wstring &)>;

    // The fields the shared getters read.
    static const wchar_t DBHost[];
    static const wchar_t DBName[];
    static const wchar_t DBPort[];
    static const wchar_t DBUser[];
    static const wchar_t DBUserPassword[];
    static const wchar_t DBAdminUser[];
    static const wchar_t DBAdminPassword[];
    static const wchar_t TablePrefix[];
    static const wchar_t Version[];
    static const wchar_t UseDatabase[];

    CWizardValues() = default;
    virtual ~CWizardValues();

    // The value table. A control may feed one field only; a later row for the same
    // control replaces the earlier.
    void AddText(const std::wstring &control, const std::wstring &field, bool secret = false);
    // The text as typed, and its number (ReadNumber) under the same field.
    void AddPort(const std::wstring &control, const std::wstring &field);
    // On when the control came in the result at all (a ticked check box).
    void AddPresent(const std::wstring &control, const std::wstring &field);
    // On when the value read as a decimal integer is not 0.
    void AddNonZero(const std::wstring &control, const std::wstring &field);
    void AddConverted(const std::wstring &control, const std::wstring &field, Converter convert);
    // Every value of the control, in the result's order (the ticked boxes of one name).
    void AddList(const std::wstring &control, const std::wstring &field);
    // The database controls of every framework wizard: dbname, dbusname, dbpass (secret),
    // rootname, rootpass (secret), dbhost and dbport (a port) to the shared fields.
    void AddDatabaseRows();

    // Every field empty, numbers 0, flags off; secrets wiped first.
    virtual void ResetValues();
    // Stores a control's value through its row; false when no row has that name.
    bool SetValue(const std::wstring &control, const std::wstring &value);

    std::wstring GetValue(const std::wstring &field) const;
    int GetNumber(const std::wstring &field) const;
    bool IsOn(const std::wstring &field) const;
    // The values a list row collected; empty when none came.
    std::vector<std::wstring> GetList(const std::wstring &field) const;
    // Overwrites and empties the secret fields.
    void ClearPasswords();
    // True when a field of that name is in the table.
    bool HasField(const std::wstring &field) const;

    std::wstring GetDBHost() const { return GetValue(DBHost); }
    std::wstring GetDBName() const { return GetValue(DBName); }
    std::wstring GetDBPort() const { return GetValue(DBPort); }
    int GetDBPortNumber() const { return GetNumber(DBPort); }
    std::wstring GetDBUser() const { return GetValue(DBUser); }
    std::wstring GetDBUserPassword() const { return GetValue(DBUserPassword); }
    std::wstring GetDBAdminUser() const { return GetValue(DBAdminUser); }
    std::wstring GetDBAdminPassword() const { return GetValue(DBAdminPassword); }
    std::wstring GetTablePrefix() const { return GetValue(TablePrefix); }
    std::wstring GetVersion() const { return GetValue(Version); }
    bool GetUseDatabase() const { return IsOn(UseDatabase); }

    // A decimal integer, blanks around allowed; 0 when empty, not a number or too big.
    static int ReadNumber(const std::wstring &text);
    // Overwrites the characters, then empties the text.
    static void Wipe(std::wstring &text);

private:
    enum class EKind
    {
        Text,
        Port,
        Present,
        NonZero,
        Converted,
        List
    };
    struct SRow
    {
        std::wstring control;
        std::wstring field;
        EKind kind;
        Converter convert;
        bool secret;
    };
    void AddRow(SRow row);

    std::vector<SRow> m_rows;
    std::map<std::wstring, std::wstring> m_texts;
    std::map<std::wstring, int> m_numbers;
    std::map<std::wstring, std::vector<std::wstring>> m_lists;
};

} // namespace PluginLib
} // namespace TE
