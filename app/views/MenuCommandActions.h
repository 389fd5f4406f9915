#pragma once

#include <QList>

class QAction;
class QWidget;

namespace nulva {

class SettingsPresenting;

// The application menu's three commands as actions of one of Nulva's own windows (a tray
// program has no menu bar): About, Settings (Ctrl+Comma) and Help, titled in the interface
// language. The actions belong to window.
QList<QAction*> installMenuCommands(QWidget* window, SettingsPresenting& presenter);

} // namespace nulva
