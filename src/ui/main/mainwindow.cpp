// MainWindow: construction, settings in and out, and the window-wide events.
#include "ui/main/mainwindow.h"

#include "base/version.h"
#include "options/uitexts.h"
#include "ui/messagebox.h"
#include "ui/online/onlinecontroller.h"

#include <QCloseEvent>
#include <QKeyEvent>

// buildUi() has to run before applySettings(), which writes into the grid's options. The
// update-check lambda is connected earlier but reads checkUpdateAction only when the signal
// arrives, so no check may report before the controls exist.
MainWindow::MainWindow(AppContext &app, QWidget *parent)
    : QMainWindow(parent)
    , m_app(app)
{
    setObjectName(QStringLiteral("TForm1"));
    setWindowTitle(QStringLiteral("Quillon"));
    m_online = new OnlineController(app, this);
    // A running check says on its menu item that a press stops it.
    connect(m_online, &OnlineController::updateCheckRunning, this, [this](bool running) {
        checkUpdateAction->setText(running ? extra("TForm1.StopUpdateCheck")
                                           : str(ui::text::CheckForNewVersion));
    });
    connect(&m_phoneIcons, &PhoneIconPictures::imagesArrived, this,
            &MainWindow::showArrivedPhoneIcons);
    buildUi();
    applyCaptions();
    // The title follows every change of the document, by whatever window.
    connect(&app.session.announcer(), &SessionAnnouncer::changed, this,
            [this](SessionChanges) { refreshTitle(); });
    applySettings(app.settings, app.loaded.extendedMode);
}

void MainWindow::applySettings(const Settings &s, bool extended)
{
    applyViewSettings(s);
    resize(s.mainWidth, s.mainHeight);
    move(s.mainLeft, s.mainTop);
    setExtendedMode(extended);
}

// Stores the values in the grid's own options through a reference and the selection's look in this
// window's members; nothing here rebuilds tiles already shown.
void MainWindow::applyViewSettings(const Settings &s)
{
    GridOptions &o = tileGrid->options();
    o.geometry.iconSize = s.iconSize;
    o.automaticSize = s.iconSizeChoice == IconSizeChoice::Automatic;
    o.automaticPerRow = s.iconsPerRow == IconsPerRowChoice::Automatic;
    // Automatic starts from three per row, with the flag above telling it from a fixed three. A
    // custom count of 0 or less becomes 1.
    switch (s.iconsPerRow) {
    case IconsPerRowChoice::Three:
    case IconsPerRowChoice::Automatic:
        o.geometry.perRow = 3;
        break;
    case IconsPerRowChoice::Four:
        o.geometry.perRow = 4;
        break;
    case IconsPerRowChoice::Custom:
        o.geometry.perRow = std::max(1, s.customIconsPerRow);
        break;
    }
    o.border = s.border;
    o.captionFont = s.iconLabelFont;
    o.captionFontSize = s.iconLabelFontSize;
    o.scrollSpeed = s.scrollSpeed;
    m_selectionColor = s.selectionColor;
    m_selectionSize = s.selectionSize;
    m_headerColor = s.selectionHeaderColor;
}

// Starts from a copy of the current settings, so whatever the window does not hold keeps its
// value. Size without the frame and position with it are what resize() and move() take back in
// applySettings().
Settings MainWindow::collectSettings() const
{
    Settings s = m_app.settings;
    s.mainWidth = width();
    s.mainHeight = height();
    s.mainTop = y();
    s.mainLeft = x();
    const GridOptions &o = tileGrid->options();
    // Under the other choices the grid's current size is not written back, and the stored one
    // stays.
    if (s.iconSizeChoice == IconSizeChoice::Custom)
        s.iconSize = o.geometry.iconSize;
    return s;
}

// Returning true swallows the event; branches that do not return let it go on, so one key release
// in the text pane can both notice hand edits and update the position label.
bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    // Done on release because the line edit's own handling of the press places the caret and would
    // drop the selection.
    if (watched == searchBox && event->type() == QEvent::MouseButtonRelease) {
        searchBox->selectAll();
        return false;
    }
    // The cast relies on m_searchMemos holding nothing but QPlainTextEdit objects. When no search
    // uses the Enter, it goes on and the editor handles it normally.
    if (event->type() == QEvent::KeyPress &&
        (watched == textPane || m_searchMemos.contains(watched))) {
        const auto *ke = static_cast<QKeyEvent *>(event);
        if ((ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) &&
            findNextInText(static_cast<QPlainTextEdit *>(watched)))
            return true; // find next swallows the line break
    }
    if (watched == textPane && event->type() == QEvent::KeyRelease)
        noticeHandEdits();
    // Mouse events of a scroll area reach its viewport, while key events reach the pane itself, so
    // both objects are compared in this filter.
    if (watched == textPane->viewport() && event->type() == QEvent::MouseButtonPress &&
        tileGrid->frameVisible())
        tileGrid->setFrameStyle(TileGrid::FrameStyle::Grab);
    // Tab moves between the path box and the grid.
    if (event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
        if (watched == pathBox) {
            tileGrid->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == tileGrid) {
            pathBox->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    // The position label follows the caret when the user moves it in the pane.
    if ((watched == textPane || watched == textPane->viewport()) &&
        (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) &&
        !m_app.document.text().isEmpty()) {
        // On release the caret has already moved. Its pane position is mapped back to one in the
        // document before it is shown.
        positionLabel->setText(
            m_app.strings.extra(QStringLiteral("TForm1.PositionInText")) + u' ' +
            QString::number(m_paneMap.fromPane(textPane->textCursor().position())));
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::changeEvent(QEvent *e)
{
    // A one-digit default language number is shown and used as "01".
    if (e->type() == QEvent::ActivationChange && isActiveWindow()) {
        // Works on a copy and applies it only when needed: "5" becomes "05", whose length of 2
        // keeps later activations from changing it again. The length test also guards at(0)
        // against an empty string.
        Settings settings = m_app.settings;
        if (settings.defLngId.size() == 1 && settings.defLngId.at(0).isDigit()) {
            settings.defLngId.prepend(QLatin1Char('0'));
            m_app.session.applySettings(settings);
        }
    }
    QMainWindow::changeEvent(e);
}

void MainWindow::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_Menu && tileGrid->count() > 0) {
        // The menu opens at the tile's centre, as a key press has no mouse position. Without a
        // selected tile the key is still consumed.
        if (MenuItemView *t = tileGrid->tile(tileGrid->selectedIndex()))
            tileContextMenu(t->index(), t->mapToGlobal(t->rect().center()));
        return;
    }
    QMainWindow::keyPressEvent(e);
}

// The question comes first, so a cancelled close leaves settings, temporary folder and online work
// untouched.
void MainWindow::closeEvent(QCloseEvent *e)
{
    if (!askToSaveChanges()) {
        e->ignore();
        return;
    }
    // The save below writes m_app.settings, so the window's size and place go into the session
    // first. A failed save only warns; the window still closes.
    m_app.session.applySettings(collectSettings());
    if (const Status saved = settingsfile::saveSettings(m_app.dataFolder, m_app.settings); !saved)
        MessageBox::warn(this, m_app.strings, saved);
    // A folder left behind is unlocked now and cleaned up by the next start.
    (void)m_app.temp.remove();
    m_online->shutdown();
    emit closing();
    e->accept();
}

// Start-up write problems take precedence over the update message, and all of them share one box.
// "/u" is a marker and is never opened as a path.
void MainWindow::startUp(const QString &firstArgument)
{
    const bool updated = firstArgument == QLatin1String("/u");
    QStringList problems;
    for (const Message &problem : m_app.startup.writeProblems)
        problems << m_app.strings.text(problem);
    if (!problems.isEmpty())
        MessageBox::warn(this, m_app.strings, problems.join(u'\n'));
    else if (updated) // the self-update finished
        MessageBox::inform(this, m_app.strings,
                           str(ui::text::UpdateFinished) + QStringLiteral(QUILLON_VERSION));
    // One box at most: the rest of the start-up's questions wait in the
    // status row.
    m_online->beginStartup(!m_app.startup.writeProblems.isEmpty() || updated);
    // Opening the file stays between beginStartup() and endStartup(), so questions it raises fall
    // within the start-up phase.
    m_online->atStartup();
    if (!firstArgument.isEmpty() && !updated)
        openPath(firstArgument);
    m_online->endStartup();
}
