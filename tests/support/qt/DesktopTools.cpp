#include "tests/support/qt/DesktopTools.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>

namespace nulva::test {

namespace {

constexpr int toolLimitMs = 20000;

} // namespace

QImage grabRoot(const QString& file)
{
    // On the test's own connection: one image request. A tool started per grab (and its PNG
    // written and read back) took seconds on a busy machine, longer than a veil stands.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    const QRect desktop = screen->virtualGeometry();
    QImage grab = screen->grabWindow(0, desktop.x(), desktop.y(), desktop.width(), desktop.height()).toImage();
    if (grab.isNull())
        return {};
    // Kept to look at: the fastest compression (quality 80 is zlib's level 1 in Qt's writer).
    grab.save(file, "PNG", 80);
    return grab;
}

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

QString xdotoolOutput(const QStringList& arguments)
{
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), arguments);
    if (!tool.waitForFinished(toolLimitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
}

QList<QSize> windowIconSizes(const QString& window)
{
    QProcess tool;
    tool.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_WM_ICON")});
    if (!tool.waitForFinished(toolLimitMs) || tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0)
        return {};
    QList<QSize> sizes;
    static const QRegularExpression picture(QStringLiteral("Icon \\((\\d+) x (\\d+)\\)"));
    for (auto it = picture.globalMatch(QString::fromUtf8(tool.readAllStandardOutput())); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        sizes.append(QSize(match.captured(1).toInt(), match.captured(2).toInt()));
    }
    return sizes;
}

} // namespace nulva::test
