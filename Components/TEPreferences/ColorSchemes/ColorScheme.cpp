/*
 * Reads, writes and applies colour schemes as text lines of the form "group:item:value". Save
 * builds the lines from the variables, replaces the file and calls Load, which parses it back
 * through ParseSchemeFile, AddSchemeLine and ParseSchemeLine into m_mapValues. Apply then hands
 * the stored strings back to the variables, so Load or SetValues has to fill the map first.
 * Factory text goes through the same line parser but is split by its own rules.
 */
#include "Components/TEPreferences/ColorSchemes/ColorScheme.h"

#include "Interface/IPreferences.h"
#include "Lib/MessageBox.h"
#include "Polyglot/Polyglot.h"

#include <QFile>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace TE {
namespace SDK {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

void ShowSaveWarning(QWidget *parent)
{
    TE::Base::ShowMessage(parent,
                          QMessageBox::Warning,
                          QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(L"Warning")),
                          QString::fromStdWString(TE::Polyglot::CPolyglot::LoadStr(L"Cannot save color scheme!!!")),
                          QMessageBox::Ok,
                          QMessageBox::Ok);
}

} // namespace

CColorScheme::CColorScheme(const std::wstring &name, const std::wstring &path)
    : m_sName(Q(name).replace(QLatin1Char('_'), QLatin1Char(' ')).toStdWString())
    , m_sPath(path)
{}

CColorScheme::~CColorScheme()
{
    m_nValid = TE::Base::IBase::Dead;
}

bool CColorScheme::Load()
{
    m_mapValues.clear();
    QFile file(Q(m_sPath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Parsing goes into a local map because a malformed line can leave it half filled. m_mapValues
    // gets the whole file or stays empty.
    SchemeValueMap values;
    if (!ParseSchemeFile(file.readAll(), values))
        return false;
    m_mapValues = std::move(values);
    return true;
}

bool CColorScheme::Save(IASManager *manager,
                        const std::vector<IPreferenceVariable *> &variables,
                        QWidget *parent)
{
    QString text;
    auto addLine = [&text](const std::wstring &key, IPreferenceVariable *variable) {
        // The parser cuts at the second colon, so a key must hold exactly one, as in
        // "Editor:Background". The value may contain colons but no line feed.
        text += Q(key) + QLatin1Char(':') + Q(variable->ToRegString()) + QStringLiteral("\r\n");
    };
    for (IPreferenceVariable *variable : variables) {
        const std::wstring name = variable->GetName();
        addLine(name, variable);
        if (IPreferenceVariable *font = manager ? manager->FindVariable(name + L"_fnt") : nullptr)
            addLine(name + L"_fnt", font);
    }
    for (const std::wstring &flag : SchemeFontFlagNames()) {
        // The flag names have no colon of their own. The "font:" prefix supplies it, so that
        // "font:editor_fontbold:1" reads back as key "font:editor_fontbold" and value "1".
        if (IPreferenceVariable *variable = manager ? manager->FindVariable(flag) : nullptr)
            addLine(L"font:" + flag, variable);
    }

    // QSaveFile writes to a temporary file and replaces the target on commit, so a failed save
    // leaves the previous scheme file intact.
    QSaveFile file(Q(m_sPath));
    // The size check below compares bytes, not characters, so the text is encoded once and that
    // buffer's size is used.
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        ShowSaveWarning(parent);
        return false;
    }
    Load();
    return true;
}

void CColorScheme::Apply(IASManager *manager, const std::vector<IPreferenceVariable *> &variables)
{
    for (IPreferenceVariable *variable : variables) {
        const std::wstring name = variable->GetName();
        auto found = m_mapValues.find(name);
        // A variable the scheme has no line for keeps its present value, so applying an incomplete
        // scheme mixes it with the one before.
        if (found != m_mapValues.end())
            variable->FromRegString(found->second, 0);
        // The font companion is looked up on its own, so it can be set even when the scheme lacks
        // the colour itself.
        IPreferenceVariable *font = manager ? manager->FindVariable(name + L"_fnt") : nullptr;
        auto fontValue = m_mapValues.find(name + L"_fnt");
        if (font && fontValue != m_mapValues.end())
            font->FromRegString(fontValue->second, 0);
    }
    ApplyFontFlags(manager);
}

void CColorScheme::ApplyFontFlags(IASManager *manager)
{
    if (!manager)
        return;
    for (const std::wstring &flag : SchemeFontFlagNames()) {
        IPreferenceVariable *variable = manager->FindVariable(flag);
        auto found = m_mapValues.find(L"font:" + flag);
        if (variable && found != m_mapValues.end())
            variable->FromRegString(found->second, 0);
    }
}

const std::vector<std::wstring> &SchemeFontFlagNames()
{
    static const std::vector<std::wstring> names{L"editor_fontbold",
                                                 L"editor_fontitalic",
                                                 L"editor_fontunderline",
                                                 L"editor_fontstriked"};
    return names;
}

bool ParseSchemeLine(const std::wstring &line, std::wstring &key, std::wstring &value)
{
    const size_t first = line.find(L':');
    if (first == std::wstring::npos)
        return false;
    const size_t second = line.find(L':', first + 1);
    if (second == std::wstring::npos)
        return false;
    // For "Editor:Background:1:2" the colons found are at 6 and 17, giving key "Editor:Background"
    // and value "1:2". Both outputs are left untouched when the line is rejected.
    key = line.substr(0, second);
    value = line.substr(second + 1);
    return true;
}

bool AddSchemeLine(SchemeValueMap &values, const std::wstring &line)
{
    std::wstring key;
    std::wstring value;
    if (!ParseSchemeLine(line, key, value))
        return false;
    // emplace does not overwrite an existing key, and a repeated key still counts as a good line.
    values.emplace(std::move(key), std::move(value));
    return true;
}

bool ParseSchemeFile(const QByteArray &bytes, SchemeValueMap &values)
{
    // "a:b:1\r\n" splits into "a:b:1\r" and an empty piece, which is dropped below. An empty file
    // therefore yields no lines and succeeds, while a blank line in the middle makes the whole
    // parse fail.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // The piece after the last line end is a line only when it holds something.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QString line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (!AddSchemeLine(values, line.toStdWString()))
            return false;
    }
    return true;
}

bool ParseFactoryText(const std::wstring &text, SchemeValueMap &values)
{
    QStringList pieces = Q(text).split(QLatin1Char('\n'));
    // split returns at least one piece even for empty text, so there is one to remove.
    pieces.removeLast();
    for (const QString &line : pieces) {
        if (line.isEmpty())
            continue;
        if (!AddSchemeLine(values, line.toStdWString()))
            return false;
    }
    return true;
}

bool IsLegalSchemeName(const std::wstring &name)
{
    return !name.empty() && name[0] != L'.' && name.find_first_of(L"<\"\\/:*?>|") == std::wstring::npos;
}

// The whole name before the extension: "v1.2.tecs" is the scheme "v1.2".
std::wstring SchemeNameFromFileName(const std::wstring &fileName)
{
    // Without a dot rfind gives npos, and substr then returns the whole name.
    return fileName.substr(0, fileName.rfind(L'.'));
}

bool CompareSchemeNames(CColorSchemeInfo *a, CColorSchemeInfo *b)
{
    // Names that differ only in case compare as equal, so a sort leaves their relative order open
    // unless it is a stable one.
    return QString::compare(Q(a->GetName()), Q(b->GetName()), Qt::CaseInsensitive) < 0;
}

std::wstring GetAppDataPath()
{
    // Qt puts the writable per-user folder first in this list; later entries can be shared system
    // folders.
    const QStringList locations = QStandardPaths::standardLocations(QStandardPaths::AppDataLocation);
    return ((locations.isEmpty() ? QString() : locations.first()) + QLatin1Char('/')).toStdWString();
}

} // namespace SDK
} // namespace TE
