#pragma once

#include <QImage>

#include "exercises/HeadRig.h"
#include "exercises/HeadRigStage.h"
#include "exercises/HeadStage.h"
#include "exercises/StageApplier.h"
#include "platform/scene/qt/SceneView.h"

namespace nulva {

// The coach head anywhere in the interface: a scene of its own (figure framing) kept in step
// with the stage it is given, dark when its window is, clipped to continuous corners. It
// draws while something moves (a demonstration, a glide, breathing), at most 30 frames a
// second and breathing alone at 10, and nothing while hidden, minimised or not exposed. A
// turnable stage turns its camera when dragged sideways, under a pointing hand, and keeps
// the clicks; another passes mouse events on to its host. Hidden from accessibility.
class HeadStageView final : public platform::SceneView {
    Q_OBJECT

public:
    // The wait between frames while only the breathing moves: it rises 3 cm in 2.3 s, under a
    // pixel a frame at this rate.
    static constexpr double breathingFrameInterval = 0.1;

    HeadStageView(const HeadStage& stage, qreal cornerRadius, bool turnable, QWidget* parent = nullptr);
    ~HeadStageView() override;

    // Applies what changed since the last stage.
    void setStage(const HeadStage& stage);
    const HeadStage& stage() const { return m_stage; }
    qreal cornerRadius() const { return m_cornerRadius; }
    bool isTurnable() const { return m_turnable; }
    HeadRig& rig() { return m_rig; }
    const StageApplier& applier() const { return m_applier; }
    // Samples per pixel of the frames drawn now: 4, or 1 at a device-pixel ratio of 1.5 or
    // more, where a pixel is small enough that 1 sample keeps the edges as smooth.
    int samples() const { return m_samples; }

    // frame scaled into rect, through continuous corners of radius (none for 0).
    static void paintFrame(QPainter& painter, const QRectF& rect, const QImage& frame, qreal radius);

protected:
    double frameIntervalAt(double now) const override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void apply(bool force);
    void followPixelRatio();
    void quicken();

    HeadStage m_stage;
    qreal m_cornerRadius;
    bool m_turnable;
    HeadRig m_rig;
    HeadRigStage m_stageRig;
    StageApplier m_applier;
    int m_samples = 4;
    double m_lastX = 0;
    // Full frame rate up to this uptime: a stage or a drag just came in.
    double m_quickUntil = -1;
};

} // namespace nulva
