// Asks the user for a folder (TDirDialog): the save into the phone folder
// structure and the MIF manager's folder of SVG/SVGB icons use it.
#pragma once

#include <QString>

class QWidget;

namespace folderpicker {

// The folder to start in: dirPath when it names an existing folder, else
// empty (a folder removed since it was remembered is not offered).
QString startFolder(const QString &dirPath);

// The chosen folder; on cancel, startFolder(dirPath). newFolder: offer the
// button that makes a new folder (the chooser that can do it).
QString pickFolder(QWidget *parent, const QString &title, const QString &dirPath,
                   bool newFolder = true);

} // namespace folderpicker
