/*
 * Builds a Ubo application in a project folder from the values the wizard collected. Create drives
 * the work: it stores the folder, which the later steps read from m_sFolder, then takes the steps
 * the edition needs. They depend on that order, since a configuration file that is not in place
 * yet is skipped without an error. A step that fails throws and ends the sequence.
 */
#include "UboProjectCreator.h"

#include "UboProjectExeption.h"
#include "UboProjectWizard.h"

#include "CreatorServices.h"
#include "Framework/Creator/ConfigRewriter.h"
#include "Framework/Creator/MySqlSetup.h"
#include "Framework/Creator/ReleaseSource.h"
#include "Interface/IApplication.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace TE {
namespace Ubo {

namespace {

const char kSettingsError[] = "Cannot correct Ubo settings file";

QString Q(const std::wstring &text)
{
    return QString::fromStdWString(text);
}

// A value inside a single-quoted PHP literal.
QString Literal(const std::wstring &value)
{
    // The callers write the surrounding quotes themselves; this only keeps a quote in a value,
    // such as a password, from ending the literal.
    return PluginLib::PhpSingleQuoted(Q(value));
}

// Rewrites a configuration file through the rules: a missing file is skipped, one that
// cannot be read or written back fails.
void RewriteIfPresent(const QString &path, const PluginLib::CConfigRewriter &rewriter)
{
    if (!QFileInfo::exists(path))
        return;
    if (!rewriter.Rewrite(path))
        throw TE_UBO_ERROR(kSettingsError);
}

// A rule that replaces the whole line holding marker.
void AddLineRule(PluginLib::CConfigRewriter &rewriter, const QString &marker, const QString &line)
{
    // The match takes the line's indentation and old value with it, so the replacement brings its
    // own tabs and trailing comma.
    rewriter.AddPatternRule(QRegularExpression(QStringLiteral("^.*") + QRegularExpression::escape(marker)
                                               + QStringLiteral(".*$")),
                            line);
}

} // namespace

// Must run before Create, which uses m_pValues without a null check. The wizard is not owned and
// has to outlive the creator.
void CUboProjectCreator::Init(SDK::IApplication *app, const CUboProjectWizard *wizard)
{
    m_pApp = app;
    m_pValues = wizard;
    m_executor.Init(app, ToolTimeoutMsecs);
}

std::wstring CUboProjectCreator::UserDataPath() const
{
    return m_pApp ? m_pApp->GetUserDataPath() : std::wstring();
}

QString CUboProjectCreator::PathOf(const char *relative) const
{
    return Q(m_sFolder) + QLatin1String(relative);
}

// Edition "1" runs the tool and then the database steps; "2a" runs the tool, writes the key and
// then does the database; "2b" needs no tool and goes straight to the key. The tool comes before
// the key because its "2a" run is told to overwrite files.
void CUboProjectCreator::Create(const std::wstring &folder)
{
    m_sFolder = folder;
    const std::wstring edition = m_pValues->GetVersion();
    try {
        if (!DownloadAndUnpack())
            throw TE_UBO_ERROR("Cannot download Ubo");
        if (edition == L"1" || edition == L"2a")
            RunTool();
        if (CUboProjectWizard::IsUbo2(edition))
            WriteSecretKey();
        if (!m_pValues->GetUseDatabase())
            return;
        // Both come before the configuration is written, so an exception from either leaves the
        // database settings in the files as they were.
        PluginLib::CreateSiteDatabaseUser(*m_pValues);
        PluginLib::CreateSiteDatabase(*m_pValues);
        if (edition == L"1")
            WriteUbo1Database();
        else
            WriteUbo2Database();
    } catch (const CUboProjectExeption &) {
        // This handler has to stand first: the class derives from CProjectException, so the next
        // one would otherwise catch it and wrap it again.
        throw;
    } catch (const PluginLib::CProjectException &error) {
        // the kit's failures are the creator's own
        throw CUboProjectExeption(error.GetReason(), error.GetLine(), error.GetSourceFile().c_str());
    }
}

std::wstring CUboProjectCreator::ListEntry(const std::wstring &edition)
{
    if (edition == L"2b")
        return L"ubo2b";
    if (edition == L"2a")
        return L"ubo2a";
    return L"ubo";
}

std::wstring CUboProjectCreator::ReleaseUrl(const std::wstring &list, const std::wstring &edition)
{
    if (list.empty())
        return std::wstring();
    const std::wstring link = PluginLib::QueryStringValue(list, L"/root/" + ListEntry(edition) + L"/@link");
    if (link.empty())
        return std::wstring();
    const std::wstring url = PluginLib::GetFrameworksBaseUrl() + link;
    return url.compare(0, 8, L"https://") == 0 ? url : std::wstring();
}

bool CUboProjectCreator::DownloadAndUnpack()
{
    const std::wstring edition = m_pValues->GetVersion();
    const std::wstring list = PluginLib::DownloadFrameworksList();
    const std::wstring url = ReleaseUrl(list, edition);
    if (url.empty())
        return false;
    PluginLib::SReleaseCheck check;
    // Read from the same list text and entry as the link, so address and checksum belong to one
    // release.
    check.sha256 = PluginLib::QueryStringValue(list, L"/root/" + ListEntry(edition) + L"/@sha256");
    return PluginLib::DownloadAndUnpack(url, UserDataPath() + L"ubotmp.zip", m_sFolder, true, check);
}

void CUboProjectCreator::RunTool()
{
    if (!m_executor.FindPhpExecutable())
        throw TE_UBO_ERROR(L"Cannot find 'php' file\r\nYou must type it in Tools/Preferences/PHP");
    PluginLib::TaskArguments arguments;
    // Any edition other than "1" gets the "init" arguments, so Create must not call this for "2b".
    if (m_pValues->GetVersion() == L"1")
        arguments = {m_sFolder + L"/uboc.php", L"webapp", m_sFolder};
    else
        arguments = {L"init", L"--env=Development", L"--overwrite=y"};
    if (!m_executor.Run(arguments, m_sFolder))
        throw TE_UBO_ERROR("Create Application error");
}

void CUboProjectCreator::WriteSecretKey() const
{
    PluginLib::CConfigRewriter rewriter;
    // The marker ends with the opening quote, so only a line that assigns a quoted literal is
    // replaced. A key of Ab3 gives 'cookieValidationKey' => 'Ab3', in the file.
    AddLineRule(rewriter, QStringLiteral("'cookieValidationKey' => '"),
                QStringLiteral("\t\t\t'cookieValidationKey' => '") + Literal(m_pValues->GetSecretKey())
                    + QStringLiteral("',"));
    RewriteIfPresent(PathOf(m_pValues->GetVersion() == L"2a" ? "/frontend/config/main-local.php" : "/config/web.php"),
                     rewriter);
}

void CUboProjectCreator::WriteUbo2Database() const
{
    // The site talks to the port its user and database were made on.
    const int port = m_pValues->GetDBPortNumber();
    // Port 3307 adds ";port=3307", so host localhost and database shop give
    // mysql:host=localhost;dbname=shop;port=3307. With 0 or less the part is left out.
    const QString portPart = port > 0 ? QStringLiteral(";port=%1").arg(port) : QString();
    PluginLib::CConfigRewriter rewriter;
    AddLineRule(rewriter, QStringLiteral("'dsn' => '"),
                QStringLiteral("\t'dsn' => 'mysql:host=") + Literal(m_pValues->GetDBHost()) + QStringLiteral(";dbname=")
                    + Literal(m_pValues->GetDBName()) + portPart + QStringLiteral("',"));
    AddLineRule(rewriter, QStringLiteral("'username' => '"),
                QStringLiteral("\t'username' => '") + Literal(m_pValues->GetDBUser()) + QStringLiteral("',"));
    AddLineRule(rewriter, QStringLiteral("'password' => '"),
                QStringLiteral("\t'password' => '") + Literal(m_pValues->GetDBUserPassword()) + QStringLiteral("',"));
    RewriteIfPresent(PathOf(m_pValues->GetVersion() == L"2a" ? "/common/config/main-local.php" : "/config/db.php"),
                     rewriter);
}

QString CUboProjectCreator::Ubo1DatabaseBlock() const
{
    const int port = m_pValues->GetDBPortNumber();
    const QString host = Literal(m_pValues->GetDBHost()) + (port > 0 ? QStringLiteral(":%1").arg(port) : QString());
    return QStringLiteral("\t\t'db'=>array(\n\t\t\t'connectionString' => 'mysql:host=") + host
           + QStringLiteral(";dbname=") + Literal(m_pValues->GetDBName()) + QStringLiteral("',\n")
           + QStringLiteral("\t\t\t'emulatePrepare' => true,\n\t\t\t'username' => '") + Literal(m_pValues->GetDBUser())
           + QStringLiteral("',\n") + QStringLiteral("\t\t\t'password' => '") + Literal(m_pValues->GetDBUserPassword())
           + QStringLiteral("',\n") + QStringLiteral("\t\t\t'charset' => 'utf8',\n\t\t),\n");
}

bool CUboProjectCreator::ReplaceUbo1Database(const QByteArray &text, const QString &block, QByteArray &result)
{
    QByteArray out;
    bool inComment = false;
    bool commenting = false;
    bool inserted = false;
    QByteArray fileEnd = "\n";
    PluginLib::CConfigRewriter::ForEachLine(text, [&](const QByteArray &line, const QByteArray &lineEnd) {
        // Lines written here end as the file's lines do.
        if (!lineEnd.isEmpty())
            fileEnd = lineEnd;
        // Lines inside an existing comment are copied without a look for 'db', so a commented-out
        // sample is not taken for the entry.
        if (inComment) {
            if (line.contains("*/"))
                inComment = false;
        } else {
            const int open = line.indexOf("/*");
            // A comment closed on its own line hides nothing after it.
            if (open >= 0 && line.indexOf("*/", open + 2) < 0) {
                inComment = true;
            } else if (!inserted && line.contains("'db'")) {
                out += "/*" + fileEnd;
                commenting = true;
            }
        }
        out += line + (lineEnd.isEmpty() && commenting ? fileEnd : lineEnd);
        if (commenting && line.contains("),")) {
            out += "*/" + fileEnd;
            commenting = false;
            if (!inserted) {
                QByteArray lines = block.toUtf8();
                if (fileEnd != "\n")
                    lines.replace("\n", fileEnd);
                out += lines;
                inserted = true;
            }
        }
    });
    // No entry, or one that never ends: the file would not say where the database is.
    if (!inserted || commenting)
        return false;
    result = out;
    return true;
}

void CUboProjectCreator::WriteUbo1Database() const
{
    const QString path = PathOf("/protected/config/main.php");
    if (!QFileInfo::exists(path))
        return;
    const QString block = Ubo1DatabaseBlock();
    // The entry spans several lines, which the line rules used for Ubo 2 cannot replace, so the
    // whole text goes through ReplaceUbo1Database.
    if (!PluginLib::CConfigRewriter::RewriteFile(
            path,
            [&block](const QByteArray &text, QByteArray &result, QString *) {
                return ReplaceUbo1Database(text, block, result);
            }))
        throw TE_UBO_ERROR(kSettingsError);
}

} // namespace Ubo
} // namespace TE
