#pragma once
// Probe steps and readers for program tests that drive the database client: its
// "Connect to Project Database" command and the lines it writes to the output bar.

#include "App/tests/TestHelpers.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

inline QJsonObject connectCommand()
{
    return step(QStringLiteral("menu"),
                {{QStringLiteral("menu"), QStringLiteral("Plugins")},
                 {QStringLiteral("sub"), QStringLiteral("MySQL")},
                 {QStringLiteral("text"), QStringLiteral("Connect to Project Database")},
                 // Steps follow faster than the idle refresh that
                 // enables it again after an opening.
                 {QStringLiteral("force"), true}});
}

// How the client's lines begin.
inline const QStringList &clientLineStarts()
{
    static const QStringList starts{QStringLiteral("Connected to "),
                                    QStringLiteral("Cannot connect to "),
                                    QStringLiteral("No database connection"),
                                    QStringLiteral("A project database handler")};
    return starts;
}

// Until the output bar holds count lines of the client.
inline QJsonObject waitOutput(int count, int ms = 30000)
{
    return step(QStringLiteral("waitOutput"),
                {{QStringLiteral("text"), QJsonArray::fromStringList(clientLineStarts())},
                 {QStringLiteral("count"), count},
                 {QStringLiteral("ms"), ms}});
}

// The lines the client wrote, in order.
inline QStringList clientLines(const QJsonObject &probe)
{
    QStringList out;
    for (const QString &line : strings(probe.value(QStringLiteral("output")))) {
        for (const QString &start : clientLineStarts()) {
            if (line.startsWith(start))
                out << line;
        }
    }
    return out;
}
