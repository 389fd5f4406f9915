#include "tests/support/qt/DesktopTools.h"

#include <QProcess>

namespace nulva::test {

namespace {

constexpr int toolLimitMs = 20000;

} // namespace

QImage grabRoot(const QString& file)
{
    QProcess import;
    import.start(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
    if (!import.waitForFinished(toolLimitMs) || import.exitStatus() != QProcess::NormalExit || import.exitCode() != 0)
        return {};
    return QImage(file, "PNG");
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

} // namespace nulva::test
