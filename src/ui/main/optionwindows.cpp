// MainWindow and the options windows: the menu items that open them and the
// settings that take effect in the grid and the text pane at once.
#include "ui/main/mainwindow.h"
#include "ui/options/associationswindow.h"

#include <QMenuBar>

void MainWindow::attachOptionWindows(SettingsWindow *settings, AssociationsWindow *associations)
{
    m_settingsWindow = settings;
    m_associationsWindow = associations;
    settingsAction = new QAction(QStringLiteral("&Settings"), this);
    settingsAction->setObjectName(QStringLiteral("mSettings"));
    menuBar()->insertAction(helpMenu->menuAction(), settingsAction);
    connect(settingsAction, &QAction::triggered, this, &MainWindow::openSettings);

    connect(settings, &SettingsWindow::changed, this, &MainWindow::onOptionChanged);
    connect(settings, &SettingsWindow::searchTextChosen, this, &MainWindow::setSearchText);
    connect(settings, &SettingsWindow::dialectChosen, this, [this](MenuDialect dialect) {
        // The chosen tag form holds for the open text at once, and for the
        // next reading of a text (Apply or open).
        setDialectFixedByHand(true);
        m_app.session.setFixedDialect(true);
        m_app.session.selectDialect(dialect == MenuDialect::Matrix);
        if (!m_app.document.text().isEmpty())
            onRefreshClicked();
    });
    connect(settings->dialectByHandBox, &QCheckBox::toggled, this, [this](bool fixed) {
        setDialectFixedByHand(fixed);
        m_app.session.setFixedDialect(fixed);
    });
}

void MainWindow::showAssociations()
{
    if (!m_associationsWindow)
        return;
    placeNearThis(m_associationsWindow);
    m_associationsWindow->show();
    m_associationsWindow->raise();
}

void MainWindow::openSettings()
{
    if (!m_settingsWindow)
        return;
    if (!m_settingsWindow->isVisible()) {
        (void)m_settingsWindow->reloadNameList(); // a missing list keeps the shown one
        m_settingsWindow->move(x() + 50, y() + 50);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

void MainWindow::onOptionChanged(SettingsWindow::Change change)
{
    applyViewSettings(m_app.settings);
    switch (change) {
    case SettingsWindow::Change::Layout:
        rebuildTiles();
        break;
    case SettingsWindow::Change::Language:
        refreshEditMenu(); // its texts carry the command names, no pack key reaches them
        // The root's title is an interface text ("Корневая папка").
        if (!m_app.document.text().isEmpty()) {
            folderTitle->setText(folderTitleAfterUp());
            folderTitle->setToolTip(folderTitle->text());
        }
        [[fallthrough]];
    case SettingsWindow::Change::Captions:
    case SettingsWindow::Change::Names:
    case SettingsWindow::Change::Pictures:
        // Captions are built by the scan: the new font, names or texts show.
        if (!m_app.document.text().isEmpty())
            onRefreshClicked();
        break;
    case SettingsWindow::Change::Selection:
        m_lastHighlight = {-1, -1};
        tileSelected(tileGrid->selectedIndex());
        break;
    case SettingsWindow::Change::Scroll:
    case SettingsWindow::Change::Saving:
        break; // read where they are used
    }
}
