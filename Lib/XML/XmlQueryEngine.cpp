#include "Lib/XML/XmlQueryEngine.h"

#include <QAbstractMessageHandler>
#include <QBuffer>
#include <QLoggingCategory>
#include <QUrl>
#include <QXmlFormatter>
#include <QXmlQuery>
#include <QXmlSerializer>

#include <memory>

namespace TE {
namespace XML {

namespace {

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

// Cuts the serialised result into one trimmed string per outermost element. The buffer
// and the result list belong to the caller.
class CElementCutter : public QXmlFormatter
{
public:
    CElementCutter(const QXmlQuery &query, QBuffer *buffer, std::vector<std::wstring> *results)
        : QXmlFormatter(query, buffer)
        , m_pBuffer(buffer)
        , m_pResults(results)
    {}

    void startElement(const QXmlName &name) override
    {
        ++m_nDepth;
        QXmlFormatter::startElement(name);
    }
    void endElement() override
    {
        QXmlFormatter::endElement();
        if (--m_nDepth != 0)
            return;
        // An outermost element has ended: hand it over and start the next one afresh.
        m_pBuffer->close();
        m_pResults->push_back(QString::fromUtf8(m_pBuffer->data()).trimmed().toStdWString());
        m_pBuffer->open(QIODevice::ReadWrite | QIODevice::Truncate);
    }

private:
    QBuffer *m_pBuffer;
    int m_nDepth = 0;
    std::vector<std::wstring> *m_pResults;
};

class CXmlQueryEngine final : public IXmlQueryEngine
{
public:
    CXmlQueryEngine() { m_query.setMessageHandler(QuietHandler()); }

    void SetFocus(const QByteArray &data) override
    {
        m_data = data;
        m_pDevice = std::make_unique<QBuffer>(&m_data);
        m_pDevice->open(QIODevice::ReadOnly);
        m_query.setFocus(m_pDevice.get());
    }
    void SetFocus(const QString &text) override { m_query.setFocus(text); }

    bool Serialise(const QString &query, QString &result) override
    {
        if (!Set(query))
            return false;
        // QXmlQuery::evaluateTo(QString *) formats the output and adds a line feed of its
        // own at the end; serialising plainly keeps the caller's trimming on the value's
        // own line feeds.
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QXmlSerializer serializer(m_query, &buffer);
        if (!m_query.evaluateTo(&serializer))
            return false;
        result = QString::fromUtf8(buffer.data());
        return true;
    }
    bool Strings(const QString &query, QStringList &values) override
    {
        return Set(query) && m_query.evaluateTo(&values);
    }
    bool Elements(const QString &query, std::vector<std::wstring> &values) override
    {
        if (!Set(query))
            return false;
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        CElementCutter cutter(m_query, &buffer, &values);
        return m_query.evaluateTo(&cutter);
    }

private:
    bool Set(const QString &query)
    {
        m_query.setQuery(query, QUrl());
        return m_query.isValid();
    }

    QXmlQuery m_query;
    QByteArray m_data;
    std::unique_ptr<QBuffer> m_pDevice;
};

} // namespace

} // namespace XML
} // namespace TE

extern "C" Q_DECL_EXPORT TE::XML::IXmlQueryEngine *TesselMakeXmlQueryEngine()
{
    return new TE::XML::CXmlQueryEngine();
}
