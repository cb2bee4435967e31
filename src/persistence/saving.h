// Writing the open menu document back to disk in one of its three forms (the
// phone's folder structure, a zip archive of it, or a plain XML file with the
// DTD files beside it), together with its companions: the hidden-UID file,
// the DTD languages and the staged MIF packs. Nothing here asks the user: the
// window asks for the folder or file name and passes the answer in, and shows
// what the report says.
#pragma once

#include "base/result.h"
#include "document/menudocument.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>

struct DtdLanguage;
class HiddenUidList;
class InstanceTempFolder;
struct Settings;

namespace saving {

enum class SaveForm { FolderStructure, ZipArchive, PlainXml };

inline const QString kModifiedComment = QStringLiteral("<!--This file modified by Quillon-->");
inline const QString kMatrixZipName = QStringLiteral("My_MatrixMenu.zip");
inline const QString kAppshellZipName = QStringLiteral("My_AppShellMenu.zip");
// Asked after a plain XML save when the hidden-UID file has changed (OK, Cancel);
// OK runs the hidden-UID editor's own save.
Message hiddenUidQuestion();

// Asked before opening a hidden-UID file over unsaved edits of the hidden-UID
// text (Yes, No, Cancel); the menu is not replaced, so it is not asked about.
Message hiddenUidUnsavedQuestion();

// One localisation language to write: its code (the language folder's name,
// such as 01 or 101) and the DTD file's lines.
struct DtdFile
{
    QString code;
    QStringList lines;
    // The written form when it is known already (a file read unchanged);
    // empty: made from the lines.
    QByteArray bytes = {};
    // From the catalogue's form: the first line is the code, the rest the file.
    static DtdFile fromLanguageLines(const QStringList &languageLines);
    // A language of the open catalogue, with the bytes it was read from while
    // they are still its written form.
    static DtdFile of(const DtdLanguage &language);
    QByteArray fileBytes() const;
};

// The zip form's notice when it kept entries of the archive it saved over.
Message keptEntriesNotice(int kept);

// What is written besides the menu text.
struct SaveCompanions
{
    QList<DtdFile> dtds;
    // Phone paths relative to the phone's root, such as Resource\apps\a.mif;
    // each is staged under stagingFolder with the same relative path.
    QStringList mifList;
    QString stagingFolder;
    // The hidden-UID list a conversion replaced, kept on request: written as
    // 101F8847.old.txt beside the hidden-UID file (in its UTF-16 form).
    QString keptHiddenList = {};
};

struct [[nodiscard]] SaveReport
{
    // Success: the menu file or archive was written (only then is the
    // modified flag clear). Failure: nothing was saved, and the message is
    // SaveNothing or the write error.
    Status status = Status::failure(Message(msg::SaveNothing));
    // What the path box shows afterwards: the menu file or the archive.
    QString path;
    // The notice lines: where the plain XML form wrote, what the zip form
    // kept; empty when there is nothing to tell.
    QList<Message> notice;
    // Companions that could not be written (DTD languages, MIF packs, the
    // hidden-UID file), one each.
    QList<Message> failures;
    // Plain XML form: the hidden-UID file changed and nobody named a place for
    // it, so the window asks hiddenUidQuestion() and on OK runs the editor's save.
    bool askToSaveHiddenUids = false;
    // Zip form: the entries of the archive saved over that this save did not
    // write and kept as they were (0 for a new archive).
    int keptEntries = 0;

    // The lines of the one message the window shows after the save; empty
    // when none is due.
    QList<Message> userMessage() const;
};

// Folder structure wins over zip; both off gives plain XML.
SaveForm chooseSaveForm(const Settings &settings);

// True when the menu text holds anything but blanks and control characters.
bool hasContent(const MenuDocument &document);

// The menu file's bytes: the modified-by comment when the text does not name
// the program (as the second line after an XML declaration, else the first),
// every line ended by CR LF, UTF-8 without byte-order mark.
QByteArray menuFileBytes(QStringView text);
QByteArray menuFileBytes(const QString &text);
// The same for the document; an unedited file's own bytes are used when they
// already are UTF-8 with CR LF lines, so the text is not encoded again.
QByteArray menuFileBytes(const MenuDocument &document);
// A range of a buffer that is shared, not copied, to cut it out.
struct BytePiece
{
    QByteArray buffer;
    qsizetype from = 0;
    qsizetype length = -1; // to the end

    QByteArrayView view() const
    {
        return QByteArrayView(buffer).sliced(from, length < 0 ? buffer.size() - from : length);
    }
};
// The same bytes as pieces to be written one after another.
QList<BytePiece> menuFilePieces(const MenuDocument &document);
// A DTD file's bytes: the lines, each followed by CR LF, UTF-8 without mark.
QByteArray dtdFileBytes(const QStringList &lines);

// Appends ".ext" when path's file name has no extension.
QString withDefaultExtension(const QString &path, const QString &ext);

// What the save dialog starts with.
struct FileProposal
{
    // (display text, mask) pairs in the dialog's order, "all" last.
    QList<std::pair<QString, QString>> fileTypes;
    QString startFolder;
    // A full path, or a bare name when no folder is known.
    QString fileName;
    // The types as a QFileDialog name filter ("*.zip (*.zip);;all (*.*)").
    QString nameFilter() const;
};
FileProposal proposeZipTarget(const MenuDocument &document);
FileProposal proposeXmlTarget(const MenuDocument &document);

// The three forms. Each refuses an empty document with SaveNothing, writes
// the menu file (or archive) first and stops when that fails, leaving the old
// file whole and the modified flag as it was. On success the document's path
// becomes the written file and its modified flag is cleared.
//
// Under chosenFolder: Private\200113dd\content\matrixmenudata.xml or
// Private\101f4cd2\content\appshelldata.xml, the DTDs in content\<code>\, the
// hidden-UID file in Private\10202be9\ when its changed flag is set, the MIF
// packs under chosenFolder. Existing folders are reused in their own spelling.
SaveReport saveFolderStructure(MenuDocument &document, HiddenUidList &hidden,
                               const SaveCompanions &companions, const QString &chosenFolder);
// The same layout as one archive (content folder 101F4CD2 for appshell); the
// hidden-UID file goes in when its changed flag is set or its text differs
// from both templates, and never when it is empty. ".zip" is appended to a
// name without extension.
SaveReport saveZipArchive(MenuDocument &document, HiddenUidList &hidden,
                          const SaveCompanions &companions, const QString &zipPath);
// The XML file (".xml" appended to a name without extension), the DTDs in
// dtd\<code>\ beside it, the MIF packs under the phone dump's root when the
// file lies in one, else beside it. A changed hidden-UID file is written to
// hiddenUidPath when one is given, else the report asks the window to offer
// it; its changed flag is cleared only once the file was written.
SaveReport savePlainXml(MenuDocument &document, HiddenUidList &hidden,
                        const SaveCompanions &companions, const QString &xmlPath,
                        const QString &hiddenUidPath = {});
// Runs the form with target (the chosen folder, archive or XML file).
SaveReport saveDocument(SaveForm form, MenuDocument &document, HiddenUidList &hidden,
                        const SaveCompanions &companions, const QString &target,
                        const QString &hiddenUidPath = {});

// Where the hidden-UID file is proposed to go: its own file when it has one,
// else 101F8847.txt beside the menu file (or bare).
QString proposeHiddenUidPath(const HiddenUidList &hidden, const MenuDocument &document);
// Writes the hidden-UID file where the user chose (the plain XML form's offer)
// and clears its changed flag only when the file was written.
Status saveHiddenUidFile(HiddenUidList &hidden, const QString &path);

// Whether closing, reloading or exiting must ask about unsaved work: the
// document is modified, or the user edited the hidden-UID text since it was
// last loaded or saved.
bool hasUnsavedWork(const MenuDocument &document, const HiddenUidList &hidden);

// Closing the document (after the question): the document is emptied and the
// contents of the temporary folder go (the folder itself and its lock stay).
Status closeDocument(MenuDocument &document, InstanceTempFolder &temp);

} // namespace saving
