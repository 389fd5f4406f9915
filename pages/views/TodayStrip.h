#pragma once

#include <QWidget>

#include "platform/combine/Combine.h"
#include "pages/HomeModel.h"
#include "ui/theme/AnimatedValue.h"

namespace nulva {

class DayTimeline;
class HistoryStore;
class PopoverRouter;
class PressableArea;
class ScoreRing;
class SymbolView;
class ThemedLabel;

// Today at a glance on the home page: the score ring, the quality line and the day's
// timeline; a click opens the statistics. Raised and pointing while hovered.
class TodayStrip final : public QWidget {
    Q_OBJECT

public:
    // history and router outlive the strip.
    TodayStrip(HistoryStore& history, PopoverRouter& router, QWidget* parent = nullptr);
    ~TodayStrip() override;

    TodayStripModel model() const;
    PressableArea* button() const { return m_button; }
    ScoreRing* ring() const { return m_ring; }
    ThemedLabel* qualityLabel() const { return m_quality; }
    ThemedLabel* detailsLabel() const { return m_details; }
    DayTimeline* timeline() const { return m_timeline; }
    bool isHovering() const { return m_isHovering; }

private:
    class Body;

    void refresh();
    void setHovering(bool hovering);

    HistoryStore& m_history;
    PopoverRouter& m_router;
    PressableArea* m_button;
    Body* m_body;
    ScoreRing* m_ring;
    ThemedLabel* m_quality;
    ThemedLabel* m_details;
    SymbolView* m_chevron;
    DayTimeline* m_timeline;
    bool m_isHovering = false;
    platform::AnyCancellable m_subscription;
};

} // namespace nulva
