#include "Lib/XML/XMLParser.h"

#include <QAbstractMessageHandler>
#include <QBuffer>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QStringList>
#include <QUrl>
#include <QXmlSerializer>
#include <QXmlStreamReader>

namespace TE {
namespace XML {

namespace {

const char kSourceFile[] = "Lib/XML/XMLParser";

// Invalid queries and malformed documents are answered with empty results; their
// diagnostics are only of interest when debugging (QT_LOGGING_RULES="tessel.xml.debug=true").
Q_LOGGING_CATEGORY(lcXml, "tessel.xml", QtWarningMsg)

class CQuietMessageHandler : public QAbstractMessageHandler
{
protected:
    void handleMessage(QtMsgType,
                       const QString &description,
                       const QUrl &identifier,
                       const QSourceLocation &sourceLocation) override
    {
        qCDebug(lcXml) << identifier.toString() << sourceLocation.line() << sourceLocation.column()
                       << description;
    }
};

// Shared by every query; it keeps no state.
QAbstractMessageHandler *QuietHandler()
{
    static CQuietMessageHandler handler;
    return &handler;
}

void TrimOneLineFeed(QString &text)
{
    const QChar lf(10);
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
        m_bFocusSet = false;
        return;
    }
    m_qsText = QString::fromStdWString(source);
    m_bFile = false;
    m_bFocusSet = false;
}

QXmlQuery &CXmlQueryFile::Query()
{
    if (!m_pQuery) {
        m_pQuery = std::make_unique<QXmlQuery>();
        m_pQuery->setMessageHandler(QuietHandler());
    }
    if (!m_bFocusSet) {
        m_bFocusSet = true;
        if (m_bFile) {
            m_pData = std::make_unique<QBuffer>(&m_data);
            m_pData->open(QIODevice::ReadOnly);
            m_pQuery->setFocus(m_pData.get());
        } else if (!m_qsText.isNull()) {
            m_pQuery->setFocus(m_qsText);
        }
    }
    return *m_pQuery;
}

bool CXmlQueryFile::GetAttributePath(std::vector<std::wstring> &values, const QString &query)
{
    // "/name/.../name/@name", names without prefixes, predicates or wildcards.
    static const QRegularExpression kPath(
        QStringLiteral("^(?:/[A-Za-z_][A-Za-z0-9_.-]*)+/@[A-Za-z_][A-Za-z0-9_.-]*$"));
    if (!kPath.match(query).hasMatch())
        return false;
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
    std::vector<std::wstring> found;
    // How many of the open elements, from the document element down, follow the path.
    int matched = 0;
    int level = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            return false;
        case QXmlStreamReader::StartElement:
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
    if (bString)
        text += QStringLiteral("/string()");
    SetQuery(text);
    if (!Query().isValid())
        return {};
    // QXmlQuery::evaluateTo(QString *) formats the output and adds a line feed of its
    // own at the end; serialising plainly keeps the trimming below on the value's own
    // line feeds.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QXmlSerializer serializer(Query(), &buffer);
    if (!Query().evaluateTo(&serializer))
        return {};
    QString result = QString::fromUtf8(buffer.data());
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
    if (bString && GetAttributePath(values, QString::fromStdWString(query))) {
        out.insert(out.end(), values.begin(), values.end());
        return;
    }
    if (bString) {
        SetQuery(QString::fromStdWString(query) + QStringLiteral("/string()"));
        if (!Query().isValid())
            return;
        QStringList list;
        if (!Query().evaluateTo(&list))
            return;
        values.reserve(size_t(list.size()));
        for (const QString &value : qAsConst(list))
            values.push_back(value.toStdWString());
    } else {
        SetQuery(QString::fromStdWString(query));
        if (!Query().isValid())
            return;
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        CTEXMLFormatter formatter(Query(), &buffer, &values);
        if (!Query().evaluateTo(&formatter))
            return;
    }
    out.insert(out.end(), values.begin(), values.end());
}

void CXmlQueryFile::SetQuery(const QString &query)
{
    Query().setQuery(query, QUrl());
}

CTEXMLFormatter::CTEXMLFormatter(const QXmlQuery &query,
                                 QBuffer *buffer,
                                 std::vector<std::wstring> *results)
    : QXmlFormatter(query, buffer)
    , m_pBuffer(buffer)
    , m_pResults(results)
{}

CTEXMLFormatter::~CTEXMLFormatter() = default;

void CTEXMLFormatter::startElement(const QXmlName &name)
{
    ++m_nDepth;
    QXmlFormatter::startElement(name);
}

void CTEXMLFormatter::endElement()
{
    QXmlFormatter::endElement();
    if (--m_nDepth != 0)
        return;
    // An outermost element has ended: hand it over and start the next one afresh.
    m_pBuffer->close();
    m_pResults->push_back(QString::fromUtf8(m_pBuffer->data()).trimmed().toStdWString());
    m_pBuffer->open(QIODevice::ReadWrite | QIODevice::Truncate);
}

} // namespace XML
} // namespace TE
