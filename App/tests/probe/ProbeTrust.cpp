/*
 * Adds the PEM certificates found in a file named by the environment to Qt's default TLS
 * configuration, and returns 0 when the variable or the file yields none.
 */
#include "ProbeTrust.h"

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QString>

int TrustProbeCaFile()
{
    const QString file = qEnvironmentVariable("TESSEL_PROBE_CA_FILE");
    if (file.isEmpty())
        return 0;
    const QList<QSslCertificate> certificates = QSslCertificate::fromPath(file, QSsl::Pem);
    if (certificates.isEmpty())
        return 0;
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Appended to the present list, because setCaCertificates replaces it whole.
    configuration.setCaCertificates(configuration.caCertificates() + certificates);
    QSslConfiguration::setDefaultConfiguration(configuration);
    return certificates.size();
}
