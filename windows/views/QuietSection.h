#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QDialog>
#include <QRectF>
#include <QWidget>

#include "posture/QuietApp.h"

class QHideEvent;
class QListWidget;
class QListWidgetItem;
class QPushButton;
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
    QWidget* icon() const { return m_icon; }

private:
    QWidget* m_icon;
    NulvaTertiaryButton* m_remove;
};

// The installed applications to choose from, several at once; the ids come out in the order
// they were ticked. A click anywhere on a row ticks or unticks it; the add button is enabled
// only while something is ticked.
class QuietAppChooser final : public QDialog {
    Q_OBJECT

public:
    // A row: a gap, the box, a gap, the icon, a gap, the name.
    static constexpr int rowHeight = 36;
    static constexpr int gap = 10;
    static constexpr int boxSide = 16;
    static constexpr qreal boxRadius = 4;
    static constexpr qreal boxBorder = 1.5;
    static constexpr int iconSide = 24;
    static constexpr qreal hoverRadius = 6;

    QuietAppChooser(const InstalledApplicationsIndex& index, QWidget* parent = nullptr);

    QListWidget* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    // The row of the application of id; null when it is not listed.
    QListWidgetItem* item(const std::string& id) const;
    // Ticks the application of id, as a click on its row does.
    void choose(const std::string& id);
    const std::vector<std::string>& chosen() const { return m_chosen; }

    // Where a row of the list draws its box and its icon.
    static QRectF boxRect(const QRect& row);
    static QRectF iconRect(const QRect& row);

private:
    QListWidget* m_list;
    QPushButton* m_add = nullptr;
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
