#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "platform/combine/Combine.h"
#include "platform/foundation/Calendar.h"
#include "posture/DayLog.h"
#include "pages/DayTimelineModel.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

class ThemedLabel;

// Today as a strip of bars from its first tracked minute (or two hours back) to now, one
// per 4 points of width. Hovering a span dims the others and floats its start time and
// state above the strip, in a label that the strip's bounds do not clip and that takes no
// pointer events. Follows the day as it is published; the time is the run loop's clock.
class DayTimeline final : public QWidget {
    Q_OBJECT

public:
    // day and calendar (the history's) outlive the strip.
    DayTimeline(const platform::Published<DayLog>& day, const platform::Calendar& calendar, QWidget* parent = nullptr);
    ~DayTimeline() override;

    // The strip as it is now, for its current size.
    DayTimelineModel model() const;
    std::optional<int> hovered() const { return m_hovered; }
    // The floating label while a span is hovered; null before the first hover.
    QWidget* hoverLabel() const;
    QString hoverText() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    class HoverLabel;

    void hoverAt(double x);
    void clearHover();
    void placeLabel();

    const platform::Published<DayLog>& m_day;
    const platform::Calendar& m_calendar;
    std::optional<int> m_hovered;
    QPointer<HoverLabel> m_label;
    AnimatedValue m_dim;
    platform::AnyCancellable m_subscription;
};

} // namespace nulva
