// The Windows route of an update: a batch file run after the program has
// ended replaces the executable that Windows keeps locked while it runs.
#include "online/release.h"

#ifdef Q_OS_WIN
namespace release {

QByteArray replacementBatch()
{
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

} // namespace release
#endif
