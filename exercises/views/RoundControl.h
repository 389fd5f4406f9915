#pragma once

#include <string>

#include <QAbstractButton>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// One of the player's round buttons: a circle of size points (green and prominent, or quiet)
// with a symbol, centred in a 52-point box, and a caption under it; at least 68 wide. The
// circle darkens on hover and shrinks to 92 % while pressed, eased over 0.12 s. It takes no
// keyboard focus, so the page's Space stays the pause key.
class RoundControl final : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int boxHeight = 52;
    static constexpr int minimumWidth = 68;
    static constexpr int captionSpacing = 4;
    static constexpr double pressedScale = 0.92;

    RoundControl(int size, bool prominent, QWidget* parent = nullptr);

    // The symbol and the caption (also the accessible name).
    void setFace(const std::string& symbol, const QString& caption);
    // What the button's state reads as ("On"), for assistive technology.
    void setValue(const QString& value);

    int circleSize() const { return m_size; }
    bool isProminent() const { return m_prominent; }
    const std::string& symbol() const { return m_symbol; }
    const QString& value() const { return m_value; }
    bool isHovering() const { return m_isHovering; }
    // The circle's scale drawn now.
    double scale() const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_size;
    bool m_prominent;
    std::string m_symbol;
    QString m_value;
    bool m_isHovering = false;
    AnimatedValue m_hover;
    AnimatedValue m_press;
};

} // namespace nulva
