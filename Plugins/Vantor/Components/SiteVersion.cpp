/*
 * Finds a site's major version by reading one description file line by line and remembers the last
 * success in an atomic for other threads. DetectSiteVersion picks the INI or the YAML form by
 * which file exists, lets ReadDeclaredVersion capture the version text, and turns its first
 * character into the number.
 */
#include "Plugins/Vantor/Components/SiteVersion.h"

#include <QFile>
#include <QFileInfo>
#include <QString>

#include <boost/regex.hpp>

#include <atomic>

namespace TE {
namespace Vantor {

namespace {

// Written on the GUI thread, read by the completion handlers wherever they run.
std::atomic<int> g_lastSiteVersion{-1};

// One form of the description: its path below the site and the two expressions tried on each line,
// both with the version text as capture 1.
struct SDescriptionForm
{
    const char *file;
    boost::regex version;
    boost::regex core;
};

// Compiled once, on first use. The line version = "7.54" captures 7.54; an unquoted version does
// not match, and then a line core = 7.x can still supply 7.x.
const SDescriptionForm &IniForm()
{
    static const SDescriptionForm form{"modules/system/system.info",
                                       boost::regex(R"re(version\s*=\s*"([^"]*)")re"),
                                       boost::regex(R"re(core\s*=['"\s]*(.*)$)re")};
    return form;
}

const SDescriptionForm &YamlForm()
{
    static const SDescriptionForm form{"core/modules/system/system.info.yml",
                                       boost::regex(R"re(version\s*:\s*'([^']*)')re"),
                                       boost::regex(R"re(core\s*:['"\s]*(.*)$)re")};
    return form;
}

// The text the first line matching either expression captures; false when no line
// does or the file cannot be read. Reading stops at that line.
bool ReadDeclaredVersion(const QString &path, const SDescriptionForm &form, std::string &captured)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        QByteArray bytes = file.readLine();
        if (bytes.isEmpty() && file.error() != QFileDevice::NoError)
            return false;
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        const std::string line(bytes.constData(), size_t(bytes.size()));
        boost::smatch match;
        if (boost::regex_search(line, match, form.version)
            || boost::regex_search(line, match, form.core)) {
            captured = match[1].str();
            return true;
        }
    }
    return false;
}

} // namespace

int DetectSiteVersion(const std::wstring &siteFolder)
{
    QString folder = QString::fromStdWString(siteFolder);
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    const SDescriptionForm *form = nullptr;
    QString path;
    // The first file that exists settles the form: when it yields no version, the other one is not
    // tried.
    for (const SDescriptionForm *candidate : {&IniForm(), &YamlForm()}) {
        path = folder + QLatin1String(candidate->file);
        if (QFileInfo::exists(path)) {
            form = candidate;
            break;
        }
    }
    if (!form)
        return -1;

    std::string captured;
    if (!ReadDeclaredVersion(path, *form, captured) || captured.empty())
        return -1;
    const char first = captured.front();
    // Just the first character counts: "7.54" gives 7. Text that starts with anything but a digit
    // gives 0, which is stored as a success too.
    const int version = first >= '0' && first <= '9' ? first - '0' : 0;
    g_lastSiteVersion = version;
    return version;
}

// The menu path loader asks this before it looks for routing files, so detection has to run ahead
// of the load.
int GetLastSiteVersion()
{
    return g_lastSiteVersion;
}

} // namespace Vantor
} // namespace TE
