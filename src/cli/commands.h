// Sub-commands of quillon-cli. Each takes the arguments after its own name
// and returns the process exit code: 0 success, 1 a result the user should
// look at (for example a corrupted file), 2 an error in the input.
#pragma once

#include <QStringList>

int runLs(const QStringList &args);
int runHidden(const QStringList &args);
int runMif(const QStringList &args);
int runSvgb(const QStringList &args);
int runNvg(const QStringList &args);
int runSettings(const QStringList &args);
int runLang(const QStringList &args);
int runSave(const QStringList &args);
int runDtd(const QStringList &args);
int runNewFolder(const QStringList &args);
int runNewApp(const QStringList &args);
int runNewUrl(const QStringList &args);
int runDelete(const QStringList &args);
int runRename(const QStringList &args);
int runRenameEntity(const QStringList &args);
int runMove(const QStringList &args);
int runReorder(const QStringList &args);
int runNames(const QStringList &args);
int runProps(const QStringList &args);
int runIcon(const QStringList &args);
// documentcommands.cpp: new, convert, info, clean; dtd remove-lang and add-file.
int runNewFile(const QStringList &args);
int runConvert(const QStringList &args);
int runInfo(const QStringList &args);
int runClean(const QStringList &args);
int runDtdLanguageFiles(const QStringList &args);
