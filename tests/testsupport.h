// Shared helpers of the core tests: fixture paths, scratch folders and
// running quillon-cli.
#pragma once

#include "base/message.h"

#include <QByteArray>
#include <QColor>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <csignal>
#include <ostream>
#include <sys/resource.h>

// Readable QString values in failure messages.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// A message as its key and English text.
inline void PrintTo(const Message &m, std::ostream *os)
{
    *os << messages::keyName(m.key()).toStdString() << " \""
        << messages::render(m, MessageLanguage::English).toStdString() << '"';
}

namespace testsupport {

// A file under tests/data/.
QString dataPath(const QString &relative);
// A real phone file under tests/data/phone/ (copies of the shared fixtures).
QString phonePath(const QString &relative);
QByteArray readAll(const QString &path);
// A small picture of one colour, encoded ("PNG", "JPEG", "BMP").
QByteArray encodedPicture(const QColor &colour, const char *format, int width = 8, int height = 8);
void writeAll(const QString &path, const QByteArray &bytes);

struct CliRun
{
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};
// Runs a program to its end (a hung one is killed: exit code -1).
CliRun runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env);
// Runs quillon-cli with args; env QUILLON_DATA_DIR is set to dataDir when given.
CliRun runCli(const QStringList &args, const QString &dataDir = {});
// The same command line run by quillon-cli's own runner (cli::run) inside
// the test process, with its output captured: for tests that run hundreds
// of commands.
CliRun runCliInProcess(const QStringList &args, const QString &dataDir = {});

// A full disk for this process while it lives: no file can grow past
// maxBytes (a write past it fails with EFBIG instead of raising SIGXFSZ).
// Unlike a read-only folder it holds for root too, so write-failure tests
// run wherever the suite runs.
class DiskFull
{
public:
    explicit DiskFull(rlim_t maxBytes = 0);
    ~DiskFull();
    DiskFull(const DiskFull &) = delete;
    DiskFull &operator=(const DiskFull &) = delete;

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
};

} // namespace testsupport
