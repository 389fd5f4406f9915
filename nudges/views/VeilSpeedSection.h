#pragma once

#include <array>
#include <vector>

#include <QWidget>

#include "platform/combine/Combine.h"
#include "posture/VeilSpeed.h"
#include "ui/theme/AnimatedValue.h"

class QAbstractButton;
class QGraphicsOpacityEffect;

namespace nulva {

class PostureSettings;
class ScreenVeiling;
class SettingsSection;
class ThemedLabel;
class VeilPreview;

// The veil pane's choice of speed: a miniature veil rising at the chosen pace, one card per
// speed (gentle, normal, firm) with its rise glyph, name and nominal seconds, a line on the
// chosen speed, and a row whose button shows the real veil for three seconds. Dimmed to 0.45
// and inert while the veil is off. Follows and sets the settings' veil speed.
class VeilSpeedSection final : public QWidget {
    Q_OBJECT

public:
    static constexpr double dimmedOpacity = 0.45;

    VeilSpeedSection(PostureSettings& settings, ScreenVeiling& veil, QWidget* parent = nullptr);
    ~VeilSpeedSection() override;

    SettingsSection* section() const { return m_section; }
    VeilPreview* preview() const { return m_preview; }
    // The card of a speed ("settings.veil.speed.<raw>").
    QAbstractButton* card(VeilSpeed speed) const;
    QAbstractButton* tryButton() const { return m_try; }
    ThemedLabel* detailLabel() const { return m_detail; }
    // The section's opacity now (heading to 1, or 0.45 while the veil is off).
    double opacity() const { return m_opacity.value(); }

private:
    void showSpeed(VeilSpeed speed);
    void showEnabled(bool enabled);
    void applyOpacity();

    PostureSettings& m_settings;
    SettingsSection* m_section;
    VeilPreview* m_preview;
    std::array<QAbstractButton*, 3> m_cards{};
    ThemedLabel* m_detail;
    QAbstractButton* m_try;
    QGraphicsOpacityEffect* m_dimming;
    AnimatedValue m_opacity;
    std::vector<platform::AnyCancellable> m_cancellables;
};

} // namespace nulva
