#pragma once

#include <QPushButton>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// The one emphasised action of a card or step: a green filled pill, as wide as its label
// unless full width. Hovered (and enabled) it brightens and shows the pointing hand;
// pressed it dims to 85 %; disabled it turns grey.
class NulvaPrimaryButton final : public QPushButton {
    Q_OBJECT

public:
    explicit NulvaPrimaryButton(const QString& text, QWidget* parent = nullptr);

    void setFullWidth(bool fullWidth);
    bool isFullWidth() const { return m_fullWidth; }
    // The pointer is over it (kept while disabled, shown only while enabled).
    bool isHovering() const { return m_isHovering; }
    bool showsHover() const { return m_isHovering && isEnabled(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void hoverChanged(bool immediately);

    bool m_fullWidth = false;
    bool m_isHovering = false;
    AnimatedValue m_hover;
    AnimatedValue m_press;
};

// The primary fill brightened as hovered: each component raised by 0.05.
QColor brightened(const QColor& color, double amount);

} // namespace nulva
