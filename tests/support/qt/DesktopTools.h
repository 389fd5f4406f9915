#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

namespace nulva::test {

// The X tools the display tests drive the desktop with (ImageMagick, xdotool), under the
// display the test launcher started.

// The whole X screen as `import -window root` grabs it, also kept in file (PNG); null when the
// grab failed.
QImage grabRoot(const QString& file);
// Runs xdotool; whether it succeeded.
bool xdotool(const QStringList& arguments);
// What xdotool printed, trimmed; empty when it failed.
QString xdotoolOutput(const QStringList& arguments);

} // namespace nulva::test
