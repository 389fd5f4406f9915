#pragma once

#include <string>

#include <QAbstractButton>

#include "ui/style/ButtonLook.h"
#include "ui/style/ThemeColor.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

// A round icon-only button of side x side, drawn by the button-look table: the symbol in tint
// at rest, in hoverTint on a raised circle while hovered and enabled; grey when disabled;
// 92 % at once while pressed. The pointing hand shows over it while it is enabled.
class NulvaIconButton final : public QAbstractButton {
    Q_OBJECT

public:
    NulvaIconButton(std::string symbol, int side, qreal symbolSize, ThemeColor tint, ThemeColor hoverTint,
                    QWidget* parent = nullptr);

    const std::string& symbol() const { return m_symbol; }
    int side() const { return m_side; }
    ThemeColor tint() const { return m_tint; }
    ThemeColor hoverTint() const { return m_hoverTint; }
    bool isHovering() const { return m_isHovering; }
    bool showsHover() const { return m_isHovering && isEnabled(); }
    // The table's look for the state it is in now (animations aside).
    ButtonLook look() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    void hoverChanged(bool immediately);

    std::string m_symbol;
    int m_side;
    qreal m_symbolSize;
    ThemeColor m_tint;
    ThemeColor m_hoverTint;
    bool m_isHovering = false;
    AnimatedValue m_hover;
};

} // namespace nulva
