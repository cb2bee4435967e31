/*
 * Gives the tests their data paths, plain file reading and writing, ways to run the command line
 * tool, and a simulated full disk. The tool runs either as a child process or inside the test
 * process, and both ways give the same CliRun with exit code, output and errors. The in-process
 * run and DiskFull change state of the whole process, namely the environment, the output sink, a
 * signal handler and a resource limit, and put it back when done.
 */
#include "testsupport.h"

#include "cli/commands.h"
#include "cli/online/onlinemodule.h"
#include "cli/output.h"
#include "cli/runner.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdlib>

namespace testsupport {

QString dataPath(const QString &relative)
{
    return QStringLiteral(QUILLON_TEST_DATA) + QLatin1Char('/') + relative;
}

QString phonePath(const QString &relative)
{
    return dataPath(QStringLiteral("phone/") + relative);
}

QByteArray encodedPicture(const QColor &colour, const char *format, int width, int height)
{
    QImage img(width, height, QImage::Format_RGB32);
    img.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

QByteArray readAll(const QString &path)
{
    // A file that cannot be opened gives the same empty bytes as an empty file.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    // Missing parent folders are made first, since opening a file for writing does not create
    // them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

CliRun runProgram(const QString &program, const QStringList &args, const QProcessEnvironment &env)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    CliRun r;
    // Also false when the program could not be started; the result then keeps its initial values.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    // The exit code means nothing after a crash, so -1 stands for that.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

CliRun runCli(const QStringList &args, const QString &dataDir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!dataDir.isEmpty())
        env.insert(QStringLiteral("QUILLON_DATA_DIR"), dataDir);
    return runProgram(QStringLiteral(QUILLON_CLI_PATH), args, env);
}

CliRun runCliInProcess(const QStringList &args, const QString &dataDir)
{
    // The commands find the defaults beside the executable, as quillon-cli
    // does: the test runner is built into the same folder.
    static int argc = 1;
    // Static, because QCoreApplication keeps references to argc and argv for as long as it lives.
    static char name[] = "quillon_core_tests";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);

    CliRun r;
    const QByteArray previousData = qgetenv("QUILLON_DATA_DIR");
    // Asked separately because qgetenv gives empty bytes both for an unset and for an empty
    // variable.
    const bool hadData = qEnvironmentVariableIsSet("QUILLON_DATA_DIR");
    if (!dataDir.isEmpty())
        qputenv("QUILLON_DATA_DIR", QFile::encodeName(dataDir));
    const cli::OutputSink previous = cli::setOutputSink(
        [&r](const QByteArray &bytes, bool error) { (error ? r.err : r.out) += bytes; });
    // The program's own dispatch; only the online commands, which the
    // program loads from its module, are the ones linked into this runner.
    r.exitCode = cli::run(
        args, {quillonRunSync, quillonRunUpdate, quillonRunReleaseKeygen, quillonRunReleaseSign});
    // The sink holds a reference to the local r, so it must be replaced before this function
    // returns.
    cli::setOutputSink(previous);
    if (hadData)
        qputenv("QUILLON_DATA_DIR", previousData);
    else
        qunsetenv("QUILLON_DATA_DIR");
    return r;
}

DiskFull::DiskFull(rlim_t maxBytes)
{
    // Ignoring the signal turns a write past the limit into an ordinary error; by default it would
    // end the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit full = m_old;
    // Only the soft limit is lowered, so the destructor may raise it again without privileges.
    full.rlim_cur = maxBytes;
    if (setrlimit(RLIMIT_FSIZE, &full) != 0)
        std::abort(); // a check that cannot fail is worse than none
}

DiskFull::~DiskFull()
{
    // The limit goes back first; restoring the handler before it would leave a moment in which a
    // large write could kill the process.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

} // namespace testsupport
