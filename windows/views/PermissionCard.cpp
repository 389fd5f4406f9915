/*
 * Shows a permission as a card with a status and at most one action button, and keeps two such
 * cards up to date. The base class only displays: setRow splits a row into setStatus and
 * setAction, and the visible button runs the stored callback. The motion card recomputes its row
 * when the hub's values change, the notification card when its model reports a change. Both start
 * watching when shown and stop when hidden, but not when the window is merely minimised.
 */
#include "windows/views/PermissionCard.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "platform/appkit/AppPort.h"
#include "posture/MotionHub.h"
#include "services/NotificationAuthorizationCenter.h"
#include "pages/CalibrationFeedbackModel.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemeGround.h"
#include "ui/theme/ThemedLabel.h"
#include "windows/views/ActivitySpinner.h"
#include "windows/views/Bindings.h"
#include "windows/views/FramedSymbol.h"
#include "windows/views/Localized.h"

namespace nulva {

PermissionCard::PermissionCard(const char* symbol, const QString& name, const QString& description,
                               const QString& identifier, QWidget* parent)
    : QWidget(parent)
    , m_granted(new QWidget)
    , m_denied(new ThemedLabel(Theme::captionStrongFont(), ThemeColor::dangerText))
    , m_custom(new ThemedLabel(Theme::captionStrongFont(), ThemeColor::secondaryText))
    , m_spinner(new ActivitySpinner)
    , m_allow(new NulvaPrimaryButton(localized("permissions.action.allow")))
    , m_openSettings(new NulvaSecondaryButton(localized("permissions.openSettings")))
{
    ThemeGround::set(this, ThemeColor::surface);
    setObjectName(identifier);
    setAccessibleName(name);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(2);

    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(framedSymbol(symbol, 15, ThemeColor::accent, QSize(22, lineHeight)));
    auto* title = new ThemedLabel(Theme::labelFont(), ThemeColor::primaryText);
    title->setText(name);
    line->addWidget(title);
    line->addSpacing(8);
    line->addStretch(1);

    auto* granted = new QHBoxLayout(m_granted);
    granted->setContentsMargins(0, 0, 0, 0);
    granted->setSpacing(4);
    granted->addWidget(framedSymbol("checkmark.circle.fill", 13, ThemeColor::successText, QSize(16, lineHeight)));
    auto* grantedText = new ThemedLabel(Theme::captionStrongFont(), ThemeColor::successText);
    grantedText->setText(localized("permissions.status.granted"));
    granted->addWidget(grantedText);
    m_granted->setObjectName(identifier + QStringLiteral(".granted"));
    m_granted->setAccessibleName(grantedText->text());
    m_denied->setText(localized("permissions.status.denied"));
    // All the status views share one place in the line and start hidden, so the card shows no
    // status until setStatus is called. A child hidden explicitly stays hidden when its parent is
    // shown. The casts give the list a single element type.
    for (QWidget* status : {m_granted, static_cast<QWidget*>(m_denied), static_cast<QWidget*>(m_custom),
                            static_cast<QWidget*>(m_spinner)}) {
        status->setFixedHeight(lineHeight);
        status->hide();
        line->addWidget(status, 0, Qt::AlignVCenter);
    }
    m_allow->setObjectName(identifier + QStringLiteral(".allow"));
    m_openSettings->setObjectName(identifier + QStringLiteral(".openSettings"));
    for (QPushButton* button : {static_cast<QPushButton*>(m_allow), static_cast<QPushButton*>(m_openSettings)}) {
        button->hide();
        line->addWidget(button, 0, Qt::AlignVCenter);
        // Both buttons run the same m_run, which is enough because setAction shows at most one of
        // them. With no callback stored, a click does nothing.
        connect(button, &QPushButton::clicked, this, [this] {
            // The action may change the card, and with it the action.
            if (const std::function<void()> run = m_run)
                run();
        });
    }
    column->addLayout(line);

    auto* text = new ThemedLabel(Theme::captionFont(), ThemeColor::secondaryText);
    text->setObjectName(identifier + QStringLiteral(".description"));
    text->setText(description);
    text->setWordWrap(true);
    // Indents the description to start under the name: 22 for the symbol's frame plus 8 of
    // spacing.
    text->setContentsMargins(30, 0, 0, 0);
    column->addWidget(text);
}

// Each view is switched by comparing the kind, so showing one hides the others. The custom label's
// text and colour are touched only for the custom kind and otherwise keep their last values,
// unseen.
void PermissionCard::setStatus(const PermissionStatus& status)
{
    m_status = status;
    using Kind = PermissionStatus::Kind;
    m_granted->setVisible(status.kind == Kind::granted);
    m_denied->setVisible(status.kind == Kind::denied);
    m_spinner->setVisible(status.kind == Kind::waiting);
    m_custom->setVisible(status.kind == Kind::custom);
    if (status.kind == Kind::custom) {
        m_custom->setText(QString::fromStdString(status.text));
        m_custom->setRole(status.color);
    }
}

// Replaces the button and its callback together, so a click cannot run the callback of an earlier
// action. PermissionAction::none hides both buttons.
void PermissionCard::setAction(PermissionAction action, std::function<void()> run)
{
    m_action = action;
    m_run = std::move(run);
    m_allow->setVisible(action == PermissionAction::allow);
    m_openSettings->setVisible(action == PermissionAction::openSettings);
}

// Takes a callback for either action but keeps only the one the row asks for; the other is
// dropped. For none the stored callback is cleared.
void PermissionCard::setRow(const PermissionRow& row, std::function<void()> allow, std::function<void()> openSettings)
{
    setStatus(row.status);
    switch (row.action) {
    case PermissionAction::allow: setAction(row.action, std::move(allow)); break;
    case PermissionAction::openSettings: setAction(row.action, std::move(openSettings)); break;
    case PermissionAction::none: setAction(row.action, nullptr); break;
    }
}

void PermissionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The colours are looked up at each paint, so a repaint after a theme change uses the new
    // ones.
    ContinuousCorners::paint(painter, QRectF(rect()), NulvaCard::cornerRadius, Theme::color(ThemeColor::surface, this),
                             Theme::color(ThemeColor::hairline, this));
}

MotionPermissionCard::MotionPermissionCard(MotionHub& hub, OnAppear onAppear, QWidget* parent)
    : PermissionCard("figure.walk.motion", localized("permissions.motion.name"),
                     localized("permissions.motion.description"), QStringLiteral("permissions.motion"), parent)
    , m_hub(hub)
    , m_onAppear(onAppear)
{
    // Either value can change the row, so both lead to refresh, which reads the two afresh and
    // ignores the argument.
    follow(this, hub.authorization(), [this](MotionAuthorization) { refresh(); });
    follow(this, hub.isRequestingAccess(), [this](bool) { refresh(); });
}

MotionPermissionCard::~MotionPermissionCard() = default;

void MotionPermissionCard::showEvent(QShowEvent* event)
{
    PermissionCard::showEvent(event);
    // A spontaneous show comes from the window system, as when a minimised window is restored, and
    // is no new appearance. A token already held means the observer is in place; a second one
    // would only repeat the reads.
    if (event->spontaneous() || m_activation)
        return;
    if (m_onAppear == OnAppear::read)
        m_hub.refreshAuthorization();
    // The observer captures this card, so its token is kept in the card and given up when it is
    // hidden.
    m_activation = platform::AppPort::shared().addDidBecomeActiveObserver([this] { m_hub.refreshAuthorization(); });
}

// Clearing the token also lets the next showEvent register again; while it is held, showEvent
// returns early.
void MotionPermissionCard::hideEvent(QHideEvent* event)
{
    PermissionCard::hideEvent(event);
    // A minimised window keeps its card on screen.
    if (!event->spontaneous())
        m_activation.reset();
}

// Builds the row from the hub's present values alone, so it can be called at any time and in any
// order.
void MotionPermissionCard::refresh()
{
    // Linux has no motion privacy page (head motion is never refused here): a refusal offers none.
    const PermissionRow row =
        motionPermissionRow(m_hub.authorization().value(), m_hub.isRequestingAccess().value(), false);
    // The callback captures the card but is stored in the card itself. It only starts the request;
    // the outcome comes back through the followed values.
    setRow(row, [this] { m_hub.requestAccess(); }, openMotionPrivacySettings);
}

NotificationPermissionCard::NotificationPermissionCard(ravozozerir::NotificationAuthorizationCenter& center,
                                                       QWidget* parent)
    : PermissionCard("bell.badge", localized("permissions.notifications.name"),
                     localized("permissions.notifications.description"), QStringLiteral("permissions.notifications"),
                     parent)
    , m_model(std::make_unique<NotificationPermissionModel>(center))
{
    // The model reports changes only from now on, so the first row is drawn by the direct call to
    // refresh below.
    m_model->onChange = [this] { refresh(); };
    refresh();
}

NotificationPermissionCard::~NotificationPermissionCard()
{
    // The model is a member and is destroyed after this body has run. Clearing the callback first
    // keeps a change reported during that teardown from reaching a card that is partly gone.
    m_model->onChange = nullptr;
}

void NotificationPermissionCard::refresh()
{
    // The callbacks hold a plain pointer to the model, which the card owns and sets only in its
    // constructor, so the pointer is good for as long as the buttons can be clicked.
    NotificationPermissionModel* model = m_model.get();
    setRow(model->row(), [model] { model->allow(); }, [model] { model->openSettings(); });
}

void NotificationPermissionCard::showEvent(QShowEvent* event)
{
    PermissionCard::showEvent(event);
    m_model->appear();
    // Redraws the row even if appear reports no change, so the card does not show the state of its
    // last time on screen.
    refresh();
}

void NotificationPermissionCard::hideEvent(QHideEvent* event)
{
    PermissionCard::hideEvent(event);
    // A minimised window keeps its card on screen.
    if (!event->spontaneous())
        m_model->disappear();
}

} // namespace nulva
