#pragma once

#include <optional>

#include <QRect>
#include <QWidget>

#include "nudges/VeilWindowPort.h"
#include "nudges/views/VeilHint.h"
#include "platform/foundation/NotificationCenter.h"

class QPainter;
class QVariantAnimation;

namespace nulva {

// The curtain of one screen: as large as the screen, it slides up from below the bottom edge
// to the coverage it is given, black from a (bottom) to 0.7 a (top) with a 3-pixel red top
// edge, and above 12 % coverage a hint pill 28 pixels below that edge. X11 has no portable
// blur behind a window, so the curtain is always the darker tint without blur (a = 0.62).
// Moves repaint only the band the edge crossed and the hint; the whole view once a move ends.
// Opaque (no compositing manager): the window is shaped to the curtain and the hint, and
// painted opaque, so that nothing outside them turns black.
class ScreenVeilView final : public QWidget {
public:
    // Black at the curtain's bottom; its top is 0.7 of it.
    static constexpr double shadeOpacity = 0.62;
    static constexpr double topShadeFactor = 0.7;

    explicit ScreenVeilView(bool opaque, QWidget* parent = nullptr);
    ~ScreenVeilView() override;

    bool isOpaque() const { return m_opaque; }
    // Where the curtain is heading.
    double coverage() const { return m_coverage; }
    // Where it is drawn now.
    double presentedCoverage() const { return m_presented; }
    double hintOpacity() const { return m_hintOpacity; }
    bool isMoving() const;

    // Heads for coverage from what is drawn now; the coverage it heads for already changes
    // nothing. The hint fades in or out with the same timing.
    void applyCoverage(double coverage, VeilAnimation animation);
    // Shows the window; an opaque one only while its shape is not empty.
    void orderFront();

    // Whole pixels, for the presented coverage.
    int curtainTop() const;
    QRect hintRect() const;
    QSize hintSize() const;
    // The shape an opaque window gets: the curtain and the hint.
    QRegion shape() const;

    // Draws the view as it stands (the part inside clip) onto a cleared surface.
    void paint(QPainter& painter, const QRect& clip) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void present(double coverage);
    void presentHint(double opacity);
    void reshape();
    // The language changed: the pill is laid out again in the new one, where it stands.
    void relabel();
    const VeilHint& hint() const;
    QRect hintRectAt(double coverage) const;

    bool m_opaque;
    bool m_front = false;
    double m_coverage = 0;
    double m_presented = 0;
    double m_hintOpacity = 0;
    double m_hintTarget = 0;
    QVariantAnimation* m_move;
    QVariantAnimation* m_fade;
    // Made at first use and kept until the language changes.
    mutable std::optional<VeilHint> m_hint;
    platform::ObserverToken m_languageWatch;
};

} // namespace nulva
