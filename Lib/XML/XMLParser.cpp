#include "Lib/XML/XMLParser.h"

#include <QAbstractMessageHandler>
#include <QBuffer>
#include <QLoggingCategory>
#include <QStringList>
#include <QUrl>
#include <QXmlSerializer>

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
        qCDebug(lcXml) << identifier.toString() << sourceLocation.line()
                       << sourceLocation.column() << description;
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

CXmlQueryFile::CXmlQueryFile()
{
    m_query.setMessageHandler(QuietHandler());
}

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
        m_query.setFocus(static_cast<QIODevice *>(this));
        return;
    }
    m_qsText = QString::fromStdWString(source);
    m_query.setFocus(m_qsText);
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
    if (!m_query.isValid())
        return {};
    // QXmlQuery::evaluateTo(QString *) formats the output and adds a line feed of its
    // own at the end; serialising plainly keeps the trimming below on the value's own
    // line feeds.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QXmlSerializer serializer(m_query, &buffer);
    if (!m_query.evaluateTo(&serializer))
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
    if (bString) {
        SetQuery(QString::fromStdWString(query) + QStringLiteral("/string()"));
        if (!m_query.isValid())
            return;
        QStringList list;
        if (!m_query.evaluateTo(&list))
            return;
        values.reserve(size_t(list.size()));
        for (const QString &value : qAsConst(list))
            values.push_back(value.toStdWString());
    } else {
        SetQuery(QString::fromStdWString(query));
        if (!m_query.isValid())
            return;
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        CTEXMLFormatter formatter(m_query, &buffer, &values);
        if (!m_query.evaluateTo(&formatter))
            return;
    }
    out.insert(out.end(), values.begin(), values.end());
}

void CXmlQueryFile::SetQuery(const QString &query)
{
    m_query.setQuery(query, QUrl());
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
