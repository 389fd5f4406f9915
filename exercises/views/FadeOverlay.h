#pragma once

#include <QPixmap>
#include <QWidget>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// A picture of a widget as it was, laid over it and fading out while the widget shows what
// it shows now: the cross-fade of content that gives way to other content. Deletes itself
// when done; with Reduce Motion that is at once.
class FadeOverlay final : public QWidget {
    Q_OBJECT

public:
    // Over target (a child of a widget), fading in milliseconds with an ease-out.
    static FadeOverlay* fadeOut(QWidget* target, int milliseconds);
    // The same, as a spring settles.
    static FadeOverlay* fadeOut(QWidget* target, AnimatedValue::Spring spring);

    double opacity() const { return m_opacity.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    explicit FadeOverlay(QWidget* target);

    QPixmap m_picture;
    AnimatedValue m_opacity;
};

} // namespace nulva
