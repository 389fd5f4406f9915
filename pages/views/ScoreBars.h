#pragma once

#include <optional>
#include <string>

#include <QWidget>

#include "pages/ScoreBarsModel.h"

namespace nulva {

// The week's or the month's days as bars, oldest on the left, each with its label and a
// tooltip; hovering a day dims the other scored bars.
class ScoreBars final : public QWidget {
    Q_OBJECT

public:
    explicit ScoreBars(ScoreBarsModel model, QWidget* parent = nullptr);

    const ScoreBarsModel& model() const { return m_model; }
    // The columns as drawn at the current size and hover.
    std::vector<ScoreBarsModel::Column> columns() const;
    // Column index's bar and label rectangles.
    QRectF barRect(int index) const;
    QRectF columnRect(int index) const;
    const std::optional<std::string>& hovered() const { return m_hovered; }
    // The column under x, if any.
    std::optional<int> columnAt(double x) const;

    QSize sizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    double barArea() const;
    void hoverAt(double x);

    ScoreBarsModel m_model;
    std::size_t m_count;
    std::optional<std::string> m_hovered;
};

} // namespace nulva
