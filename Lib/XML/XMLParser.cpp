/*
 * Runs queries against a file or a piece of XML text, doing as little as possible before the first
 * one. Opening a source only stores it and marks the focus as stale; the next query that needs the
 * engine creates it if necessary and hands it the source. Lists of attribute values on plain paths
 * are read with a stream reader instead, so they never touch the engine. The engine comes from a
 * separate shared library found at run time.
 */
#include "Lib/XML/XMLParser.h"

#include "Lib/XML/XmlQueryEngine.h"

#include <QFileInfo>
#include <QLibrary>
#include <QRegularExpression>
#include <QStringList>
#include <QXmlStreamReader>

#include <dlfcn.h>

#include <mutex>

namespace TE {
namespace XML {

namespace {

const char kSourceFile[] = "Lib/XML/XMLParser";

using MakeEngine = TE::XML::IXmlQueryEngine *(*)();

// The engine library next to this one, loaded once; null when it cannot be, which is
// said once.
MakeEngine EngineMaker()
{
    // The outcome of the first attempt is final: after a failure each later call returns null
    // without trying again.
    static std::once_flag once;
    static MakeEngine make = nullptr;
    std::call_once(once, [] {
        Dl_info self{};
        QString failure;
        // Looking up the address of a function in this code gives the path of the binary that
        // contains it, so the engine library is found beside it whatever the working directory is.
        if (!dladdr(reinterpret_cast<void *>(&EngineMaker), &self) || !self.dli_fname) {
            failure = QStringLiteral("the base library's folder is not known");
        } else {
            const QString path = QFileInfo(QString::fromLocal8Bit(self.dli_fname)).absolutePath()
                                 + QStringLiteral("/libTeXmlQuery.so");
            // Kept loaded for the program's life: the engines it makes live as long.
            static QLibrary library(path);
            make = reinterpret_cast<MakeEngine>(library.resolve("TesselMakeXmlQueryEngine"));
            if (!make)
                failure = library.errorString();
        }
        if (!make)
            qWarning("XML queries answer nothing: the query library could not be loaded (%s)",
                     qPrintable(failure));
    });
    return make;
}

void TrimOneLineFeed(QString &text)
{
    const QChar lf(10);
    // At most one goes from each end: "\n\na\n" becomes "\na". The second test for emptiness
    // matters for a lone "\n", which the first step has already used up.
    if (!text.isEmpty() && text.back() == lf)
        text.chop(1);
    if (!text.isEmpty() && text.front() == lf)
        text.remove(0, 1);
}

} // namespace

CXmlError::CXmlError(const std::wstring &message, int line, const char *sourceFile)
{
    SetLocal8BitInfo("Xml exception: ", message, line, sourceFile);
}

CXmlError::~CXmlError() = default;

CXmlQueryFile::CXmlQueryFile() = default;

CXmlQueryFile::~CXmlQueryFile()
{
    if (isOpen())
        close();
}

void CXmlQueryFile::Open(const std::wstring &source, bool bOpenFile)
{
    if (source.empty())
        return;
    if (bOpenFile) {
        if (isOpen())
            close();
        setFileName(QString::fromStdWString(source));
        if (!open(QIODevice::ReadOnly))
            throw CXmlError(L"Cannot open xml file", __LINE__, kSourceFile);
        m_data = readAll();
        m_bFile = true;
        // Makes the next engine query take the new source; an engine that already exists is kept
        // and would otherwise go on answering from the old one.
        m_bFocusSet = false;
        return;
    }
    m_qsText = QString::fromStdWString(source);
    m_bFile = false;
    m_bFocusSet = false;
}

IXmlQueryEngine *CXmlQueryFile::Query()
{
    // The engine survives later calls to Open; only its focus is replaced.
    if (!m_pQuery) {
        const MakeEngine make = EngineMaker();
        if (!make)
            return nullptr;
        m_pQuery.reset(make());
    }
    if (!m_bFocusSet) {
        m_bFocusSet = true;
        // When nothing has been opened yet, no focus is set and the query runs without a document.
        if (m_bFile)
            m_pQuery->SetFocus(m_data);
        else if (!m_qsText.isNull())
            m_pQuery->SetFocus(m_qsText);
    }
    return m_pQuery.get();
}

bool CXmlQueryFile::GetAttributePath(std::vector<std::wstring> &values, const QString &query)
{
    // "/name/.../name/@name", names without prefixes, predicates or wildcards.
    static const QRegularExpression kPath(
        QStringLiteral("^(?:/[A-Za-z_][A-Za-z0-9_.-]*)+/@[A-Za-z_][A-Za-z0-9_.-]*$"));
    if (!kPath.match(query).hasMatch())
        return false;
    // For "/root/keyword/@name" the steps are "root", "keyword" and "@name", so the attribute is
    // "name" and the depth is 2.
    const QStringList steps = query.mid(1).split(QLatin1Char('/'));
    const QString attribute = steps.back().mid(1);
    const int depth = steps.size() - 1;
    QXmlStreamReader reader;
    if (m_bFile) {
        reader.addData(m_data);
    } else if (!m_qsText.isNull()) {
        reader.addData(m_qsText);
    } else {
        return false;
    }
    // Kept apart from the output because an error may only show up after some values have been
    // read.
    std::vector<std::wstring> found;
    // How many of the open elements, from the document element down, follow the path.
    int matched = 0;
    int level = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
            // An element counts only if all its open ancestors are on the path, that is, matched
            // equals level. With "/a/b/@x" and <a><c><b x="1"/></c></a>, a gives matched 1 and
            // level 1, c raises only level to 2, and b is then passed over although its name fits.
            if (matched == level && level < depth && reader.namespaceUri().isEmpty()
                && reader.name() == steps[level]) {
                ++matched;
                if (matched == depth) {
                    for (const QXmlStreamAttribute &attr : reader.attributes()) {
                        if (attr.namespaceUri().isEmpty() && attr.name() == attribute)
                            found.push_back(attr.value().toString().toStdWString());
                    }
                }
            }
            ++level;
            break;
        case QXmlStreamReader::EndElement:
            // Equal counts mean that the element now closing is the last one matched. Closing c in
            // the example above (matched 1, level 2) leaves matched alone, so a following b
            // directly under a is still found.
            if (matched == level)
                --matched;
            --level;
            break;
        default:
            break;
        }
    }
    if (!reader.hasError())
        values.insert(values.end(), found.begin(), found.end());
    return true;
}

std::wstring CXmlQueryFile::GetValue(const std::wstring &query)
{
    return Evaluate(query, true);
}

std::wstring CXmlQueryFile::Evaluate(const std::wstring &query, bool bString)
{
    QString text = QString::fromStdWString(query);
    // Added to the query's text, so the string value is taken inside the query and not from
    // serialised markup.
    if (bString)
        text += QStringLiteral("/string()");
    IXmlQueryEngine *engine = Query();
    QString result;
    if (!engine || !engine->Serialise(text, result))
        return {};
    if (bString)
        TrimOneLineFeed(result);
    return result.toStdWString();
}

void CXmlQueryFile::GetValues(std::vector<std::wstring> &out,
                              const std::wstring &query,
                              bool bString)
{
    // Collected apart so that an evaluation failing half-way appends nothing.
    std::vector<std::wstring> values;
    // Only string results can take this path; when it declines, nothing has been added and the
    // engine answers.
    if (bString && GetAttributePath(values, QString::fromStdWString(query))) {
        out.insert(out.end(), values.begin(), values.end());
        return;
    }
    IXmlQueryEngine *engine = Query();
    if (!engine)
        return;
    if (bString) {
        QStringList list;
        if (!engine->Strings(QString::fromStdWString(query) + QStringLiteral("/string()"), list))
            return;
        values.reserve(size_t(list.size()));
        for (const QString &value : qAsConst(list))
            values.push_back(value.toStdWString());
    } else if (!engine->Elements(QString::fromStdWString(query), values)) {
        return;
    }
    out.insert(out.end(), values.begin(), values.end());
}

} // namespace XML
} // namespace TE
