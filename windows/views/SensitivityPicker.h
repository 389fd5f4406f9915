#pragma once

#include <functional>
#include <vector>

#include <QAbstractButton>

#include "platform/combine/Combine.h"
#include "posture/SensitivityPreset.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

// One preset of the picker: its name, green while selected, and its fixed rule.
class PresetCard final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr qreal cornerRadius = 10;

    explicit PresetCard(SensitivityPreset preset, QWidget* parent = nullptr);

    SensitivityPreset preset() const { return m_preset; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovering() const { return m_hovering; }
    QString ruleText() const { return m_rule; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    SensitivityPreset m_preset;
    QString m_rule;
    bool m_selected = false;
    bool m_hovering = false;
    AnimatedValue m_hover;
    AnimatedValue m_selection;
};

// A row of preset cards sharing the width equally: gentle, balanced, strict, and custom when
// included. It shows the selection of value (none when the value has no card) and a click
// calls select. The posture pane and onboarding show it.
class SensitivityPicker final : public QWidget {
    Q_OBJECT

public:
    SensitivityPicker(const platform::Published<SensitivityPreset>& value,
                      std::function<void(SensitivityPreset)> select, bool includesCustom, QWidget* parent = nullptr);

    const std::vector<PresetCard*>& cards() const { return m_cards; }
    PresetCard* card(SensitivityPreset preset) const;

private:
    std::vector<PresetCard*> m_cards;
};

} // namespace nulva
