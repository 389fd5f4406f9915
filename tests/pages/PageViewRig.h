#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <QString>
#include <QWidget>

#include "nudges/ExerciseCoordinating.h"
#include "tests/support/qt/Localized.h"
#include "pages/SettingsPresenting.h"

namespace nulva::test {

// Writes what the pages asked of the shell into one log, in order.
class RecordingCoordinator final : public ExerciseCoordinating {
public:
    explicit RecordingCoordinator(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    void close() override { m_log.push_back("close session"); }
    bool hasSession() const override { return false; }
    bool hasFinishedSession() const override { return false; }
    void start() override { m_log.push_back("start"); }
    void resumeSession() override {}
    void pauseForPopoverClose() override {}

private:
    std::vector<std::string>& m_log;
};

class RecordingPresenter final : public SettingsPresenting {
public:
    explicit RecordingPresenter(std::vector<std::string>& log)
        : m_log(log)
    {
    }
    bool hasWindow() const override { return false; }
    void closeWindow() override { m_log.push_back("close settings"); }
    void show(SettingsTab tab) override { m_log.push_back("show " + std::to_string(int(tab))); }

private:
    std::vector<std::string>& m_log;
};

// The text of a format key filled with value, as the views look it up (L gives a plain key's).
QString F(const char* key, std::int64_t value);

// Runs every eased change under root to its end and delivers what it posted.
void finishAnimations(QWidget& root);
// The popover's width and a window around a page.
QWidget* popoverWindow(QWidget* page);

} // namespace nulva::test
