// MainWindow's item properties and hidden-UID editor entry points.
#include "ui/edits/propertieswindow.h"
#include "ui/main/mainwindow.h"
#include "ui/mif/mifmanagerwindow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/persistence/hiddenuidwindow.h"

// The tests run in order, so the question about hand edits comes up just for a single valid tile.
// A true answer from confirmHandEdits ends the command: the text may have been applied and the
// tiles rebuilt, and index could then mean another tile.
void MainWindow::showProperties()
{
    const int index = tileGrid->selectedIndex();
    if (index < 0 || index >= m_app.scanner.tiles().size() ||
        !tileGrid->multiSelection().isEmpty() || confirmHandEdits())
        return;
    PropertiesWindow window(m_app, m_app.session.shownFolder(), index, captionOf(index), this);
    window.chooseFromMif = [this](PropertiesWindow &properties) {
        MifManagerWindow *mif = mifManager();
        // One hand-over per pick; the connection ends with the dialog.
        disconnect(mif, &MifManagerWindow::iconChosen, &properties, nullptr);
        connect(mif, &MifManagerWindow::iconChosen, &properties,
                [&properties](const mifwork::ChosenIcon &chosen, const QImage &picture,
                              MifManagerWindow::Caller caller) {
                    // The MIF window serves other callers too, so a pick started elsewhere must
                    // not land in this dialog.
                    if (caller == MifManagerWindow::Caller::Properties)
                        properties.takeChosenIcon(chosen.iconFile, chosen.iconId, chosen.maskId,
                                                  picture);
                });
        mif->startChoosing(properties.iconFileBox->currentText(),
                           MifManagerWindow::Caller::Properties);
    };
    window.autosync = [this](const QString &key) { m_online->afterTilePicture(key); };
    window.iconArchiveLock = &m_online->sharedFiles().iconArchiveLock();
    window.move(pos() + QPoint(40, 150));
    window.exec();
    const PropertiesWindow::Outcome &o = window.outcome();
    // Renaming takes over here and skips the rebuild below.
    if (o.renameRequested) {
        renameSelected();
        return;
    }
    if (!o.textChanged && !o.hidingChanged && !o.pictureChanged)
        return;
    // Greying, hiding and pictures all follow from a fresh build of the tiles.
    showEditResult(index, tileGrid->frameStyle(), false);
}

void MainWindow::showHiddenEditor()
{
    // Built on first use and then reused, with the main window as parent. The callbacks are
    // therefore set once and must stay valid for the window's whole life.
    if (!m_hiddenWindow) {
        m_hiddenWindow = new HiddenUidWindow(m_app, this);
        m_hiddenWindow->listsChanged = [this] { rebuildTiles(); };
        m_hiddenWindow->confirmReplacing = [this](const opening::OpenTarget &target) {
            return askBeforeReplacing(target);
        };
    }
    // An editor that is already open but covered comes to the front and takes the focus.
    m_hiddenWindow->show();
    m_hiddenWindow->raise();
    m_hiddenWindow->activateWindow();
}
