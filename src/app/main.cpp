// quillon: the editor. Creates the program-wide objects and the main window.
#include "persistence/appcontext.h"
#include "persistence/mainwindow.h"
#include "platform/datafolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QTimer>

int main(int argc, char **argv)
{
    QApplication qapp(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quillon"));
    AppContext app;
    app.load(platform::resolveDataFolder());
    TForm1 window(app);
    window.show();
    const QStringList args = qapp.arguments().mid(1);
    QTimer::singleShot(100, &window, [&window, args] {
        for (const QString &arg : args) {
            if (arg.compare(QLatin1String("/u"), Qt::CaseInsensitive) == 0)
                continue;
            if (QFileInfo(arg).isFile())
                window.OpenXMLFile(arg);
            break;
        }
    });
    return qapp.exec();
}
