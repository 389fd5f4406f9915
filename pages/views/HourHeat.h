#pragma once

#include <QWidget>

#include "pages/HourHeatModel.h"

namespace nulva {

class ThemedLabel;

// The slouching share of each hour of the day as 24 cells, the hours 0, 6, 12 and 18 under
// them, and the verdict naming the worst hour. Read by accessibility as the verdict.
class HourHeat final : public QWidget {
    Q_OBJECT

public:
    explicit HourHeat(HourHeatModel model, QWidget* parent = nullptr);

    const HourHeatModel& model() const { return m_model; }
    QWidget* cells() const;
    ThemedLabel* verdictLabel() const { return m_verdict; }

private:
    class Cells;
    class Axis;

    HourHeatModel m_model;
    Cells* m_cells;
    ThemedLabel* m_verdict;
};

} // namespace nulva
