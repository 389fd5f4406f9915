#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "posture/QuietApp.h"

class QHideEvent;
class QListWidget;
class QShowEvent;
class QVBoxLayout;

namespace nulva {

class InstalledApplications;
class InstalledApplicationsIndex;
class NulvaSecondaryButton;
class NulvaSwitch;
class NulvaTertiaryButton;
class OffDimming;
class PostureSettings;
class ThemedLabel;

// One application of the quiet-apps list: its icon, its name and a remove button.
class QuietAppRow final : public QWidget {
    Q_OBJECT

public:
    static constexpr int iconSide = 26;

    QuietAppRow(const QuietApp& app, std::function<void()> onRemove, QWidget* parent = nullptr);

    NulvaTertiaryButton* removeButton() const { return m_remove; }

private:
    NulvaTertiaryButton* m_remove;
};

// The installed applications to choose from, several at once; the ids come out in the order
// they were ticked.
class QuietAppChooser final : public QDialog {
    Q_OBJECT

public:
    QuietAppChooser(const InstalledApplicationsIndex& index, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    // Ticks the application of id, as a click on its box does.
    void choose(const std::string& id);
    const std::vector<std::string>& chosen() const { return m_chosen; }

private:
    QListWidget* m_list;
    std::vector<std::string> m_chosen;
};

// When nudges stay quiet: during calls in the listed applications (the list and its add row
// dimmed and out of use while that is off), and while another application is in full screen.
// The list shows the stored ids that resolve to installed desktop entries; the others stay
// stored. The installed applications are read again (when changed) each time it is shown.
class QuietSection final : public QWidget {
    Q_OBJECT

public:
    QuietSection(PostureSettings& settings, InstalledApplications& applications, QWidget* parent = nullptr);
    ~QuietSection() override;

    NulvaSwitch* callsSwitch() const { return m_calls; }
    NulvaSwitch* fullScreenSwitch() const { return m_fullScreen; }
    QWidget* appsBlock() const { return m_block; }
    const OffDimming* dimming() const { return m_dimming; }
    ThemedLabel* addText() const { return m_addText; }
    NulvaSecondaryButton* addButton() const { return m_add; }
    const std::vector<QuietApp>& shownApps() const { return m_shown; }
    // The chooser while it is open.
    QuietAppChooser* chooser() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildList();
    void openChooser();

    PostureSettings& m_settings;
    InstalledApplications& m_applications;
    NulvaSwitch* m_calls;
    NulvaSwitch* m_fullScreen;
    QWidget* m_block;
    OffDimming* m_dimming;
    QVBoxLayout* m_rows;
    ThemedLabel* m_addText;
    NulvaSecondaryButton* m_add;
    std::vector<QuietApp> m_shown;
};

} // namespace nulva
