// The platform's own packing tools as an option beside the native packer:
// mifconv.exe packs a list file, SVGTBinEncode.exe compresses one SVG. They
// run from a tools folder set in set.ini ([MIF] ToolsDir, which may be
// read-only), directly or through a launcher ([MIF] ToolLauncher, e.g. wine),
// in a writable staging folder laid out as they expect: svgs.lst beside a
// tmp\<work name>\ folder of the icons.
#pragma once

#include "mif/mifworkfolder.h"

#include <QString>
#include <QStringList>

namespace miftools {

inline const QString kPacker = QStringLiteral("mifconv.exe");
inline const QString kCompressor = QStringLiteral("SVGTBinEncode.exe");
inline const QString kCompressorFailure = QStringLiteral("crash error!");

struct Tools
{
    QString folder;   // empty: the native ways are used
    QString launcher; // empty: the tools run directly
    // A tools folder holding the packer.
    bool canPack() const;
};

// [MIF] ToolsDir and ToolLauncher of dataFolder's set.ini (empty when absent).
Tools fromSettingsFile(const QString &dataFolder);

struct ToolRun
{
    bool started = false;
    bool timedOut = false;
    int exitCode = -1;
    QString output; // standard output and error, cut at kMaxOutput bytes
};

constexpr qint64 kMaxOutput = 1024 * 1024;
constexpr int kTimeoutMs = 120000;

// Runs a tool of the tools folder by its absolute path with an argument list
// (no shell), standard input closed, in workingFolder; a tool that runs past
// the timeout is killed.
ToolRun runTool(const Tools &tools, const QString &tool, const QStringList &arguments,
                const QString &workingFolder, int timeoutMs = kTimeoutMs);

// packFolder with the tools: the target is written by the packer under a
// temporary name and renamed over the target only when the packer exited
// with 0 and left a non-empty file; a stop between compressed files writes
// nothing.
mifwork::PackReport packWithTools(const Tools &tools, const mifwork::PackRequest &request);

} // namespace miftools
