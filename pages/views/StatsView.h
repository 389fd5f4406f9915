#pragma once

#include <memory>
#include <vector>

#include <QWidget>

#include "nudges/StatsRange.h"
#include "platform/combine/Combine.h"
#include "platform/foundation/Lifetime.h"
#include "pages/StatsPageModel.h"

class QAbstractButton;
class QButtonGroup;
class QVBoxLayout;

namespace nulva {

class ContentSwap;
class DayTimeline;
class HistoryStore;
class HourHeat;
class PopoverPageHeader;
class PopoverRouter;
class ScoreBars;
class ScoreRing;
class ThemedLabel;

// Six figures in two columns, each on its own tile with its symbol.
class MetricGrid final : public QWidget {
    Q_OBJECT

public:
    explicit MetricGrid(QWidget* parent = nullptr);

    // Tiles are made for the first list and updated in place for later ones of the same titles.
    void setMetrics(const std::vector<StatsPageModel::Metric>& metrics);
    const std::vector<StatsPageModel::Metric>& metrics() const { return m_metrics; }
    // The tile of a metric's title key.
    QWidget* tile(const std::string& titleKey) const;

private:
    class Tile;

    std::vector<StatsPageModel::Metric> m_metrics;
    std::vector<Tile*> m_tiles;
};

// Today on the statistics page, following the live day: the score card, the metrics, and
// the day's timeline from its start to now.
class TodayStats final : public QWidget {
    Q_OBJECT

public:
    explicit TodayStats(HistoryStore& history, QWidget* parent = nullptr);
    ~TodayStats() override;

    ScoreRing* ring() const { return m_ring; }
    ThemedLabel* headline() const { return m_headline; }
    MetricGrid* grid() const { return m_grid; }
    DayTimeline* timeline() const { return m_timeline; }
    ThemedLabel* startLabel() const { return m_start; }

private:
    void refresh();

    HistoryStore& m_history;
    ScoreRing* m_ring;
    ThemedLabel* m_headline;
    MetricGrid* m_grid;
    DayTimeline* m_timeline;
    ThemedLabel* m_start;
    platform::AnyCancellable m_subscription;
};

// A week or a month: the average with the score bars, the metrics, the hour heat strip.
// Without figures it is the range's empty frame, while its first days load: no bars, no
// values, no verdict.
class RangeStats final : public QWidget {
    Q_OBJECT

public:
    RangeStats(const std::vector<DayLog>& days, StatsRange range, const std::string& today,
               const platform::Calendar& calendar, bool withFigures = true, QWidget* parent = nullptr);

    ThemedLabel* scoreLabel() const { return m_score; }
    ScoreBars* bars() const { return m_bars; }
    MetricGrid* grid() const { return m_grid; }
    HourHeat* heat() const { return m_heat; }

private:
    ThemedLabel* m_score;
    ScoreBars* m_bars;
    MetricGrid* m_grid;
    HourHeat* m_heat;
};

// The statistics page: the header with the way back, the range picker, today or the range,
// and the footnote. Its range comes from the router when made and is never written back;
// a week or a month is loaded when shown and on each change of range, off the main thread,
// and shown once its days are in. A new range's content takes over with the cards' spring.
class StatsView final : public QWidget {
    Q_OBJECT

public:
    // Every reference outlives the page.
    StatsView(PopoverRouter& router, HistoryStore& history, RecentDaysLoading& loader, StatsRange range,
              QWidget* parent = nullptr);
    ~StatsView() override;

    const StatsPageState& state() const { return m_state; }
    void selectRange(StatsRange range);
    PopoverPageHeader* header() const { return m_header; }
    QButtonGroup* rangeGroup() const { return m_group; }
    QAbstractButton* rangeButton(StatsRange range) const;
    // The today view or the range view now shown.
    TodayStats* todayStats() const;
    RangeStats* rangeStats() const;
    ContentSwap* body() const { return m_body; }
    ThemedLabel* footnote() const { return m_footnote; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    class Segment;

    void rebuild(bool animated);

    PopoverRouter& m_router;
    HistoryStore& m_history;
    StatsPageState m_state;
    PopoverPageHeader* m_header;
    QButtonGroup* m_group;
    QWidget* m_rangeRow;
    ContentSwap* m_body;
    ThemedLabel* m_footnote;
    QVBoxLayout* m_content;
    platform::AnyCancellable m_todaySubscription;
    platform::Lifetime m_lifetime;
};

} // namespace nulva
