#pragma once

#include <optional>

#include <QWidget>

#include "ui/style/ThemeColor.h"

namespace nulva {

// A plain widget drawn as one rounded shape of a fill colour with an optional 1-point border
// inside its edge: the ground of a group of controls, a separator.
class ShapeView final : public QWidget {
    Q_OBJECT

public:
    // A radius that makes round ends whatever the height.
    static constexpr qreal capsule = -1;

    ShapeView(qreal radius, ThemeColor fill, std::optional<ThemeColor> border = std::nullopt, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
    ThemeColor m_fill;
    std::optional<ThemeColor> m_border;
};

} // namespace nulva
