/*
 * Stacks two ready-made sections, display and start-up, above a menu bar section and a data
 * section built here. Clearing the history takes two steps: the clear button opens a window-modal
 * box, and only that box's destructive button leads to the history store. The boxes open without
 * blocking and delete themselves on closing, so the pane holds no pointer to them and finds the
 * confirmation by its object name.
 */
#include "windows/views/GeneralPane.h"

#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include "posture/HistoryStore.h"
#include "posture/PostureSettings.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "windows/SettingsOptions.h"
#include "windows/views/GeneralSections.h"
#include "windows/views/Localized.h"
#include "windows/views/SettingsDropdown.h"
#include "windows/views/SettingsToggle.h"

namespace nulva {

namespace {

// Start of the object names inside the two shared sections, giving for example
// settings.general.appearancePicker.
constexpr const char* prefix = "settings.general";

// A window-modal message over the pane, gone when answered.
QMessageBox* message(QWidget* over, const char* identifier, QMessageBox::Icon icon, const QString& text)
{
    // The parent is the window rather than the pane, so the whole window is blocked and a search
    // from the window finds the box. NoButton leaves the buttons to the caller.
    auto* box = new QMessageBox(icon, over->window()->windowTitle(), text, QMessageBox::NoButton, over->window());
    box->setObjectName(QString::fromLatin1(identifier));
    // Closing the box deletes it, so callers must not keep the pointer once it has been opened.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    return box;
}

} // namespace

GeneralPane::GeneralPane(const WindowServices& services, WindowShell& shell, QWidget* parent)
    : PaneScaffold(localized("settings.tab.general"), std::nullopt, parent)
    , m_history(services.history)
    , m_display(new GeneralDisplaySection(QString::fromLatin1(prefix), shell))
    , m_startup(new GeneralStartupSection(QString::fromLatin1(prefix), std::nullopt, shell))
    , m_clear(new NulvaSecondaryButton(localized("settings.data.clear")))
{
    setObjectName(QStringLiteral("settings.pane.general"));
    PostureSettings& settings = services.settings;
    addContent(m_display);
    addContent(m_startup);

    auto* menuBar = new SettingsSection(localized("settings.section.menuBar"), std::nullopt, true);
    m_statusText = makeSettingsDropdown<StatusItemText>(statusTextOptions(), QStringLiteral("settings.general.statusText"),
                                                        settings.statusText,
                                                        [&settings](StatusItemText value) { settings.setStatusText(value); });
    menuBar->contentLayout()->addWidget(new SettingRow("menubar.rectangle", localized("settings.general.statusText"),
                                                       localized("settings.general.statusText.detail"), m_statusText));
    addContent(menuBar);

    auto* data = new SettingsSection(localized("settings.section.data"), std::nullopt, true);
    m_weekly = makeSettingsToggle(localized("settings.data.weekly"), QStringLiteral("settings.data.weekly"),
                                  settings.weeklySummary, [&settings](bool on) { settings.setWeeklySummary(on); });
    data->contentLayout()->addWidget(new SettingRow("chart.bar.doc.horizontal", localized("settings.data.weekly"),
                                                    localized("settings.data.weekly.detail"), m_weekly));
    data->contentLayout()->addWidget(new SettingsDivider);
    m_clear->setObjectName(QStringLiteral("settings.data.clear"));
    // The button clears nothing itself; it only leads to the question.
    connect(m_clear, &QPushButton::clicked, this, &GeneralPane::confirmClear);
    data->contentLayout()->addWidget(new SettingRow("calendar", localized("settings.data.history"),
                                                    localized("settings.data.history.detail"), m_clear));
    addContent(data);
}

QMessageBox* GeneralPane::confirmation() const
{
    // The search covers the window's whole tree and gives null when there is no such box, so
    // callers must check the result.
    return window()->findChild<QMessageBox*>(QStringLiteral("settings.data.clear.confirm"));
}

void GeneralPane::confirmClear()
{
    QMessageBox* box = message(this, "settings.data.clear.confirm", QMessageBox::Warning,
                               localized("settings.data.clear.confirm"));
    box->setInformativeText(localized("settings.data.clear.message"));
    QPushButton* clear = box->addButton(localized("settings.data.clear.action"), QMessageBox::DestructiveRole);
    clear->setObjectName(QStringLiteral("settings.data.clear.action"));
    QPushButton* cancel = box->addButton(localized("common.cancel"), QMessageBox::RejectRole);
    cancel->setObjectName(QStringLiteral("common.cancel"));
    // Cancel is both the default and the escape button, so a quick Return or Escape leaves the
    // history alone.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    // Connected to the destructive button itself rather than to the closing of the box, so closing
    // it in another way clears nothing.
    connect(clear, &QPushButton::clicked, this, &GeneralPane::clear);
    box->open();
}

void GeneralPane::clear()
{
    // Success is silent: the method returns here, and only a failed clear opens a second box.
    if (m_history.clearAll())
        return;
    // Files the user asked to be rid of are still there: say so rather than seem done.
    QMessageBox* box = message(this, "settings.data.clear.failed", QMessageBox::Critical,
                               localized("settings.data.clear.failed"));
    box->addButton(localized("common.ok"), QMessageBox::AcceptRole)->setObjectName(QStringLiteral("common.ok"));
    box->open();
}

} // namespace nulva
