// Asks the user for a folder (TDirDialog): the save into the phone folder
// structure and the MIF manager's folder of SVG/SVGB icons use it.
#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace folderpicker {

// The folder to start in: dirPath when it names an existing folder, else
// empty (a folder removed since it was remembered is not offered).
QString startFolder(const QString &dirPath);

// The chosen folder, nothing when the user cancels (choosing the folder it
// started in is a choice). newFolder: offer the button that makes a folder.
std::optional<QString> pickFolder(QWidget *parent, const QString &title, const QString &dirPath,
                                  bool newFolder = true);

} // namespace folderpicker
