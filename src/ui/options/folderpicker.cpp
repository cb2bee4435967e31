/*
 * Opens Qt's folder chooser at a remembered folder and turns the empty answer of a cancelled
 * dialog into nullopt.
 */
#include "ui/options/folderpicker.h"

#include <QFileDialog>
#include <QFileInfo>

namespace folderpicker {

QString startFolder(const QString &dirPath)
{
    // isDir is false for a missing path and for one that names a file, so both give an empty
    // start.
    return !dirPath.isEmpty() && QFileInfo(dirPath).isDir() ? dirPath : QString();
}

std::optional<QString> pickFolder(QWidget *parent, const QString &title, const QString &dirPath,
                                  bool newFolder)
{
    const QString start = startFolder(dirPath);
    QFileDialog::Options options = QFileDialog::ShowDirsOnly;
    if (!newFolder)
        options |= QFileDialog::ReadOnly; // Qt's chooser without the new-folder button
    const QString chosen = QFileDialog::getExistingDirectory(parent, title, start, options);
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

} // namespace folderpicker
