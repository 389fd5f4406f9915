#pragma once

#include <optional>
#include <utility>

#include <QImage>

#include "exercises/HeadRig.h"
#include "exercises/HeadRigStage.h"
#include "exercises/HeadStage.h"
#include "exercises/StageApplier.h"
#include "platform/scene/qt/SceneView.h"
#include "ui/style/ThemeColor.h"
#include "ui/theme/KeptPicture.h"

namespace nulva {

// The coach head anywhere in the interface: a scene of its own (figure framing) kept in step
// with the stage it is given, dark when its window is, clipped to continuous corners. It
// draws while something moves (a demonstration, a glide, breathing): up to 24 frames a second
// while the head itself moves (one sample a pixel; only frames in which it moved half a pixel
// or more), 30 while it is dragged round, 6 while it stands still (breathing, a held pose of a
// demonstration), and nothing while hidden, minimised or not exposed. A turnable stage turns
// its camera when dragged sideways, under a pointing hand, and keeps the clicks; another
// passes mouse events on to its host. Hidden from accessibility.
class HeadStageView final : public platform::SceneView {
    Q_OBJECT

public:
    // The wait between frames while the head stands still: breathing lifts the figure about
    // 4 points in 2.3 s, under half a point a frame at this rate, and a held demonstration
    // needs only to be seen moving on again.
    static constexpr double stillFrameInterval = 1.0 / 6;
    // The wait between frames while the head moves by itself (a demonstration, a glide to a
    // new pose): its moves take about a second, as smooth at 24 frames as at 30 and a fifth
    // cheaper. A drag is followed at the full 30.
    static constexpr double movingFrameInterval = 1.0 / 24;
    // While the head moves, a frame waits until some part of the figure has moved this far on
    // the screen (device pixels): one that moved less shows nothing new at the view's size.
    // The cadence of a still head, and the frame after a movement, are drawn as they come.
    static constexpr double leastVisibleMovement = 0.5;

    HeadStageView(const HeadStage& stage, qreal cornerRadius, bool turnable, QWidget* parent = nullptr);
    ~HeadStageView() override;

    // Applies what changed since the last stage.
    void setStage(const HeadStage& stage);
    // The colour the host shows round the corners. With one the view paints its whole
    // rectangle, so nothing under it is drawn again with each frame; none leaves the corners
    // clear.
    void setUnderlay(std::optional<ThemeColor> role);
    const HeadStage& stage() const { return m_stage; }
    qreal cornerRadius() const { return m_cornerRadius; }
    bool isTurnable() const { return m_turnable; }
    HeadRig& rig() { return m_rig; }
    const StageApplier& applier() const { return m_applier; }
    // Samples per pixel of a frame of the head standing still: 4, or 1 at a device-pixel ratio
    // of 1.5 or more, where a pixel is small enough that 1 sample keeps the edges as smooth.
    // While the head moves every frame takes 1: edges in motion show no steps, and the frame
    // costs half.
    int samples() const { return m_samples; }
    static int samplesAt(qreal devicePixelRatio);
    static constexpr int movingSamples = 1;

    // The coverage (0 ... 255) of continuous corners of radius points on a frame of pixels at
    // devicePixelRatio, smoothed.
    static QImage cornerMask(QSize pixels, qreal devicePixelRatio, qreal radius);
    // frame ready to lay on the window, into shaped: in the window's pixel format, cut by a
    // mask of cornerMask's (none: whole), in one pass for the renderer's premultiplied RGBA;
    // shaped keeps its buffer while the size stays.
    static void shapeFrame(const QImage& frame, const QImage& mask, QImage& shaped);
    // The last frame as drawn, cut to the corners.
    const QImage& shapedFrame() const { return m_shaped; }

protected:
    double frameIntervalAt(double now) const override;
    void frameRendered(double now) override;
    int frameSamples() const override;
    bool frameCanWait(double now) override;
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
    // The head moved (a demonstration, a glide) between the last two frames.
    bool m_headMoves = false;
    HeadPose m_drawnPose;
    // The rounded corners' mask, for the frame's size in pixels and its scale.
    KeptPicture<std::pair<QSize, qreal>, QImage> m_mask;
    QImage m_shaped;
    std::optional<ThemeColor> m_underlay;
};

} // namespace nulva
