/*
 * Keeps the snippet list in memory and moves it between XML files and the rest of the component.
 * Load comes first: it sets the application that the paths depend on, reads the user's snippets
 * and adds the shipped ones that these don't replace. Changes arrive through SetSnippets, which
 * saves at once, and only snippets not marked as default are written. A user file that can't be
 * read is remembered from Load to Save, so that its content isn't overwritten before a copy is
 * kept.
 */
#include "Clipvault/SMTemplatesKeeper.h"

#include "Interface/IApplication.h"
#include "Interface/IMainFrame.h"
#include "Interface/ITERegistryManager.h"
#include "Lib/BrokenFile.h"
#include "Lib/MessageBox.h"
#include "Lib/XML/XmlText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMainWindow>
#include <QMessageBox>
#include <QSaveFile>
#include <QXmlStreamReader>

namespace TE {
namespace Clipvault {

namespace {

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// The five entities, decoded in one pass from the left: "&amp;lt;" gives "&lt;".
QString DecodeEntities(const QString &text)
{
    static const std::pair<QLatin1String, QChar> kEntities[] = {
        {QLatin1String("&amp;"), QLatin1Char('&')},  {QLatin1String("&lt;"), QLatin1Char('<')},
        {QLatin1String("&gt;"), QLatin1Char('>')},   {QLatin1String("&apos;"), QLatin1Char('\'')},
        {QLatin1String("&quot;"), QLatin1Char('"')},
    };
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size();) {
        bool replaced = false;
        if (text.at(i) == QLatin1Char('&')) {
            for (const auto &entity : kEntities) {
                if (text.midRef(i, entity.first.size()) == entity.first) {
                    out += entity.second;
                    i += entity.first.size();
                    replaced = true;
                    break;
                }
            }
        }
        // An "&" that begins none of the five entities is kept as it is.
        if (!replaced)
            out += text.at(i++);
    }
    return out;
}

// The CDATA content: "&" as "&amp;" (the reader decodes it), "]]>" split over two
// sections.
QString CDataText(const QString &text)
{
    QString out = text;
    // The XML reader leaves entities in CDATA alone, and ReadEntries decodes them itself
    // afterwards. Without this step a snippet holding the literal text "&lt;" would come back as
    // "<".
    out.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    out.replace(QLatin1String("]]>"), QLatin1String("]]]]><![CDATA[>"));
    return out;
}

} // namespace

// The storage mode connection isn't copied, because its handler calls the object that made it. A
// copy doesn't save on a mode change until its own Load.
CSMTemplatesKeeper::CSMTemplatesKeeper(const CSMTemplatesKeeper &other)
    : m_pApp(other.m_pApp)
    , m_snippets(other.m_snippets)
    , m_sBrokenFile(other.m_sBrokenFile)
    , m_bBrokenKept(other.m_bBrokenKept)
    , m_sLoadProblem(other.m_sLoadProblem)
{}

CSMTemplatesKeeper &CSMTemplatesKeeper::operator=(const CSMTemplatesKeeper &other)
{
    m_pApp = other.m_pApp;
    m_snippets = other.m_snippets;
    m_sBrokenFile = other.m_sBrokenFile;
    m_bBrokenKept = other.m_bBrokenKept;
    m_sLoadProblem = other.m_sLoadProblem;
    return *this;
}

std::wstring CSMTemplatesKeeper::UserFile() const
{
    // Asks the application on each call, since the data path can change. Without an application
    // the path is empty, which ReadFile treats as a file that can't be opened.
    return m_pApp ? m_pApp->GetUserDataPath() + L"Snippets/usersnippets.xml" : std::wstring();
}

std::wstring CSMTemplatesKeeper::InitialUserFile() const
{
    return m_pApp ? m_pApp->GetAppPath() + L"Data/Snippets/usersnippets.xml" : std::wstring();
}

std::wstring CSMTemplatesKeeper::DefaultFile() const
{
    return m_pApp ? m_pApp->GetAppPath() + L"Data/Snippets/defsnippets.xml" : std::wstring();
}

std::vector<CSMTemplatesKeeper::SEntry> CSMTemplatesKeeper::ReadFile(const std::wstring &path, bool trim, bool *ok,
                                                                     QString *error)
{
    if (ok)
        *ok = false;
    QFile file(Q(path));
    if (path.empty() || !file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return {};
    }
    return ReadEntries(file, trim, ok, error);
}

// Gives either all complete entries of the file or none. The result flag is false until the
// document has been read to its end without a fault, which lets Load tell an unreadable file from
// one with no snippets.
std::vector<CSMTemplatesKeeper::SEntry> CSMTemplatesKeeper::ReadEntries(QIODevice &device, bool trim, bool *ok,
                                                                        QString *error)
{
    if (ok)
        *ok = false;
    std::vector<SEntry> entries;
    QXmlStreamReader xml(&device);
    const auto fail = [&xml, error](const QString &reason) {
        if (error)
            *error = XML::ReadErrorText(xml, reason);
        return std::vector<SEntry>();
    };
    if (!xml.readNextStartElement())
        return fail(xml.hasError() ? QString() : QStringLiteral("no element"));
    if (xml.name() != QLatin1String("root"))
        return fail(QStringLiteral("the root element is <%1>, not <root>").arg(xml.name().toString()));
    while (xml.readNextStartElement()) {
        if (xml.name() != QLatin1String("snippet")) {
            xml.skipCurrentElement();
            continue;
        }
        // The attributes are fetched before the text, because reading the text moves the reader on
        // to the end of the element.
        const QXmlStreamAttributes attributes = xml.attributes();
        const bool complete = attributes.hasAttribute(QLatin1String("name")) && attributes.hasAttribute(QLatin1String("type"));
        SEntry entry;
        entry.sName = XML::UnescapeXmlText(attributes.value(QLatin1String("name")).toString()).toStdWString();
        entry.sType = XML::UnescapeXmlText(attributes.value(QLatin1String("type")).toString()).toStdWString();
        // The element's string value: its character data and that of any children.
        QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        if (xml.hasError())
            break;
        // Skipped only after the text was read, so the reader already stands at the end of this
        // element and the loop can go on to the next.
        if (!complete)
            continue;
        // Takes off the one line break that WriteText puts on each side of the CDATA section, so
        // "\nabc\n" gives "abc" and further blank lines remain. The length test keeps a lone "\n"
        // from being counted as both.
        if (trim && text.size() > 1 && text.startsWith(QLatin1Char('\n')) && text.endsWith(QLatin1Char('\n')))
            text = text.mid(1, text.size() - 2);
        // Undoes the steps of WriteText in reverse order: there the characters are escaped first
        // and "&" is encoded last.
        entry.sText = XML::UnescapeXmlText(DecodeEntities(text)).toStdWString();
        entries.push_back(std::move(entry));
    }
    // Read to the end: a fault anywhere makes the whole file unusable.
    while (!xml.atEnd())
        xml.readNext();
    if (xml.hasError())
        return fail(QString());
    if (ok)
        *ok = true;
    return entries;
}

// Leaves out default snippets and those without a name. An empty list still gives a root element,
// and Save compares against that text to see whether there is anything of the user's to write.
std::string CSMTemplatesKeeper::WriteText(const SnippetList &snippets)
{
    QString text = QStringLiteral("<root>\n");
    for (const SSnippet &snippet : snippets) {
        if (snippet.bDefault || snippet.sName.empty())
            continue;
        text += QStringLiteral("<snippet name=\"") + XML::XmlAttributeValue(Q(snippet.sName))
            + QStringLiteral("\" type=\"") + XML::XmlAttributeValue(Q(snippet.sType))
            + QStringLiteral("\">\n") + QStringLiteral("<![CDATA[")
            + CDataText(XML::EscapeXmlText(Q(snippet.sText), XML::EXmlPlace::CData)) + QStringLiteral("]]>\n")
            + QStringLiteral("</snippet>\n");
    }
    text += QStringLiteral("</root>");
    return text.toUtf8().toStdString();
}

void CSMTemplatesKeeper::Load(SDK::IApplication *app)
{
    m_pApp = app;
    m_snippets.clear();
    m_sBrokenFile.clear();
    m_bBrokenKept = false;
    m_sLoadProblem.clear();
    if (app && app->GetRegistryManager())
        m_modeConnection = app->GetRegistryManager()->sigStorageModeChanged.connect(
            [this](int mode) { OnStorageModeChanged(mode); });

    std::wstring user = UserFile();
    const bool userExists = !user.empty() && QFileInfo::exists(Q(user));
    // Without a user file the shipped starting set is read instead. Its entries count as the
    // user's own, so the next Save writes them to the user's file.
    if (!userExists)
        user = InitialUserFile();
    bool ok = false;
    QString error;
    std::vector<std::pair<std::wstring, std::wstring>> userPairs;
    for (SEntry &entry : ReadFile(user, true, &ok, &error)) {
        userPairs.emplace_back(entry.sName, entry.sType);
        m_snippets.push_back(SSnippet{entry.sName, entry.sText, entry.sType, 0});
    }
    // Only the user's own file is kept aside. Its snippets are missing from the list then, and
    // just the default ones are loaded below.
    if (userExists && !ok)
        KeepBrokenFile(Q(user), error);

    for (SEntry &entry : ReadFile(DefaultFile(), true)) {
        // A default snippet gives way only when both name and type match. A user's "for" of type
        // "PHP" hides the default "for" of type "PHP", but not one of type "All".
        const bool hidden = std::find(userPairs.begin(), userPairs.end(), std::make_pair(entry.sName, entry.sType))
            != userPairs.end();
        if (!hidden)
            m_snippets.push_back(SSnippet{entry.sName, entry.sText, entry.sType, 1});
    }
}

// Only prepares the message. Nothing is shown until ReportLoadProblem is called.
void CSMTemplatesKeeper::KeepBrokenFile(const QString &path, const QString &error)
{
    m_sBrokenFile = path;
    m_bBrokenKept = Base::KeepBrokenFile(path);
    m_sLoadProblem = Base::BrokenFileMessage(path, error, m_bBrokenKept);
}

void CSMTemplatesKeeper::ReportLoadProblem()
{
    if (m_sLoadProblem.isEmpty())
        return;
    const QString text = m_sLoadProblem;
    // Cleared before the message is shown, so that each problem is reported once even if this is
    // called again meanwhile.
    m_sLoadProblem.clear();
    QWidget *parent = m_pApp && m_pApp->GetMainFrame() ? m_pApp->GetMainFrame()->GetMainWindow() : nullptr;
    Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, QMessageBox::Ok);
}

void CSMTemplatesKeeper::Save()
{
    if (!m_pApp)
        return;
    const QString folder = Q(m_pApp->GetUserDataPath()) + QStringLiteral("Snippets");
    const QString path = folder + QStringLiteral("/usersnippets.xml");
    const std::string bytes = WriteText(m_snippets);
    QWidget *parent = m_pApp->GetMainFrame() ? m_pApp->GetMainFrame()->GetMainWindow() : nullptr;
    const auto warn = [parent, &path] {
        Base::ShowMessage(parent, QMessageBox::Warning, QStringLiteral("Warning"),
                          QStringLiteral("Cannot save snippets!!!\nCannot open file ") + path, QMessageBox::Ok,
                          QMessageBox::Ok);
    };
    // A user file that did not read is replaced only by snippets of the user's, and only
    // once its bytes are kept beside it.
    if (!m_sBrokenFile.isEmpty() && path == m_sBrokenFile && QFileInfo::exists(path)) {
        // There are no user snippets to store, so the unreadable file is left in place.
        if (bytes == WriteText({}))
            return;
        // Tries again if the copy failed during Load. If it fails once more, the user is warned
        // and the file stays untouched.
        if (!m_bBrokenKept)
            m_bBrokenKept = Base::KeepBrokenFile(path);
        if (!m_bBrokenKept) {
            warn();
            return;
        }
    }
    QDir().mkpath(folder);
    // QSaveFile writes to a temporary file and replaces the old one only on commit, which is
    // reached only when every byte was written. A failed save leaves the previous file whole.
    QSaveFile file(path);
    bool saved = file.open(QIODevice::WriteOnly);
    if (saved)
        saved = file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size()) && file.commit();
    else
        file.cancelWriting();
    if (saved) {
        // The file is readable again, so later saves no longer need the check above.
        if (path == m_sBrokenFile)
            m_sBrokenFile.clear();
        return;
    }
    warn();
}

void CSMTemplatesKeeper::OnStorageModeChanged(int)
{
    // Writes the list held in memory to whatever data path the application gives now. Nothing is
    // read back from there.
    Save();
}

// Takes the whole list, defaults included. An entry reaches the user's file only if its default
// mark is off, so a changed default must be passed with the mark cleared to last beyond this
// session.
void CSMTemplatesKeeper::SetSnippets(const SnippetList &snippets)
{
    if (&snippets != &m_snippets)
        m_snippets = snippets;
    Save();
}

SnippetList CSMTemplatesKeeper::LoadDefaults() const
{
    // Reads the shipped file afresh, so defaults hidden by the user's snippets are included. The
    // text is not trimmed here, unlike in Load, and keeps the line breaks around it.
    SnippetList defaults;
    for (SEntry &entry : ReadFile(DefaultFile(), false))
        defaults.push_back(SSnippet{entry.sName, entry.sText, entry.sType, 1});
    return defaults;
}

// Maps a parser's language name to snippet types. PHP also offers the SQL ones, and an unknown or
// empty name leaves just the general type. The order decides how GetSnippetsOfTypes groups its
// result.
std::vector<std::wstring> CSMTemplatesKeeper::GetTypesForLanguage(const std::wstring &language)
{
    if (language == L"PHP")
        return {L"PHP", L"SQL", L"All"};
    if (language == L"JS")
        return {L"Javascript", L"All"};
    if (language == L"CSS")
        return {L"CSS", L"All"};
    if (language == L"XML" || language == L"HTML")
        return {L"XML/HTML", L"All"};
    if (language == L"SQL")
        return {L"SQL", L"All"};
    return {L"All"};
}

SnippetList CSMTemplatesKeeper::GetSnippetsOfTypes(const std::vector<std::wstring> &types) const
{
    SnippetList found;
    // Goes type by type, so the result follows the order of the types first and that of the list
    // second. A type given twice would list its snippets twice.
    for (const std::wstring &type : types) {
        for (const SSnippet &snippet : m_snippets) {
            if (snippet.sType == type)
                found.push_back(snippet);
        }
    }
    return found;
}

// The first match in list order wins, whatever the order of the types. After Load the user's
// snippets come first, so a user's "for" of type "All" is found before a default "for" of type
// "PHP". With no match the result has an empty text, which ExpandAtCaret tests for.
SSnippet CSMTemplatesKeeper::FindSnippet(const std::wstring &name, const std::vector<std::wstring> &types) const
{
    for (const SSnippet &snippet : m_snippets) {
        if (snippet.sName == name && std::find(types.begin(), types.end(), snippet.sType) != types.end())
            return snippet;
    }
    return SSnippet();
}

} // namespace Clipvault
} // namespace TE
