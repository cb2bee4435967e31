// The Windows route of an update: a batch file run after the program has
// ended replaces the executable that Windows keeps locked while it runs.
#include "online/release.h"

#ifdef Q_OS_WIN
#include "base/textcodec.h"

#include <QDir>
#include <QProcess>

namespace release {

// The commands name files without a folder, so they work only when run from the program folder,
// which startReplacementBatch() sets as the working directory.
QByteArray replacementBatch()
{
    // The old executable is deleted before ren because ren refuses a name already taken. If no
    // Quillon.exe stands afterwards, the script removes itself and exits with 1 instead of
    // reaching start.
    const char *const lines[] = {
        "@echo off",
        "::задерка 2 сек для закрытия проги",
        "ping -n 2 127.0.0.1 > NUL",
        "echo Deleting previous version ",
        "del Quillon.exe",
        "echo Moving new version from TMP to Quillon.exe",
        "ren Quillon.exe.tmp Quillon.exe",
        "if not exist Quillon.exe (",
        "del runmeonce.bat",
        "msg * \"Update Error!\" >nul",
        "    exit /b 1",
        ")",
        "echo Starting program...",
        "start Quillon.exe /u",
        "del runmeonce.bat",
    };
    QByteArray text;
    for (const char *line : lines)
        text += QByteArray(line) + "\r\n";
    return text;
}

QList<PlannedFile> withLockedExecutableAside(QList<PlannedFile> files)
{
    for (PlannedFile &f : files) {
        // Windows ignores letter case in file names, so quillon.exe is redirected too; the whole
        // relative path is compared, so an executable in a subfolder keeps its name.
        if (f.relativePath.compare(QStringLiteral("Quillon.exe"), Qt::CaseInsensitive) == 0)
            f.relativePath = QStringLiteral("Quillon.exe.tmp");
    }
    return files;
}

Status startReplacementBatch(const QString &programFolder)
{
    const QString batch = QDir(programFolder).filePath(QStringLiteral("runmeonce.bat"));
    if (Status s = textcodec::writeFileAtomically(batch, replacementBatch()); !s)
        return s;
    QProcess process;
    process.setProgram(QStringLiteral("cmd.exe"));
    process.setArguments({QStringLiteral("/c"), batch});
    process.setWorkingDirectory(programFolder);
    process.setCreateProcessArgumentsModifier([](QProcess::CreateProcessArguments *args) {
        args->flags |= 0x08000000; // CREATE_NO_WINDOW
    });
    // Detached, the batch outlives this process, as it must to replace the file this process keeps
    // locked.
    if (!process.startDetached())
        return Status::failure(Message(msg::InstallBatchNotStarted, batch));
    return Status::success();
}

} // namespace release
#endif
