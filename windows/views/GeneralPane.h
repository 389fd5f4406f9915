#pragma once

#include "windows/WindowServices.h"
#include "windows/views/PaneScaffold.h"

class QMessageBox;

namespace nulva {

class GeneralDisplaySection;
class GeneralStartupSection;
class NulvaDropdown;
class NulvaSecondaryButton;
class NulvaSwitch;
class WindowShell;

// The General pane: display, start-up, what the tray icon shows, the weekly summary, and
// clearing the history after a confirmation. A clear that leaves files behind says so.
class GeneralPane final : public PaneScaffold {
    Q_OBJECT

public:
    GeneralPane(const WindowServices& services, WindowShell& shell, QWidget* parent = nullptr);

    GeneralDisplaySection* displaySection() const { return m_display; }
    GeneralStartupSection* startupSection() const { return m_startup; }
    NulvaDropdown* statusTextPicker() const { return m_statusText; }
    NulvaSwitch* weeklySwitch() const { return m_weekly; }
    NulvaSecondaryButton* clearButton() const { return m_clear; }
    // The confirmation while it is shown.
    QMessageBox* confirmation() const;

private:
    void confirmClear();
    void clear();

    HistoryStore& m_history;
    GeneralDisplaySection* m_display;
    GeneralStartupSection* m_startup;
    NulvaDropdown* m_statusText;
    NulvaSwitch* m_weekly;
    NulvaSecondaryButton* m_clear;
};

} // namespace nulva
