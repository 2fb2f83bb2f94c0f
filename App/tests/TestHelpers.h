#pragma once
// Small helpers the program tests share: files, probe steps and the probe's menu dump.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

#include <cstdio>

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// A sanitizer build's undefined-behaviour reports go to standard error only: what a
// child process wrote there goes on to the test's own, where the test wrapper looks
// for them (cmake/run-test.sh).
inline void passOnSanitizerReports(const QByteArray &childStderr)
{
    if (!qEnvironmentVariableIsSet("TESSEL_SANITIZE") || !childStderr.contains("runtime error: "))
        return;
    std::fwrite(childStderr.constData(), 1, size_t(childStderr.size()), stderr);
    std::fflush(stderr);
}

// The strings of a JSON array.
inline QStringList strings(const QJsonValue &value)
{
    QStringList out;
    for (const QJsonValue &item : value.toArray())
        out << item.toString();
    return out;
}

inline QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// One step of the probe's document script.
inline QJsonObject step(const QString &op, const QJsonObject &fields = {})
{
    QJsonObject object = fields;
    object[QStringLiteral("op")] = op;
    return object;
}

// The texts of a dumped menu's entries, "-" for separators.
inline QStringList titles(const QJsonArray &items)
{
    QStringList out;
    for (const QJsonValue &item : items)
        out << (item.isString() ? item.toString() : item.toObject().value(QStringLiteral("text")).toString());
    return out;
}

// The dumped entry with that text, or an empty object.
inline QJsonObject entry(const QJsonArray &items, const QString &text)
{
    for (const QJsonValue &item : items) {
        if (item.toObject().value(QStringLiteral("text")).toString() == text)
            return item.toObject();
    }
    return {};
}
