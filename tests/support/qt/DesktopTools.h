#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace nulva::test {

// What the display tests look at and drive the desktop with (a grab, xdotool, xprop), under
// the display the test launcher started.

// The whole X screen (every monitor) as the root window holds it, also kept in file (PNG);
// null when the grab failed. Needs the application's connection to that display.
QImage grabRoot(const QString& file);
// Runs xdotool; whether it succeeded.
bool xdotool(const QStringList& arguments);
// What xdotool printed, trimmed; empty when it failed.
QString xdotoolOutput(const QStringList& arguments);
// The sizes of the pictures in a window's _NET_WM_ICON (window an X id as xdotool prints it),
// as xprop reads them; empty when it has none.
QList<QSize> windowIconSizes(const QString& window);

} // namespace nulva::test
