// The local server of the online tests (tests/online/syncserver.py) run on a
// folder of the test's own: started on a free port of 127.0.0.1, ended with
// the test, its request log read back as JSON objects.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#ifndef QUILLON_SYNC_SERVER
#define QUILLON_SYNC_SERVER QUILLON_TEST_SOURCE "/online/syncserver.py"
#endif

class LocalServer
{
public:
    LocalServer() { QDir().mkpath(root() + QStringLiteral("/icons")); }
    ~LocalServer() { stop(); }

    // The folder served; fill it before start().
    QString root() const { return m_dir.path() + QStringLiteral("/served"); }
    void write(const QString &relative, const QByteArray &bytes) const
    {
        const QString path = root() + QLatin1Char('/') + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.write(bytes);
    }
    QByteArray read(const QString &relative) const
    {
        QFile f(root() + QLatin1Char('/') + relative);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // scenarios: "PATH=KIND" as the server takes them. False when the
    // server did not come up.
    bool start(const QStringList &scenarios = {})
    {
        QStringList args{QStringLiteral(QUILLON_SYNC_SERVER),
                         root(),
                         QStringLiteral("--log"),
                         logPath(),
                         QStringLiteral("--lifetime"),
                         QStringLiteral("120")};
        for (const QString &s : scenarios)
            args << QStringLiteral("--scenario") << s;
        m_process.start(QStringLiteral("python3"), args);
        if (!m_process.waitForStarted(10000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        const QByteArray line = m_process.readLine().trimmed();
        if (!line.startsWith("PORT "))
            return false;
        m_port = line.mid(5).toInt();
        return m_port > 0;
    }
    void stop()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

    // Every request so far, in arrival order.
    QList<QJsonObject> requests() const
    {
        QList<QJsonObject> out;
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray &line : f.readAll().split('\n')) {
            if (!line.trimmed().isEmpty())
                out.append(QJsonDocument::fromJson(line).object());
        }
        return out;
    }
    // "GET /path" for each request.
    QStringList requestLines() const
    {
        QStringList out;
        for (const QJsonObject &r : requests())
            out.append(r.value(QStringLiteral("method")).toString() + QLatin1Char(' ') +
                       r.value(QStringLiteral("path")).toString());
        return out;
    }

private:
    QString logPath() const { return m_dir.path() + QStringLiteral("/requests.jsonl"); }

    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};
