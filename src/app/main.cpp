// quillon: the editor. Creates the program-wide objects and the main window.
#include "options/namesync.h"
#include "platform/datafolder.h"
#include "session/appcontext.h"
#include "ui/main/mainwindow.h"
#include "ui/online/onlinecontroller.h"
#include "ui/online/onlinenamesync.h"
#include "ui/options/associationswindow.h"
#include "ui/options/languageapplier.h"
#include "ui/options/settingswindow.h"
#include "ui/windowplacer.h"

#include <QApplication>
#include <QScreen>
#include <QTimer>

// Locals are destroyed in reverse order, so the window goes before the placer, language applier
// and AppContext declared ahead of it, and QApplication goes last. Keep that order when adding
// objects the window refers to.
int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));

    settingsfile::Machine machine;
    // Without a primary screen, the screen fields of machine keep their initial values.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        machine.screenWidth = screen->geometry().width();
        machine.screenHeight = screen->geometry().height();
        machine.workAreaHeight = screen->availableGeometry().height();
    }
    machine.systemLanguage = QLocale::system().language();

    AppContext app;
    app.load(platform::resolveDataFolder(), machine, platform::defaultsFolder());
    // Every window takes the chosen language's texts when it is shown.
    LanguageApplier language(app.strings);
    // Every window opens where it was closed, inside the screen's work area.
    WindowPlacer placer;
    MainWindow window(app);
    // Created before the option windows because SettingsWindow takes it by reference; passing the
    // window as parent leaves its deletion to Qt.
    auto *nameSync = new OnlineNameSync(window.online()->sync(), window.online()->sharedFiles(),
                                        app.strings, &window);
    window.attachOptionWindows(
        new SettingsWindow(app, *nameSync, language, &window),
        new AssociationsWindow(
            app.strings, associations::Places::forUser(QCoreApplication::applicationFilePath()),
            &window));
    window.show();

    const QStringList args = qapp.arguments().mid(1);
    // The timer fires only once exec() runs the event loop, after show(). The window is its
    // context object, so the call is dropped if the window is gone, and args is captured by value.
    QTimer::singleShot(100, &window, [&window, args] {
        window.startUp(args.isEmpty() ? QString() : args.first());
    });
    return qapp.exec();
}
