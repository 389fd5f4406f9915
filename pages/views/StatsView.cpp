/*
 * Builds the statistics page and the two kinds of body it swaps between: a live view of the
 * current day and a fixed view of a longer range. Checking a segment hands its range to m_state,
 * whose onChange leads to rebuild(), and that makes a fresh body from the state's content and
 * gives it to the ContentSwap. The day view subscribes to the history and refreshes its widgets in
 * place, while the range view is filled once in its constructor and replaced, not updated. Both
 * show their figures through the same grid of tiles.
 */
#include "pages/views/StatsView.h"

#include <cmath>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QButtonGroup>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QPainter>
#include <QShowEvent>

#include "nudges/PopoverRouter.h"
#include "posture/HistoryStore.h"
#include "pages/HourHeatModel.h"
#include "pages/ScoreBarsModel.h"
#include "pages/views/ContentSwap.h"
#include "pages/views/DayTimeline.h"
#include "pages/views/HourHeat.h"
#include "pages/views/PageStyle.h"
#include "pages/views/ScoreBars.h"
#include "pages/views/ScoreRing.h"
#include "pages/views/ShapeView.h"
#include "ui/style/DayScore.h"
#include "ui/style/DayTimelineMath.h"
#include "ui/style/Formatting.h"
#include "ui/theme/ButtonPainting.h"
#include "ui/theme/ContinuousCorners.h"
#include "ui/theme/MonospacedDigits.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaDivider.h"
#include "ui/theme/PointingHandCursor.h"
#include "ui/theme/PopoverPageHeader.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {

namespace {

constexpr int cardPadding = 12;
constexpr int ringLabelPixels = 20;
constexpr int rangeScorePixels = 22;
constexpr qreal tileRadius = 10;
constexpr int tilePadding = 8;
constexpr int iconSide = 26;
constexpr int segmentHeight = 28;
constexpr qreal segmentRadius = 7;

// The contrast setting is read at this moment and handed over, so a card gets the value that holds
// when it is made.
NulvaCard* makeCard(QWidget* parent)
{
    auto* card = new NulvaCard(cardPadding, parent);
    card->setIncreasedContrast(PageStyle::increasedContrast());
    return card;
}

} // namespace

// One metric painted by hand, with a disc and symbol at the left and the value over the title
// beside it. It has no child widgets, so new content needs just a repaint.
class MetricGrid::Tile final : public QWidget {
public:
    explicit Tile(QWidget* parent)
        : QWidget(parent)
    {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

    void set(const StatsPageModel::Metric& metric)
    {
        m_metric = metric;
        m_title = PageStyle::localized(metric.titleKey.c_str());
        setObjectName(QString::fromStdString(metric.titleKey));
        // A metric without a value is announced by its title alone, so the empty frame of a
        // loading range does not read out a stray comma.
        setAccessibleName(metric.value.empty() ? m_title
                                               : PageStyle::text(metric.value) + QStringLiteral(", ") + m_title);
        update();
    }

    const StatsPageModel::Metric& metric() const { return m_metric; }

    QSize sizeHint() const override
    {
        // The taller of the icon and the two lines of text sets the height. Texts of 40 pixels
        // give 40 + 2 * 8 = 56; texts of 20 lose to the icon's 26 and give 42.
        const qreal text = QFontMetricsF(Theme::headlineFont()).height() + QFontMetricsF(Theme::captionFont()).height();
        return {150, int(std::ceil(std::max<qreal>(iconSide, text))) + 2 * tilePadding};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ContinuousCorners::paint(painter, QRectF(rect()), tileRadius, Theme::color(ThemeColor::surface, this),
                                 Theme::color(PageStyle::cardBorder(), this));
        const QRectF icon(tilePadding, (height() - iconSide) / 2.0, iconSide, iconSide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Theme::color(ThemeColor::greenSoft, this));
        painter.drawEllipse(icon);
        Symbols::paint(painter, icon, m_metric.symbol, Theme::labelFont().pixelSize(),
                       Theme::color(ThemeColor::accent, this));

        const qreal left = icon.right() + 8;
        // Held at zero, as a tile narrower than the icon and its gaps would otherwise pass a
        // negative width to the clip and to the elision.
        const qreal room = std::max(width() - left - tilePadding, 0.0);
        const QFontMetricsF value(Theme::headlineFont());
        const QFontMetricsF title(Theme::captionFont());
        const qreal top = (height() - value.height() - title.height()) / 2;
        const QString shownValue = PageStyle::text(m_metric.value);
        // Shrinks to 0.8 of its size before it is cut.
        QFont valueFont = Theme::headlineFont();
        // The value's width at full size. With room for 90 and a width of 100 a 20 pixel font
        // becomes 18; with a width of 200 the factor stops at 0.8, the font at 16, and the clip
        // below cuts the rest. The lower bound of 1 is there because QFont does not accept a pixel
        // size of zero.
        const int full = MonospacedDigits::width(valueFont, shownValue);
        if (full > room && full > 0)
            valueFont.setPixelSize(std::max(int(valueFont.pixelSize() * std::max(room / full, 0.8)), 1));
        painter.setPen(Theme::color(ThemeColor::primaryText, this));
        // Save and restore keep the clip away from the title, which is elided instead. The
        // baseline comes from the full-size font, so a shrunken value stays on the same line as
        // its neighbour's.
        painter.save();
        painter.setClipRect(QRectF(left, 0, room, height()));
        MonospacedDigits::draw(painter, QPointF(left, top + value.ascent()), valueFont, shownValue);
        painter.restore();
        painter.setFont(Theme::captionFont());
        painter.setPen(Theme::color(ThemeColor::secondaryText, this));
        painter.drawText(QPointF(left, top + value.height() + title.ascent()),
                         title.elidedText(m_title, Qt::ElideRight, room));
    }

private:
    StatsPageModel::Metric m_metric;
    QString m_title;
};

MetricGrid::MetricGrid(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stats.metrics"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    // Equal stretch lets both columns share the spare width evenly.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
}

// The tiles are a pool that grows but does not shrink: a shorter list hides the surplus, and a
// longer one shows them again before new ones are made. The order of the list decides each
// metric's place.
void MetricGrid::setMetrics(const std::vector<StatsPageModel::Metric>& metrics)
{
    // The unchecked cast holds because the constructor installs a QGridLayout; another kind of
    // layout there would break it.
    auto* grid = static_cast<QGridLayout*>(layout());
    while (m_tiles.size() < metrics.size()) {
        auto* tile = new Tile(this);
        const int index = int(m_tiles.size());
        // Cells fill row by row: index 3 lands in row 1, column 1.
        grid->addWidget(tile, index / 2, index % 2);
        m_tiles.push_back(tile);
    }
    for (std::size_t i = 0; i < m_tiles.size(); ++i) {
        m_tiles[i]->setVisible(i < metrics.size());
        if (i < metrics.size())
            m_tiles[i]->set(metrics[i]);
    }
    m_metrics = metrics;
}

// Hidden tiles are skipped because they still hold a metric from an earlier, longer list.
// isVisibleTo() ignores whether the grid itself is on screen, so the lookup also works before the
// page is shown. Returns null when no tile matches.
QWidget* MetricGrid::tile(const std::string& titleKey) const
{
    for (Tile* tile : m_tiles) {
        if (tile->isVisibleTo(this) && tile->metric().titleKey == titleKey)
            return tile;
    }
    return nullptr;
}

TodayStats::TodayStats(HistoryStore& history, QWidget* parent)
    : QWidget(parent)
    , m_history(history)
{
    setObjectName(QStringLiteral("stats.today"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(StatsPageModel::spacing);

    NulvaCard* scoreCard = makeCard(this);
    scoreCard->setObjectName(QStringLiteral("stats.scoreCard"));
    auto* row = new QHBoxLayout;
    row->setSpacing(16);
    m_ring = new ScoreRing(StatsPageModel::bigRingLine, true, PageStyle::figureFont(ringLabelPixels), scoreCard);
    m_ring->setObjectName(QStringLiteral("stats.ring"));
    m_ring->setFixedSize(StatsPageModel::bigRingSide, StatsPageModel::bigRingSide);
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // This stretch and the equal one after the headline centre the texts vertically beside the
    // ring.
    texts->addStretch(1);
    texts->addWidget(PageStyle::sectionLabel("stats.upright", scoreCard));
    m_headline = new ThemedLabel(Theme::titleFont(), ThemeColor::primaryText, scoreCard);
    m_headline->setObjectName(QStringLiteral("stats.headline"));
    m_headline->setWordWrap(true);
    texts->addWidget(m_headline);
    texts->addStretch(1);
    row->addLayout(texts, 1);
    scoreCard->contentLayout()->addLayout(row);
    column->addWidget(scoreCard);

    m_grid = new MetricGrid(this);
    column->addWidget(m_grid);

    NulvaCard* timelineCard = makeCard(this);
    timelineCard->setObjectName(QStringLiteral("stats.timelineCard"));
    QVBoxLayout* lines = timelineCard->contentLayout();
    lines->setSpacing(8);
    lines->addWidget(PageStyle::sectionLabel("stats.yourDay", timelineCard));
    // The timeline gets the day's source itself, so refresh() has nothing to pass to it.
    m_timeline = new DayTimeline(history.today(), history.calendar(), timelineCard);
    m_timeline->setFixedHeight(StatsPageModel::timelineHeight);
    lines->addWidget(m_timeline);
    auto* ends = new QHBoxLayout;
    m_start = new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText, timelineCard);
    m_start->setObjectName(QStringLiteral("stats.timelineStart"));
    auto* now = new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText, timelineCard);
    now->setText(PageStyle::localized("today.now"));
    ends->addWidget(m_start);
    ends->addStretch(1);
    ends->addWidget(now);
    lines->addLayout(ends);
    column->addWidget(timelineCard);

    // Subscribed last, because refresh() writes to the ring, the headline, the grid and the start
    // label, and the sink may be called as soon as it is attached.
    m_subscription = history.today().sink([this](const DayLog&) { refresh(); });
}

TodayStats::~TodayStats()
{
    // The sink captures this, so it is cut off before any member is destroyed.
    m_subscription.cancel();
}

// Reads the day from the history and not from the sink's argument, so it relies on the history
// holding the new day by the time subscribers are told. Each figure is derived afresh; nothing is
// carried over from the last call.
void TodayStats::refresh()
{
    const DayLog& today = m_history.today().value();
    // A summary of a single day lets the metrics work from the same type as those of a week or
    // month.
    const StatsSummary summary({today});
    m_ring->setScore(DayScore::of(today).score());
    m_headline->setText(PageStyle::text(StatsPageModel::dayHeadline(today)));
    m_grid->setMetrics(StatsPageModel::todayMetrics(summary));
    // One instant serves both the start minute and its conversion to a date, so the two cannot
    // fall on different sides of a minute or of midnight.
    const platform::Date now = platform::RunLoop::main().now();
    const platform::Calendar& calendar = m_history.calendar();
    const int start = DayTimelineMath::startMinute(today.minutes, calendar.minuteOfDay(now));
    m_start->setText(PageStyle::text(formatTimeShort(DayTimelineMath::dateForMinute(start, now, calendar))));
}

// Lays out the same cards with or without figures, so the page keeps its structure while days
// load. Nothing is kept up to date afterwards; StatsView makes a new view instead.
RangeStats::RangeStats(const std::vector<DayLog>& given, StatsRange range, const std::string& today,
                       const platform::Calendar& calendar, bool withFigures, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("stats.range.view"));
    // Without figures the given days are dropped here, once, so the summary, the bars and the heat
    // strip all start from an empty list.
    const std::vector<DayLog> days = withFigures ? given : std::vector<DayLog>();
    const StatsSummary summary(days);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(StatsPageModel::spacing);

    NulvaCard* chart = makeCard(this);
    chart->setObjectName(QStringLiteral("stats.chartCard"));
    QVBoxLayout* lines = chart->contentLayout();
    lines->setSpacing(8);
    auto* heading = new QHBoxLayout;
    heading->addWidget(PageStyle::sectionLabel("stats.average", chart), 0, Qt::AlignBottom);
    heading->addStretch(1);
    const StatsPageModel::RangeScore score = StatsPageModel::rangeScore(summary);
    m_score = new ThemedLabel(PageStyle::figureFont(rangeScorePixels), score.role, chart);
    m_score->setObjectName(QStringLiteral("stats.rangeScore"));
    m_score->setMonospacedDigits(true);
    if (withFigures)
        m_score->setText(PageStyle::text(score.text));
    heading->addWidget(m_score, 0, Qt::AlignBottom);
    lines->addLayout(heading);
    // The spacing follows the chosen range, not the number of days given, so a week with few days
    // still gets 1.
    const int labelsEvery = range == StatsRange::week ? 1 : 5;
    m_bars = new ScoreBars(ScoreBarsModel(days, today, labelsEvery, calendar), chart);
    m_bars->setFixedHeight(StatsPageModel::scoreBarsHeight);
    lines->addWidget(m_bars);
    column->addWidget(chart);

    m_grid = new MetricGrid(this);
    // Called for an empty summary too, as the tiles need their titles and symbols; the loop below
    // then blanks just the values.
    std::vector<StatsPageModel::Metric> metrics = StatsPageModel::rangeMetrics(summary, calendar);
    if (!withFigures) {
        for (auto& metric : metrics)
            metric.value.clear();
    }
    m_grid->setMetrics(metrics);
    column->addWidget(m_grid);

    NulvaCard* heatCard = makeCard(this);
    heatCard->setObjectName(QStringLiteral("stats.hoursCard"));
    m_heat = new HourHeat(HourHeatModel(summary.hourShares(), summary.worstHour()), heatCard);
    heatCard->contentLayout()->addWidget(m_heat);
    // The label belongs to the heat strip, so it can be cleared only once the strip exists.
    if (!withFigures)
        m_heat->verdictLabel()->clear();
    column->addWidget(heatCard);
}

// One segment of the range picker.
class StatsView::Segment final : public QAbstractButton {
public:
    // Checkable, while the button group sees to it that one segment is checked at a time. WA_Hover
    // makes Qt repaint on enter and leave, which the text colour in paintEvent() depends on. The
    // height is 28 - 4 = 24, leaving the row's margin of 2 above and below.
    Segment(const QString& title, QWidget* parent)
        : QAbstractButton(parent)
    {
        setText(title);
        setCheckable(true);
        setAttribute(Qt::WA_Hover);
        setFixedHeight(segmentHeight - 4);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        PointingHandCursor::attach(this);
    }

    QSize sizeHint() const override
    {
        // Measured in the strong font of the checked state, so that checking a segment does not
        // change its hint. The 24 leaves 12 on each side.
        return {int(std::ceil(QFontMetricsF(Theme::captionStrongFont()).horizontalAdvance(text()))) + 24,
                segmentHeight - 4};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Unchecked segments paint no face and let the row's track show through. The radius is 7 -
        // 2 = 5 because the segment sits 2 inside the row's rounded edge.
        if (isChecked())
            ContinuousCorners::paint(painter, QRectF(rect()), segmentRadius - 2,
                                     Theme::color(ThemeColor::surfaceRaised, this),
                                     Theme::color(PageStyle::cardBorder(), this));
        painter.setFont(isChecked() ? Theme::captionStrongFont() : Theme::captionFont());
        painter.setPen(Theme::color(isChecked() || underMouse() ? ThemeColor::primaryText : ThemeColor::secondaryText,
                                    this));
        painter.drawText(QRectF(rect()), Qt::AlignCenter, text());
    }
};

StatsView::StatsView(PopoverRouter& router, HistoryStore& history, RecentDaysLoading& loader, StatsRange range,
                     QWidget* parent)
    : QWidget(parent)
    , m_router(router)
    , m_history(history)
    , m_state(range, loader)
    , m_group(new QButtonGroup(this))
    , m_body(new ContentSwap(this))
{
    setObjectName(QStringLiteral("popover.page.stats"));
    PopoverPageHeader::Leading back;
    back.symbol = "chevron.left";
    back.label = PageStyle::localized("common.back");
    back.identifier = QStringLiteral("stats.back");
    back.action = [this] { m_router.go(PopoverRoute::home); };
    m_header = new PopoverPageHeader(PageStyle::localized("stats.title"), std::nullopt, std::move(back), true, nullptr,
                                     this);
    // The header makes its own divider, so it has to be looked up to receive the contrast setting;
    // a header without one is left alone.
    if (auto* divider = m_header->findChild<NulvaDivider*>())
        divider->setIncreasedContrast(PageStyle::increasedContrast());

    auto* page = new QVBoxLayout(this);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(m_header);

    m_content = new QVBoxLayout;
    m_content->setContentsMargins(StatsPageModel::padding, StatsPageModel::padding, StatsPageModel::padding,
                                  StatsPageModel::padding);
    m_content->setSpacing(StatsPageModel::spacing);

    m_rangeRow = new ShapeView(segmentRadius, ThemeColor::track, std::nullopt, this);
    m_rangeRow->setObjectName(QStringLiteral("stats.range"));
    m_rangeRow->setAccessibleName(PageStyle::localized("stats.title"));
    m_rangeRow->setFixedHeight(segmentHeight);
    auto* segments = new QHBoxLayout(m_rangeRow);
    segments->setContentsMargins(2, 2, 2, 2);
    segments->setSpacing(2);
    m_group->setExclusive(true);
    for (const StatsRange each : StatsPageModel::ranges()) {
        auto* segment = new Segment(PageStyle::text(StatsPageModel::rangeTitle(each)), m_rangeRow);
        segment->setObjectName(QString::fromStdString(StatsPageModel::rangeTitle(each).key));
        // Checked before the toggle handler is connected, so the initial range does not pass
        // through m_state.select().
        segment->setChecked(each == range);
        // The enum's value serves as the button's id, and rangeButton() and the toggle handler
        // convert it back. It must not be -1, for which QButtonGroup would assign an id of its
        // own.
        m_group->addButton(segment, int(each));
        segments->addWidget(segment);
    }
    // Not only clicks: the keyboard and an accessible Toggle check a segment without one.
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A change of range toggles two buttons, one off and one on, and just the one switched on
        // names the new range.
        if (checked)
            m_state.select(StatsRange(id));
    });
    m_content->addWidget(m_rangeRow);
    m_body->setObjectName(QStringLiteral("stats.body"));
    m_content->addWidget(m_body);

    m_footnote = new ThemedLabel(Theme::captionFont(), ThemeColor::tertiaryText, this);
    m_footnote->setObjectName(QStringLiteral("stats.footnote"));
    m_footnote->setWordWrap(true);
    m_footnote->setAlignment(Qt::AlignHCenter);
    m_footnote->setText(PageStyle::localized("stats.footnote"));
    m_content->addWidget(m_footnote);
    page->addLayout(m_content);
    page->addStretch(1);

    // A change animates only while the page is visible; otherwise the new body is put in at once.
    m_state.onChange = m_lifetime.whileAlive([this] { rebuild(isVisible()); });
    // The chart marks today: a new day after midnight moves the mark.
    m_todaySubscription = history.today().publisher().map([](const DayLog& day) { return day.day; }).removeDuplicates().dropFirst().sink(
        m_lifetime.whileAlive([this](const std::string&) {
            // The day view follows the live day through its own subscription, so it needs no new
            // body.
            if (m_state.content().range != StatsRange::today)
                rebuild(false);
        }));
    rebuild(false);
}

StatsView::~StatsView()
{
    // Ended first, so the callbacks wrapped by whileAlive() cannot reach rebuild() once the page
    // is being torn down.
    m_lifetime.end();
    m_todaySubscription.cancel();
}

// Null for a range that has no segment.
QAbstractButton* StatsView::rangeButton(StatsRange range) const
{
    return m_group->button(int(range));
}

// The cast gives null while a range view is the body, as rangeStats() does for the day view, so
// callers must check the result.
TodayStats* StatsView::todayStats() const
{
    return qobject_cast<TodayStats*>(m_body->content());
}

RangeStats* StatsView::rangeStats() const
{
    return qobject_cast<RangeStats*>(m_body->content());
}

// Checking the button already reaches m_state.select() through the toggle handler, so a changed
// range arrives there twice with the same value. The direct call matters when the button is
// already checked or the range has none.
void StatsView::selectRange(StatsRange range)
{
    if (QAbstractButton* button = rangeButton(range); button && !button->isChecked())
        button->setChecked(true);
    m_state.select(range);
}

void StatsView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimised window
    // returns. Those do not count as the page appearing.
    if (!event->spontaneous())
        m_state.appear();
}

void StatsView::rebuild(bool animated)
{
    // Taken once as a copy, so the range and the flag for figures used below belong to the same
    // moment.
    const StatsPageState::Content content = m_state.content();
    // The new body is a child of the page from the start, so it has an owner even before the
    // ContentSwap receives it.
    QWidget* body = nullptr;
    if (content.range == StatsRange::today)
        body = new TodayStats(m_history, this);
    else
        body = new RangeStats(m_state.loaded(), content.range, m_history.today().value().day, m_history.calendar(),
                              content.hasFigures, this);
    m_body->setContent(body, animated);
}

} // namespace nulva
