#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// The routine's progress under the player's header: one 3-point segment per exercise, each
// filled in green from its leading edge. Fills spring to a new value when a step is done.
// One accessible element with the steps done.
class ExerciseProgress final : public QWidget {
    Q_OBJECT

public:
    static constexpr int barHeight = 3;
    static constexpr int spacing = 2;

    explicit ExerciseProgress(QWidget* parent = nullptr);
    ~ExerciseProgress() override;

    // One fill (0 ... 1) per exercise; they spring when repsDone changed, else jump.
    void present(const std::vector<double>& fills, int repsDone, const QString& label);
    std::vector<double> fills() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<std::unique_ptr<AnimatedValue>> m_fills;
    std::optional<int> m_repsDone;
};

} // namespace nulva
