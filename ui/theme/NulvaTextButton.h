#pragma once

#include <QPushButton>

#include "ui/style/ButtonLook.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

// A push button drawn by the button-look table for its style (primary, secondary or
// tertiary): a rounded shape as wide as its label plus padding, or as wide as offered when
// full width, at least 32 high. Hover eases in 0.12 s; the pointing hand shows over it while
// it is enabled.
class NulvaTextButton : public QPushButton {
    Q_OBJECT

public:
    NulvaTextButton(ButtonStyle style, const QString& text, QWidget* parent = nullptr);

    ButtonStyle buttonStyle() const { return m_style; }
    void setFullWidth(bool fullWidth);
    bool isFullWidth() const { return m_fullWidth; }
    // The pointer is over it (kept while disabled, shown only while enabled).
    bool isHovering() const { return m_isHovering; }
    bool showsHover() const { return m_isHovering && isEnabled(); }
    // The table's look for the state it is in now (animations aside).
    ButtonLook look() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void hoverChanged(bool immediately);
    void pressChanged();

    ButtonStyle m_style;
    bool m_fullWidth = false;
    bool m_isHovering = false;
    AnimatedValue m_hover;
    AnimatedValue m_press;
};

// color with each component raised by amount (the hovered primary fill: 0.05).
QColor brightened(const QColor& color, double amount);

} // namespace nulva
