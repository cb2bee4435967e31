// Paints the four built-in tile pictures. The build makes this program
// (build/bin/draw-tile-pictures) and a test checks that the pictures in
// resources/pictures/ are what it paints; after changing a picture here, run
// from the repository root:
//   build/bin/draw-tile-pictures resources/pictures
// With --check FOLDER it paints in memory and compares with the files there.
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

// Main reads the folder and the mode from the command line into two globals, then passes each
// drawing function to paint(), which supplies the canvas and either saves the result or compares
// it with the stored file. The globals must therefore be set before the first paint() call. The
// drawing functions use fixed coordinates made for a 72 pixel square, so changing kSize alone
// crops the pictures or leaves a margin instead of scaling them.
constexpr int kSize = 72;

QString g_folder;
bool g_check = false;

bool paint(const char *name, const std::function<void(QPainter &)> &draw)
{
    QImage img(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds uninitialised pixels, so without this the background would be random and
    // the comparison would fail.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    const QString path = g_folder + QStringLiteral("/%1.png").arg(QLatin1String(name));
    if (g_check) {
        // Images in different formats do not compare equal, so the stored one is converted first.
        // A missing or unreadable file gives a null image, which differs as well and is reported
        // with the same message.
        const QImage stored = QImage(path).convertToFormat(img.format());
        if (stored != img) {
            std::fprintf(stderr, "%s is not what this program paints\n", qPrintable(path));
            return false;
        }
        return true;
    }
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void folder(QPainter &p)
{
    const QColor edge(150, 105, 10);
    p.setPen(QPen(edge, 2));
    // Back sheet with the tab.
    QPainterPath back;
    back.moveTo(6, 18);
    back.lineTo(26, 18);
    back.lineTo(31, 24);
    back.lineTo(66, 24);
    back.lineTo(66, 60);
    back.lineTo(6, 60);
    back.closeSubpath();
    p.setBrush(QColor(225, 170, 30));
    p.drawPath(back);
    // Front flap, slightly skewed so the folder looks open.
    QLinearGradient front(0, 30, 0, 62);
    front.setColorAt(0, QColor(255, 226, 100));
    front.setColorAt(1, QColor(240, 190, 40));
    QPainterPath flap;
    // Top and bottom edges are both 58 wide, with the top shifted 4 to the right (10 to 68 against
    // 6 to 64).
    flap.moveTo(10, 32);
    flap.lineTo(68, 32);
    flap.lineTo(64, 60);
    flap.lineTo(6, 60);
    flap.closeSubpath();
    p.setBrush(front);
    p.drawPath(flap);
}

void application(QPainter &p)
{
    QLinearGradient body(0, 8, 0, 64);
    body.setColorAt(0, QColor(120, 170, 235));
    body.setColorAt(1, QColor(40, 90, 180));
    p.setPen(QPen(QColor(25, 55, 120), 2));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(8, 8, 56, 56), 12, 12);
    // A 2 x 2 grid of small squares: "some program".
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 220));
    // The squares start at 19 and 38 and are 15 wide, which leaves a gap of 4 and ends at 53, so
    // the grid is centred on 36 like the body.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col)
            p.drawRoundedRect(QRectF(19 + col * 19, 19 + row * 19, 15, 15), 3, 3);
}

void url(QPainter &p)
{
    // The light centre lies up and left of the globe's centre (36, 36), which makes it look round.
    QRadialGradient sea(30, 28, 34);
    sea.setColorAt(0, QColor(140, 205, 255));
    sea.setColorAt(1, QColor(30, 100, 200));
    p.setPen(QPen(QColor(20, 60, 130), 2));
    p.setBrush(sea);
    const QRectF globe(8, 8, 56, 56);
    p.drawEllipse(globe);
    // Meridians and parallels.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(230, 245, 255), 1.5));
    p.drawEllipse(QRectF(22, 8, 28, 56));
    p.drawLine(QPointF(36, 8), QPointF(36, 64));
    p.drawLine(QPointF(8, 36), QPointF(64, 36));
    // At y 22, 14 above the centre of a circle of radius 28, the globe reaches from about 11.8 to
    // 60.2, so a line from 13 to 59 ends just inside the outline.
    p.drawLine(QPointF(13, 22), QPointF(59, 22));
    p.drawLine(QPointF(13, 50), QPointF(59, 50));
}

void javaMidlet(QPainter &p)
{
    // Steam.
    p.setPen(QPen(QColor(150, 150, 150), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        const qreal x = 24 + i * 10;
        QPainterPath s;
        s.moveTo(x, 26);
        s.cubicTo(x - 5, 20, x + 5, 16, x, 8);
        p.drawPath(s);
    }
    // Cup with handle and saucer.
    const QColor edge(90, 45, 20);
    p.setPen(QPen(edge, 2));
    p.setBrush(Qt::NoBrush);
    // The handle is drawn before the cup, whose body then hides its left part.
    p.drawEllipse(QRectF(48, 36, 14, 14));
    QLinearGradient cup(14, 0, 52, 0);
    cup.setColorAt(0, QColor(235, 235, 240));
    cup.setColorAt(1, QColor(190, 190, 200));
    p.setBrush(cup);
    QPainterPath body;
    body.moveTo(14, 30);
    body.lineTo(54, 30);
    body.cubicTo(54, 50, 46, 58, 34, 58);
    body.cubicTo(22, 58, 14, 50, 14, 30);
    p.drawPath(body);
    p.setBrush(QColor(120, 60, 25));
    p.drawEllipse(QRectF(14, 26, 40, 8));
    p.setBrush(QColor(200, 200, 210));
    // Drawn last so that the saucer covers the bottom of the cup, which reaches y 58.
    p.drawEllipse(QRectF(6, 56, 60, 9));
}

} // namespace

int main(int argc, char **argv)
{
    // Qt takes its own options, such as -platform, out of argc and argv here, so this comes before
    // the arguments are counted.
    QGuiApplication app(argc, argv);
    // Three arguments without --check first leave g_check false, so the next test expects 2, finds
    // 3 and prints the usage.
    g_check = argc == 3 && std::strcmp(argv[1], "--check") == 0;
    if (argc != (g_check ? 3 : 2)) {
        std::fprintf(stderr, "usage: draw-tile-pictures [--check] FOLDER\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[g_check ? 2 : 1]);
    bool ok = paint("folderimg", folder);
    // paint() stands left of && so that it still runs after an earlier failure, and one run
    // reports every picture that is wrong.
    ok = paint("appimg", application) && ok;
    ok = paint("urlico", url) && ok;
    ok = paint("jmidletimg", javaMidlet) && ok;
    return ok ? 0 : 1;
}
