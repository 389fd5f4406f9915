/*
 * Builds two settings sections on top of the shell. The display section hands the chosen
 * appearance to the shell at once and the chosen language through the event queue. The start-up
 * section has two modes, fixed at construction: with a pending switch it edits just that value,
 * and without one it follows three login item values and recomputes its row from them. In the
 * second mode, showing the section also refreshes the login item and registers an activation
 * observer, which is released when the section is hidden.
 */
#include "windows/views/GeneralSections.h"

#include <QCoreApplication>
#include <QHideEvent>
#include <QMetaObject>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/appkit/AppPort.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/SettingRow.h"
#include "ui/theme/SettingsSection.h"
#include "windows/SettingsOptions.h"
#include "windows/StartupRow.h"
#include "windows/WindowShell.h"
#include "windows/views/Bindings.h"
#include "windows/views/ControlGroup.h"
#include "windows/views/Localized.h"
#include "windows/views/SettingsDropdown.h"
#include "windows/views/SettingsToggle.h"

namespace nulva {

namespace {

QVBoxLayout* bareColumn(QWidget* owner)
{
    auto* column = new QVBoxLayout(owner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace

GeneralDisplaySection::GeneralDisplaySection(const QString& idPrefix, WindowShell& shell, QWidget* parent)
    : QWidget(parent)
{
    auto* section = new SettingsSection(localized("settings.section.display"), std::nullopt, true);
    bareColumn(this)->addWidget(section);
    m_appearance = makeSettingsDropdown(appearanceOptions(), idPrefix + QStringLiteral(".appearancePicker"),
                                        shell.appearance(),
                                        [&shell](const std::string& value) { shell.setAppearance(value); });
    // A new language builds the whole window again, this dropdown too: it is stored once the
    // dropdown's menu is done.
    m_language = makeSettingsDropdown(languageOptions(), idPrefix + QStringLiteral(".languagePicker"), shell.language(),
                                      [&shell](const std::string& value) {
                                          // The call is posted to the application object because
                                          // it outlives this section: a call queued on a widget is
                                          // dropped if the widget is deleted first. The value is
                                          // captured by copy, since the reference passed in may be
                                          // gone by the time the call runs.
                                          QMetaObject::invokeMethod(
                                              QCoreApplication::instance(), [&shell, value] { shell.setLanguage(value); },
                                              Qt::QueuedConnection);
                                      });
    section->contentLayout()->addWidget(
        new SettingRow("circle.lefthalf.filled", localized("settings.general.appearance"), std::nullopt, m_appearance));
    section->contentLayout()->addWidget(new SettingsDivider);
    section->contentLayout()->addWidget(
        new SettingRow("globe", localized("settings.general.language"), std::nullopt, m_language));
}

GeneralStartupSection::GeneralStartupSection(const QString& idPrefix, std::optional<PendingSwitch> pendingIsOn,
                                             WindowShell& shell, QWidget* parent)
    : QWidget(parent)
    , m_shell(shell)
    , m_pending(pendingIsOn.has_value())
    , m_open(new NulvaSecondaryButton(localized("loginItem.open")))
{
    auto* section = new SettingsSection(localized("settings.section.startup"), std::nullopt, true);
    bareColumn(this)->addWidget(section);

    const QString title = localized("settings.general.launchAtLogin");
    const QString identifier = idPrefix + QStringLiteral(".launchAtLogin");
    if (pendingIsOn)
        m_switch = makeSettingsToggle(title, identifier, pendingIsOn->value, pendingIsOn->set);
    else
        m_switch = makeSettingsToggle(title, identifier, shell.loginItemEnabled(),
                                      [&shell](bool on) { shell.setLoginItemEnabled(on); });
    m_open->setObjectName(idPrefix + QStringLiteral(".openLoginItems"));
    // Hidden explicitly, so it does not appear along with its parent. With a pending switch it
    // stays hidden, because refreshRow then never runs.
    m_open->hide();
    connect(m_open, &QPushButton::clicked, this, [&shell] { shell.openLoginItemSettings(); });

    m_row = new SettingRow("power", title, std::nullopt, controlGroup({m_open, m_switch}));
    section->contentLayout()->addWidget(m_row);

    if (!m_pending) {
        // These come last because refreshRow uses m_open and m_row, which must be set before a
        // first call can arrive. The three share one handler, which reads all the values afresh
        // instead of using the one passed in.
        follow(this, shell.loginItemNeedsApproval(), [this](bool) { refreshRow(); });
        follow(this, shell.loginItemMessage(), [this](const auto&) { refreshRow(); });
        follow(this, shell.loginItemEnabled(), [this](bool) { refreshRow(); });
    }
}

GeneralStartupSection::~GeneralStartupSection() = default;

void GeneralStartupSection::refreshRow()
{
    // The first argument stands for a pending value; it is empty because this runs only without a
    // pending switch.
    const StartupRow row = startupRow(std::nullopt, m_shell.loginItemEnabled().value(),
                                      m_shell.loginItemNeedsApproval().value(), m_shell.loginItemMessage().value());
    m_open->setVisible(row.showsOpenLoginItems);
    m_row->setDetail(row.detail ? std::optional<QString>(QString::fromStdString(*row.detail)) : std::nullopt);
}

void GeneralStartupSection::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // registers nothing. The test of m_activation keeps a second observer from being added while
    // one is held.
    if (m_pending || event->spontaneous() || m_activation)
        return;
    // Read at once, as the login item may have changed while the section was hidden, then again at
    // each activation.
    m_shell.refreshLoginItem();
    m_activation = platform::AppPort::shared().addDidBecomeActiveObserver([this] { m_shell.refreshLoginItem(); });
}

void GeneralStartupSection::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Minimising is a spontaneous hide and keeps the observer. This has to match showEvent: the
    // show that follows is spontaneous too and would not register it again.
    if (!event->spontaneous())
        m_activation.reset();
}

} // namespace nulva
