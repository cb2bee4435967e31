// Shared pieces of the fuzz targets: a scratch folder per process, splitting
// one input into several files, and the checks the targets assert.
#pragma once

#include "document/menudialect.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace fuzzsupport {

// A fresh folder for this process (in memory where the system offers it).
const QString &scratchFolder();

// Writes bytes to scratchFolder()/name (sub-folders made) and returns its path.
QString writeScratch(const QString &name, const QByteArray &bytes);

// Empties scratchFolder()/name (a folder) and returns its path.
QString freshFolder(const QString &name);

// The input cut at each line "#==#" into at most maxParts parts.
QList<QByteArray> splitParts(const uint8_t *data, size_t size, int maxParts);

// The bytes that steer a target's edits: the input's part after its first
// "#==#" line when there is one, else bytes drawn from the input's hash (so a
// plain file from the seed folders is taken whole and still gets edits).
std::vector<uint8_t> planBytes(const QByteArray &givenPlan, const QByteArray &whole);

// A QGuiApplication on the offscreen platform (fonts and painting need one).
void ensureGuiApplication();

// Empty when every folder start tag that is not self-closing has its closing
// tag (comments skipped) and no tag holds a "<"; else what is wrong.
QString folderBalanceProblem(const QString &text, const DialectTags &tags);

// Stops the run with a message: libFuzzer keeps the input as a crash.
[[noreturn]] void fail(const QString &what);

} // namespace fuzzsupport

#define FUZZ_ASSERT(cond, what)                                                                    \
    do {                                                                                           \
        if (!(cond))                                                                               \
            fuzzsupport::fail(QStringLiteral(#cond ": ") + (what));                                \
    } while (false)
