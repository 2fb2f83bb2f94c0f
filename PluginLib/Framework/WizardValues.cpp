/*
 * Turns the control names and values of a dialog's result into typed fields. The Add methods build
 * a table of rows, SetValue finds a control's row and stores the value by the row's kind in the
 * text, number or list map, and the getters read those maps by field name. Rows have to be added
 * before values arrive, since a value without a row is dropped. ResetValues empties the maps but
 * keeps the table, so one object can take several results in turn.
 */
#include "PluginLib/Framework/WizardValues.h"

#include <QString>

#include <algorithm>

namespace TE {
namespace PluginLib {

const wchar_t CWizardValues::DBHost[] = L"DBHost";
const wchar_t CWizardValues::DBName[] = L"DBName";
const wchar_t CWizardValues::DBPort[] = L"DBPort";
const wchar_t CWizardValues::DBUser[] = L"DBUser";
const wchar_t CWizardValues::DBUserPassword[] = L"DBUserPassword";
const wchar_t CWizardValues::DBAdminUser[] = L"DBAdminUser";
const wchar_t CWizardValues::DBAdminPassword[] = L"DBAdminPassword";
const wchar_t CWizardValues::TablePrefix[] = L"TablePrefix";
const wchar_t CWizardValues::Version[] = L"Version";
const wchar_t CWizardValues::UseDatabase[] = L"UseDatabase";

CWizardValues::~CWizardValues()
{
    // Done here because the maps would otherwise release the secret texts without overwriting
    // them.
    ClearPasswords();
}

void CWizardValues::AddRow(SRow row)
{
    // SetValue stops at the first row of a control, so a second row for it would never be reached;
    // the new row takes the old one's place instead.
    auto same = std::find_if(m_rows.begin(), m_rows.end(),
                             [&row](const SRow &known) { return known.control == row.control; });
    if (same != m_rows.end())
        *same = std::move(row);
    else
        m_rows.push_back(std::move(row));
}

void CWizardValues::AddText(const std::wstring &control, const std::wstring &field, bool secret)
{
    AddRow({control, field, EKind::Text, Converter(), secret});
}

void CWizardValues::AddPort(const std::wstring &control, const std::wstring &field)
{
    AddRow({control, field, EKind::Port, Converter(), false});
}

void CWizardValues::AddPresent(const std::wstring &control, const std::wstring &field)
{
    AddRow({control, field, EKind::Present, Converter(), false});
}

void CWizardValues::AddNonZero(const std::wstring &control, const std::wstring &field)
{
    AddRow({control, field, EKind::NonZero, Converter(), false});
}

void CWizardValues::AddConverted(const std::wstring &control, const std::wstring &field, Converter convert)
{
    AddRow({control, field, EKind::Converted, std::move(convert), false});
}

void CWizardValues::AddList(const std::wstring &control, const std::wstring &field)
{
    AddRow({control, field, EKind::List, Converter(), false});
}

void CWizardValues::AddDatabaseRows()
{
    AddText(L"dbname", DBName);
    AddText(L"dbusname", DBUser);
    AddText(L"dbpass", DBUserPassword, true);
    AddText(L"rootname", DBAdminUser);
    AddText(L"rootpass", DBAdminPassword, true);
    AddText(L"dbhost", DBHost);
    AddPort(L"dbport", DBPort);
}

void CWizardValues::ResetValues()
{
    // Has to come before m_texts is cleared, because ClearPasswords finds the secret texts through
    // that map.
    ClearPasswords();
    m_texts.clear();
    m_numbers.clear();
    m_lists.clear();
}

bool CWizardValues::SetValue(const std::wstring &control, const std::wstring &value)
{
    for (const SRow &row : m_rows) {
        if (row.control != control)
            continue;
        switch (row.kind) {
        case EKind::Text:
            // The old secret is overwritten before the assignment, which may swap its buffer for
            // another. On the first value the lookup creates an empty text, and wiping that does
            // nothing.
            if (row.secret)
                Wipe(m_texts[row.field]);
            m_texts[row.field] = value;
            break;
        case EKind::Port:
            m_texts[row.field] = value;
            // "3306" is kept as text and as the number 3306; "abc" keeps its text and gives 0.
            m_numbers[row.field] = ReadNumber(value);
            break;
        case EKind::Present:
            // The value is not looked at: even "0" or an empty text turns the field on.
            m_numbers[row.field] = 1;
            break;
        case EKind::NonZero:
            // Text that is no number reads as 0 and so means off: "2" gives 1, "yes" gives 0.
            m_numbers[row.field] = ReadNumber(value) != 0 ? 1 : 0;
            break;
        case EKind::Converted:
            // Calling an empty std::function throws, so a row without a converter stores the value
            // unchanged.
            m_texts[row.field] = row.convert ? row.convert(value) : value;
            break;
        case EKind::List:
            // Appends where the other kinds overwrite, so a second result without ResetValues
            // between them adds to the first one's list.
            m_lists[row.field].push_back(value);
            break;
        }
        return true;
    }
    return false;
}

std::wstring CWizardValues::GetValue(const std::wstring &field) const
{
    auto found = m_texts.find(field);
    return found == m_texts.end() ? std::wstring() : found->second;
}

int CWizardValues::GetNumber(const std::wstring &field) const
{
    auto found = m_numbers.find(field);
    return found == m_numbers.end() ? 0 : found->second;
}

std::vector<std::wstring> CWizardValues::GetList(const std::wstring &field) const
{
    auto found = m_lists.find(field);
    return found == m_lists.end() ? std::vector<std::wstring>() : found->second;
}

bool CWizardValues::IsOn(const std::wstring &field) const
{
    return GetNumber(field) != 0;
}

void CWizardValues::ClearPasswords()
{
    // The secret mark is on the row, not on the stored text, so the walk starts from the table. A
    // wiped field keeps its map entry with an empty text.
    for (const SRow &row : m_rows) {
        if (!row.secret)
            continue;
        auto found = m_texts.find(row.field);
        if (found != m_texts.end())
            Wipe(found->second);
    }
}

bool CWizardValues::HasField(const std::wstring &field) const
{
    return std::any_of(m_rows.begin(), m_rows.end(), [&field](const SRow &row) { return row.field == field; });
}

int CWizardValues::ReadNumber(const std::wstring &text)
{
    bool ok = false;
    // toInt reports failure for an overflow as well, so "99999999999" gives 0, and callers cannot
    // tell that from a typed "0".
    const int number = QString::fromStdWString(text).trimmed().toInt(&ok, 10);
    return ok ? number : 0;
}

void CWizardValues::Wipe(std::wstring &text)
{
    // clear() alone may only set the length to 0 and leave the characters in the buffer.
    std::fill(text.begin(), text.end(), L'\0');
    text.clear();
}

} // namespace PluginLib
} // namespace TE
