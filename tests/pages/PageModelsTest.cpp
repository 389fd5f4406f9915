// The pages' plain models: what each card shows for each input, as tables.
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "posture/PostureState.h"
#include "tests/support/ScopedEnv.h"
#include "tests/ui/DayFixtures.h"
#include "pages/CalibrationFeedbackModel.h"
#include "pages/DayTimelineModel.h"
#include "pages/HomeModel.h"
#include "pages/HourHeatModel.h"
#include "pages/NeckLoadCardModel.h"
#include "pages/ScoreBarsModel.h"
#include "pages/ScoreRingModel.h"
#include "pages/StageCardModel.h"
#include "pages/StatsPageModel.h"
#include "pages/TiltGaugeModel.h"

namespace nulva {

// Readable failures.
void PrintTo(const PageText& text, std::ostream* os)
{
    *os << (text.isLocalized() ? text.key : "\"" + text.verbatim + "\"") << " -> " << text.resolved();
}

namespace {

using fixtures::bucket;
using fixtures::dayOf;
using fixtures::scoredDay;
using Forecast = NeckLoad::Forecast;
using TC = ThemeColor;

// A NaN compares unequal even to itself, so the tables use it only as an input and never as an
// expected value.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Builds the expected text for a key that takes no arguments; texts with numbers spell out their
// arguments where they are compared.
PageText key(const char* k)
{
    return PageText::localized(k);
}

TEST(StageCardModelTest, EachStateHasItsChipTintFadeAndColours)
{
    // One row for each state, written by hand: a state added to the enum is not covered until it
    // gets a row here. The columns are compared with separate functions of the stage card and the
    // gauge, which have to agree on the colours.
    const struct {
        PostureState state;
        const char* chip;
        TC dot;
        HeadTint tint;
        bool faded;
        // The readout and the gauge text differ only for upright, which uses the primary and
        // secondary text colours; in the other rows both take the same role as the dot.
        TC readout;
        TC gaugeText;
        TC gaugeFill;
    } rows[] = {
        {PostureState::needsPermission, "pill.noPermission", TC::untracked, HeadTint::idle, true, TC::untracked, TC::untracked, TC::untracked},
        {PostureState::notConnected, "pill.noAirPods", TC::untracked, HeadTint::idle, true, TC::untracked, TC::untracked, TC::untracked},
        {PostureState::unsupportedHeadphones, "pill.unsupported", TC::untracked, HeadTint::idle, true, TC::untracked, TC::untracked, TC::untracked},
        {PostureState::learning, "pill.learning", TC::upright, HeadTint::upright, false, TC::upright, TC::upright, TC::upright},
        {PostureState::away, "pill.away", TC::untracked, HeadTint::idle, true, TC::untracked, TC::untracked, TC::untracked},
        {PostureState::paused, "status.paused", TC::untracked, HeadTint::idle, true, TC::untracked, TC::untracked, TC::untracked},
        {PostureState::upright, "pill.upright", TC::upright, HeadTint::upright, false, TC::primaryText, TC::secondaryText, TC::upright},
        {PostureState::drifting, "pill.drifting", TC::drifting, HeadTint::drifting, false, TC::drifting, TC::drifting, TC::drifting},
        {PostureState::slouching, "pill.slouching", TC::slouching, HeadTint::slouching, false, TC::slouching, TC::slouching, TC::slouching},
        {PostureState::exercising, "status.exercising", TC::upright, HeadTint::upright, false, TC::upright, TC::upright, TC::upright},
    };
    // The pose must differ from zero, or the check of the mirrored pose could not tell a tracked
    // head from the neutral one.
    HeadPose mirror;
    mirror.pitch = -12;
    mirror.yaw = 5;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(toString(row.state)));
        EXPECT_EQ(StageCardModel::chip(row.state), (StageCardModel::Chip{key(row.chip), row.dot}));
        const StageCardModel::Stage stage = StageCardModel::stage(row.state, mirror);
        EXPECT_EQ(stage.tint, row.tint);
        EXPECT_EQ(stage.isFaded, row.faded);
        // Mirrored only while the head is tracked; learning shows the neutral head.
        EXPECT_EQ(stage.pose, isTracking(row.state) ? mirror : HeadPose::zero());
        EXPECT_EQ(StageCardModel::readoutRole(row.state), row.readout);
        EXPECT_EQ(StageCardModel::statusLineRole(row.state),
                  row.state == PostureState::slouching ? TC::slouching : TC::primaryText);
        // A drop of 10 under a limit of 15 stays the same for each row, so the state alone decides
        // the colours.
        const TiltGaugeModel gauge(10, 15, row.state);
        EXPECT_EQ(gauge.dropRole(), row.gaugeText);
        EXPECT_EQ(gauge.fillRole(), row.gaugeFill);

        // The drop is an ordinary number here, so whether the readout shows depends on the state
        // and not on the value.
        const StageCardModel card(row.state, 12.5, 15, CalibrationStatus::idle());
        EXPECT_EQ(card.showsReadout(), isTracking(row.state)) << "a drop shows only while tracking";
        EXPECT_EQ(card.showsAwayNote(), row.state == PostureState::away);
    }
}

TEST(StageCardModelTest, TheReadoutRoundsHalvesAwayAndHidesWithoutANumber)
{
    // 14.5 lies exactly on a half and becomes 15, where rounding halves to even would give 14. The
    // limit 15.2 rounds down to 15.
    const StageCardModel drifting(PostureState::drifting, 14.5, 15.2, CalibrationStatus::idle());
    EXPECT_EQ(drifting.readoutText(), PageText::localized("unit.degrees %lld", {std::int64_t(15)}));
    EXPECT_EQ(drifting.limitText(), PageText::localized("gauge.limit %lld", {std::int64_t(15)}));
    EXPECT_EQ(drifting.readoutAccessibleText(),
              PageText::localized("gauge.a11y %lld %lld", {std::int64_t(15), std::int64_t(15)}));
    // No drop, a drop that is not a number and an infinite one are treated alike: the readout
    // hides and its text falls back to "-". Slouching is a tracking state, so the state itself
    // would allow the readout.
    for (const std::optional<double> drop : {std::optional<double>(), std::optional<double>(nan),
                                             std::optional<double>(std::numeric_limits<double>::infinity())}) {
        const StageCardModel card(PostureState::slouching, drop, 15, CalibrationStatus::idle());
        EXPECT_FALSE(card.showsReadout());
        EXPECT_EQ(card.readoutText(), PageText::plain("-"));
    }
    // The feedback shows while the calibrator is anything but idle.
    EXPECT_FALSE(drifting.showsCalibrationFeedback());
    // The drop and state are ordinary in each case, leaving the calibration status as the only
    // thing that can bring up the feedback.
    for (const CalibrationStatus& status : {CalibrationStatus::capturing(0.3), CalibrationStatus::succeeded(),
                                           CalibrationStatus::failed(CalibrationStatus::Failure::moving)})
        EXPECT_TRUE(StageCardModel(PostureState::upright, 1.0, 15, status).showsCalibrationFeedback());
}

TEST(CalibrationFeedbackModelTest, EachStatusHasItsSymbolTextAndColour)
{
    using Kind = CalibrationFeedbackModel::Kind;
    // The progress rows also fix the clamping: 0.4 passes through, 3 is cut to 1, and a value that
    // is not a number becomes 0. Rows that show a symbol expect a progress of 0.
    const struct {
        CalibrationStatus status;
        Kind kind;
        const char* symbol;
        TC role;
        const char* text;
        double progress;
    } rows[] = {
        {CalibrationStatus::capturing(0.4), Kind::progress, "", TC::accent, "calibration.holdStill", 0.4},
        {CalibrationStatus::capturing(nan), Kind::progress, "", TC::accent, "calibration.holdStill", 0},
        {CalibrationStatus::capturing(3), Kind::progress, "", TC::accent, "calibration.holdStill", 1},
        {CalibrationStatus::failed(CalibrationStatus::Failure::noAirPods), Kind::symbol, "exclamationmark.circle.fill",
         TC::warningText, "calibration.failed.noAirPods", 0},
        {CalibrationStatus::failed(CalibrationStatus::Failure::moving), Kind::symbol, "exclamationmark.circle.fill",
         TC::warningText, "calibration.failed.moving", 0},
        {CalibrationStatus::failed(CalibrationStatus::Failure::lookingDown), Kind::symbol,
         "exclamationmark.circle.fill", TC::warningText, "calibration.failed.lookingDown", 0},
        {CalibrationStatus::succeeded(), Kind::symbol, "checkmark.circle.fill", TC::accent, "popover.calibrated", 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        const CalibrationFeedbackModel model(row.status);
        EXPECT_EQ(model.kind(), row.kind);
        EXPECT_EQ(model.symbol(), row.symbol);
        // The symbol's colour has a meaning only when a symbol is drawn, so progress rows leave it
        // unchecked.
        if (row.kind == Kind::symbol) {
            EXPECT_EQ(model.symbolRole(), row.role);
        }
        EXPECT_EQ(model.text(), key(row.text));
        EXPECT_DOUBLE_EQ(model.progress(), row.progress);
        // Success is the one status in the table that keeps its ideal size; progress and the
        // failures do not.
        EXPECT_EQ(model.keepsIdealSize(), row.status == CalibrationStatus::succeeded());
    }
    // Idle is kept out of the table because it has neither text nor symbol to compare, only the
    // empty kind.
    const CalibrationFeedbackModel idle(CalibrationStatus::idle());
    EXPECT_EQ(idle.kind(), Kind::empty);
    EXPECT_EQ(CalibrationFeedbackModel::minimumHeight, 32) << "idle keeps its height";
}

TEST(TiltGaugeModelTest, SpanMarkAndFillFollowTheThreshold)
{
    // The span is twice the threshold but at least 30: thresholds 10 and 15 both give 30, and 20
    // gives 40. The mark is the threshold over the span, so it sits at 10 / 30 for the first and
    // in the middle from 15 upwards. The fill is the drop over the span, held between 0 and 1: 10
    // / 40 is 0.25, -4 gives 0 and 45 gives 1.
    const struct {
        double drop;
        double threshold;
        double span;
        double mark;
        double fill;
    } rows[] = {
        {10, 15, 30, 0.5, 1.0 / 3},
        {10, 10, 30, 1.0 / 3, 1.0 / 3},
        {10, 20, 40, 0.5, 0.25},
        {-4, 15, 30, 0.5, 0},
        {30, 15, 30, 0.5, 1},
        {45, 15, 30, 0.5, 1},
        {nan, 15, 30, 0.5, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.drop << " / " << row.threshold);
        const TiltGaugeModel gauge(row.drop, row.threshold, PostureState::drifting);
        EXPECT_DOUBLE_EQ(gauge.span(), row.span);
        EXPECT_DOUBLE_EQ(gauge.mark(), row.mark);
        EXPECT_DOUBLE_EQ(gauge.fill(), row.fill);
        // The mark's left edge is 1 before its place on the gauge: 0.5 of 300 is 150, so it starts
        // at 149.
        EXPECT_DOUBLE_EQ(gauge.markX(300), row.mark * 300 - 1);
        // The fill is never narrower than 6. A quarter of 300 gives 75, while a fill of 0 still
        // draws 6.
        EXPECT_DOUBLE_EQ(gauge.fillWidth(300), std::max(row.fill * 300, 6.0));
    }
    EXPECT_DOUBLE_EQ(TiltGaugeModel(-4, 15, PostureState::upright).fillWidth(300), 6) << "an empty fill keeps 6";
    // The drop of 14.5 rounds to 15 as in the stage card, so the gauge and the readout beside it
    // name the same number.
    const TiltGaugeModel half(14.5, 15, PostureState::drifting);
    EXPECT_EQ(half.dropText(), PageText::localized("unit.degrees %lld", {std::int64_t(15)}));
    EXPECT_EQ(half.limitText(), PageText::localized("gauge.limit %lld", {std::int64_t(15)}));
    EXPECT_EQ(half.accessibleText(), PageText::localized("gauge.a11y %lld %lld", {std::int64_t(15), std::int64_t(15)}));
    EXPECT_EQ(TiltGaugeModel(nan, 15, PostureState::drifting).dropText(), PageText::plain("-"));
}

TEST(NeckLoadCardModelTest, BandsCompareWithAtLeastAndNotANumberIsFresh)
{
    // Each band begins exactly at its limit: 0.35 is already building while 0.34 is still fresh,
    // and the next limits are 0.65 and 0.9. A load above 1 stays sore and its percentage stops at
    // 100%. Any "at least" comparison with NaN is false, so such a load reaches none of the higher
    // bands.
    const struct {
        double load;
        NeckLoad::Band band;
        TC role;
        const char* title;
        std::string percent;
    } rows[] = {
        {0.34, NeckLoad::Band::fresh, TC::loadFresh, "load.band.fresh", "34%"},
        {0.35, NeckLoad::Band::building, TC::loadBuilding, "load.band.building", "35%"},
        {0.65, NeckLoad::Band::tired, TC::loadTired, "load.band.tired", "65%"},
        {0.9, NeckLoad::Band::sore, TC::loadSore, "load.band.sore", "90%"},
        {1.2, NeckLoad::Band::sore, TC::loadSore, "load.band.sore", "100%"},
        {nan, NeckLoad::Band::fresh, TC::loadFresh, "load.band.fresh", "-"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.load);
        const NeckLoadCardModel card(row.load, Forecast::steady(), std::nullopt);
        EXPECT_EQ(card.band(), row.band);
        EXPECT_EQ(card.bandColor(), row.role);
        EXPECT_EQ(card.bandTitle(), key(row.title));
        EXPECT_EQ(card.percentText(), row.percent);
        // The knob's ring uses the same colour as the card's band, so the two classes must keep
        // the same limits.
        EXPECT_EQ(LoadTrackGeometry(row.load, 200).knobRingRole(), row.role);
    }
}

TEST(NeckLoadCardModelTest, TheForecastLineFollowsItsTable)
{
    using Line = NeckLoadCardModel::Line;
    // The pairs sit on both sides of each limit. Aching within 30 minutes has the load colour and
    // 31 has the secondary one; 180 is the last forecast that names its minutes and 181 becomes
    // the "slow" text. A steady forecast splits by load: 0.1 reads as fresh and 0.4 as steady, and
    // a load that is not a number goes with the fresh one.
    const struct {
        double load;
        Forecast forecast;
        Line line;
    } rows[] = {
        {0.5, Forecast::aching(30), {PageText::localized("load.forecast.aching %lld", {std::int64_t(30)}), "arrow.up.right", TC::loadBuilding}},
        {0.5, Forecast::aching(31), {PageText::localized("load.forecast.aching %lld", {std::int64_t(31)}), "arrow.up.right", TC::secondaryText}},
        {0.5, Forecast::aching(180), {PageText::localized("load.forecast.aching %lld", {std::int64_t(180)}), "arrow.up.right", TC::secondaryText}},
        {0.5, Forecast::aching(181), {key("load.forecast.slow"), "arrow.up.right", TC::secondaryText}},
        {0.7, Forecast::recovering(12), {PageText::localized("load.forecast.recovering %lld", {std::int64_t(12)}), "arrow.down.right", TC::secondaryText}},
        {1.2, Forecast::overloaded(), {key("load.forecast.overloaded"), "arrow.up.right", TC::loadSore}},
        {0.1, Forecast::steady(), {key("load.forecast.fresh"), "equal", TC::secondaryText}},
        {nan, Forecast::steady(), {key("load.forecast.fresh"), "equal", TC::secondaryText}},
        {0.4, Forecast::steady(), {key("load.forecast.steady"), "equal", TC::secondaryText}},
    };
    for (const auto& row : rows) {
        // The load alone does not identify a row, since several share 0.5, so the minutes are part
        // of the trace.
        SCOPED_TRACE(testing::Message() << row.load << " " << row.forecast.minutes);
        EXPECT_EQ(NeckLoadCardModel(row.load, row.forecast, std::nullopt).forecastLine(), row.line);
    }
}

TEST(NeckLoadCardModelTest, TheWeightLineOnlyWithAWeightRoundedHalfAway)
{
    EXPECT_FALSE(NeckLoadCardModel(0.2, Forecast::steady(), std::nullopt).weightLine());
    // A weight that is not a number counts as no weight, so no line appears rather than a line
    // with "-".
    EXPECT_FALSE(NeckLoadCardModel(0.2, Forecast::steady(), nan).weightLine());
    // The pair sits on either side of the half: 12.5 becomes 13 and 12.49 becomes 12.
    for (const auto& [weight, shown] : {std::pair{12.5, 13}, std::pair{12.49, 12}}) {
        const auto line = NeckLoadCardModel(0.2, Forecast::steady(), weight).weightLine();
        // The line is optional, and dereferencing an empty one is undefined, so the test has to
        // stop here if it is missing.
        ASSERT_TRUE(line);
        EXPECT_EQ(*line, (NeckLoadCardModel::Line{PageText::localized("load.weight %lld", {std::int64_t(shown)}),
                                                  "scalemass", TC::secondaryText}));
    }
    // The spoken label's first argument is the percentage already formatted as text, so 0.42
    // arrives as "42%" and not as a number.
    const NeckLoadCardModel card(0.42, Forecast::steady(), 9.0);
    EXPECT_EQ(card.accessibleLabel().key, "load.a11y %@ %@");
    EXPECT_EQ(card.accessibleLabel().args.front(), platform::FormatArg(std::string("42%")));
}

TEST(LoadTrackGeometryTest, FillTicksAndKnobStayOnTheTrack)
{
    // For a track 200 wide the fill is the load times 200, kept between 8 and 200: 0.5 gives 100,
    // and 1.2 stops at the full width. The knob runs from 0 to 184, so it ends 16 before the track
    // does; 0.5 puts it at 92. Negative loads and NaN give the same figures as 0.
    const struct {
        double load;
        double fill;
        double knob;
    } rows[] = {
        {0, 8, 0},
        {0.5, 100, 92},
        {1.2, 200, 184},
        {-0.3, 8, 0},
        {nan, 8, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.load);
        const LoadTrackGeometry track(row.load, 200);
        EXPECT_DOUBLE_EQ(track.fillWidth(), row.fill);
        EXPECT_DOUBLE_EQ(track.knobX(), row.knob);
        const auto ticks = track.tickX();
        // Ticks stand 1 to the left of each band limit: 0.35 * 200 - 1 is 69, 0.65 gives 129 and
        // 0.9 gives 179. They depend on the width alone, so each row expects the same three.
        EXPECT_DOUBLE_EQ(ticks[0], 69);
        EXPECT_DOUBLE_EQ(ticks[1], 129);
        EXPECT_DOUBLE_EQ(ticks[2], 179);
    }
}

TEST(HomeModelTest, CalibrateAndNeckLoadRules)
{
    using Status = CalibrationStatus;
    // Calibrating needs authorization and a calibrator that is not already capturing. A finished
    // or failed attempt allows another one. The unauthorized rows are all idle, so the refusal
    // comes from the authorization.
    const struct {
        MotionAuthorization authorization;
        Status status;
        bool enabled;
    } calibrate[] = {
        {MotionAuthorization::authorized, Status::idle(), true},
        {MotionAuthorization::authorized, Status::capturing(0.2), false},
        {MotionAuthorization::authorized, Status::succeeded(), true},
        {MotionAuthorization::authorized, Status::failed(Status::Failure::moving), true},
        {MotionAuthorization::denied, Status::idle(), false},
        {MotionAuthorization::notDetermined, Status::idle(), false},
        {MotionAuthorization::restricted, Status::idle(), false},
    };
    for (const auto& row : calibrate)
        EXPECT_EQ(HomeModel::canCalibrate(row.authorization, row.status), row.enabled)
            << toString(row.authorization) << " " << toString(row.status.kind());

    for (const PostureState state : {PostureState::upright, PostureState::drifting, PostureState::slouching})
        EXPECT_TRUE(HomeModel::showsNeckLoad(state, 0)) << "tracking shows it even at load 0";
    // Outside tracking the load itself decides, and the limit 0.05 is included: 0.0499 hides it
    // and 0.05 shows it. NaN fails the comparison and hides it too.
    for (const PostureState state : {PostureState::paused, PostureState::away, PostureState::learning}) {
        EXPECT_FALSE(HomeModel::showsNeckLoad(state, 0.0499));
        EXPECT_TRUE(HomeModel::showsNeckLoad(state, 0.05));
        EXPECT_FALSE(HomeModel::showsNeckLoad(state, nan));
    }
}

TEST(TodayStripModelTest, TheQualityLineAndItsSpokenSummary)
{
    // The three counts are seconds, and the score is the first two over the total: 48 of 60 is
    // 80%, and 60 in the second count alone is 100%. Fewer than 60 seconds give no score at all,
    // as the 59 row shows. The word is chosen before rounding: 5999 of 10000 is 59.99%, which
    // prints as 60% but falls under the 60% limit for good.
    const struct {
        DayLog day;
        const char* quality;
        std::string line;
    } rows[] = {
        {dayOf("d", 59, 0, 0), "today.empty", "Not enough tracked time yet"},
        {dayOf("d", 48, 0, 12), "today.quality.great", "80% \u00B7 Great posture"},
        {dayOf("d", 36, 0, 24), "today.quality.good", "60% \u00B7 Good posture"},
        {dayOf("d", 5999, 0, 4001), "today.quality.low", "60% \u00B7 Room to improve"},
        {dayOf("d", 0, 60, 0), "today.quality.great", "100% \u00B7 Great posture"},
        {DayLog::empty("d"), "today.empty", "Not enough tracked time yet"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        const TodayStripModel strip(row.day);
        EXPECT_EQ(strip.qualityKey(), row.quality);
        EXPECT_EQ(strip.qualityLine(), row.line);
        // With a score the spoken label wraps the summary in its own text; without one it is the
        // bare "empty" key.
        if (strip.score()) {
            EXPECT_EQ(strip.accessibleLabel().key, "today.a11y %@");
        } else {
            EXPECT_EQ(strip.accessibleLabel(), key("today.empty"));
        }
    }
}

TEST(ScoreRingModelTest, ArcColourAndLabel)
{
    // The colour changes at the same 80% that makes a day great: 0.8 is upright and 0.79 drifting,
    // while 0.59 is slouching. NaN is handled as no score. Scores above 1 are not cut, so 1.2
    // keeps its arc and reads "120%".
    const struct {
        std::optional<double> score;
        double arc;
        TC role;
        std::string label;
    } rows[] = {
        {std::nullopt, 0, TC::untracked, "-"},
        {nan, 0, TC::untracked, "-"},
        {0.8, 0.8, TC::upright, "80%"},
        {0.79, 0.79, TC::drifting, "79%"},
        {0.59, 0.59, TC::slouching, "59%"},
        {1.2, 1.2, TC::upright, "120%"},
    };
    for (const auto& row : rows) {
        const ScoreRingModel ring(row.score);
        EXPECT_DOUBLE_EQ(ring.arc(), row.arc);
        EXPECT_EQ(ring.arcRole(), row.role);
        EXPECT_EQ(ring.label(), row.label);
    }
}

TEST(DayTimelineModelTest, SpansBarsHoverAndTheLabelsPlace)
{
    // Keys are minutes since midnight, so 600 is 10:00: one upright minute followed by one
    // slouching minute.
    DayLog day = DayLog::empty("d");
    day.minutes["600"] = bucket(30, 0, 0);
    day.minutes["601"] = bucket(0, 0, 30);
    // 10:30, 31 minutes from 10:00 (the first tracked one), a strip 400 wide asks for 100.
    const DayTimelineModel strip(day.minutes, 400, 14, 630);
    // One span is asked for every 4 of width, so 400 / 4 gives 100.
    EXPECT_EQ(strip.requestedCount(), 100);
    // The window opens at the earlier of the first tracked minute and two hours before now: 630 -
    // 120 is 510, which is before 600.
    EXPECT_EQ(strip.startMinute(), 510) << "two hours back reach further than 10:00";
    // Minutes 510 to 630, both included, are 121, enough for the 100 spans asked for. The size
    // checks stop the test because the lines below index into the spans.
    ASSERT_EQ(strip.spanCount(), 100);
    const auto bars = strip.bars();
    ASSERT_EQ(bars.size(), 100u);
    EXPECT_DOUBLE_EQ(bars[0].x, 0);
    // With 99 gaps of 1 in a width of 400, each bar is (400 - 99) / 100 = 3.01 wide, and the last
    // one ends at 400. Such sums are not exact in binary, hence the tolerance.
    EXPECT_NEAR(bars[1].x - bars[0].x - bars[0].width, 1.0, 1e-9) << "1 apart";
    EXPECT_NEAR(bars.back().x + bars.back().width, 400, 1e-9);
    EXPECT_DOUBLE_EQ(bars[0].height, 14 * 0.35) << "untracked";
    // Bars stand on the bottom edge: a height of 4.9 in a strip of 14 starts at 9.1, as y grows
    // downwards.
    EXPECT_DOUBLE_EQ(bars[0].y, 14 - 14 * 0.35);
    EXPECT_EQ(bars[0].role, TC::track);

    // At 00:30 two hours back would fall before midnight, so the window starts at minute 0, and
    // minutes 0 to 30 are 31. That is fewer than the 100 asked for, so the spans shrink to one a
    // minute.
    const DayTimelineModel narrow(day.minutes, 400, 14, 30);
    EXPECT_EQ(narrow.spanCount(), 31) << "never more spans than minutes";

    // Past either end the end spans; a hovered span dims the rest.
    EXPECT_EQ(strip.hoveredIndex(-5), 0);
    EXPECT_EQ(strip.hoveredIndex(9000), 99);
    // A pointer position that is not a number hovers nothing, unlike one past an end, which is
    // pulled in to the nearest span.
    EXPECT_EQ(strip.hoveredIndex(nan), std::nullopt);
    // The first argument is the span being drawn and the second the hovered one. With nothing
    // hovered, every span stays fully opaque.
    EXPECT_DOUBLE_EQ(DayTimelineModel::opacity(3, 3), 1.0);
    EXPECT_DOUBLE_EQ(DayTimelineModel::opacity(4, 3), 0.55);
    EXPECT_DOUBLE_EQ(DayTimelineModel::opacity(4, std::nullopt), 1.0);

    // The label: centred, then kept inside on the left, then on the right (that rule last).
    EXPECT_DOUBLE_EQ(strip.labelX(50, 60), 50 * 4 + 2 - 30);
    // Centring on the first span gives 2 - 30 = -28, which is moved to 0. For the last one 99 * 4
    // + 2 - 30 is 368, which is moved to 400 - 60 = 340. A label 500 wide is first moved to 0,
    // then the right-hand rule puts it at 400 - 500 = -100, which is why the order of the two
    // rules matters.
    EXPECT_DOUBLE_EQ(strip.labelX(0, 60), 0);
    EXPECT_DOUBLE_EQ(strip.labelX(99, 60), 340);
    EXPECT_DOUBLE_EQ(strip.labelX(0, 500), -100) << "wider than the strip: starts left of it";
    EXPECT_DOUBLE_EQ(strip.labelY(), -18);

    // The texts of the spans' states.
    const DayTimelineModel minutes(day.minutes, 800, 14, 601);
    // The width 800 asks for 200 spans, but minutes 481 to 601 are only 121, so each span holds a
    // single minute and its state can be checked exactly. The last two are 600 and 601.
    ASSERT_EQ(minutes.spanCount(), 121) << "one span a minute";
    EXPECT_EQ(minutes.stateText(minutes.spanCount() - 2), key("pill.upright"));
    EXPECT_EQ(minutes.stateText(minutes.spanCount() - 1), key("pill.slouching"));
    // Span 0 is minute 481, long before the first bucket.
    EXPECT_EQ(minutes.stateText(0), key("timeline.untracked"));
}

TEST(StatsPageModelTest, MetricValues)
{
    nulva::test::ScopedEnv zone("TZ", "UTC");
    // Looks metrics up by title so that the checks do not depend on their order. A title that is
    // not found gives "?", which matches no expected value and therefore fails.
    const auto metric = [](const std::vector<StatsPageModel::Metric>& metrics, const char* title) {
        for (const auto& m : metrics)
            if (m.titleKey == title)
                return m.value;
        return std::string("?");
    };
    // With only 59 seconds each column is a dash. In the last row 3000 + 600 + 60 seconds are 61
    // minutes tracked, and the upright time adds the first two counts, 3600 seconds, to give "1
    // hr".
    const struct {
        DayLog day;
        std::string tracked;
        std::string upright;
        std::string angle;
        std::string peak;
    } rows[] = {
        {dayOf("2026-12-08", 59, 0, 0), "-", "-", "-", "-"},
        {dayOf("2026-12-08", 1800, 0, 0), "30 min", "30 min", "-", "-"},
        {dayOf("2026-12-08", 3000, 600, 60), "1 hr, 1 min", "1 hr", "-", "-"},
    };
    for (const auto& row : rows) {
        const auto metrics = StatsPageModel::todayMetrics(StatsSummary({row.day}));
        EXPECT_EQ(metric(metrics, "stats.tracked"), row.tracked);
        EXPECT_EQ(metric(metrics, "stats.uprightTime"), row.upright);
        EXPECT_EQ(metric(metrics, "stats.averageAngle"), row.angle);
        EXPECT_EQ(metric(metrics, "stats.peakLoad"), row.peak);
    }
    DayLog day = dayOf("2026-12-08", 100, 0, 0);
    // The average angle is the drop sum over the tracked count: 1250 / 100 is 12.5, shown as 13°.
    // The sum of 1249 further down gives 12.49 and so 12°.
    day.minutes["540"].dropSum = 1250;
    day.minutes["540"].peakLoad = 1.2;
    day.slouchEpisodes = 4;
    auto metrics = StatsPageModel::todayMetrics(StatsSummary({day}));
    EXPECT_EQ(metric(metrics, "stats.averageAngle"), "13°") << "12.5 rounds away";
    EXPECT_EQ(metric(metrics, "stats.peakLoad"), "100%") << "peak 1.2 reads as all of it";
    EXPECT_EQ(metric(metrics, "stats.slouches"), "4");
    day.minutes["540"].dropSum = 1249;
    metrics = StatsPageModel::todayMetrics(StatsSummary({day}));
    EXPECT_EQ(metric(metrics, "stats.averageAngle"), "12°");

    // The order is part of what is fixed here: PageBadInputTest reads the angle and the peak by
    // their positions 2 and 4.
    std::vector<std::string> titles;
    for (const auto& m : StatsPageModel::todayMetrics(StatsSummary({day})))
        titles.push_back(m.symbol + " " + m.titleKey);
    EXPECT_EQ(titles, (std::vector<std::string>{"clock stats.tracked", "figure.stand stats.uprightTime",
                                                "angle stats.averageAngle", "arrow.down.circle stats.slouches",
                                                "gauge.with.dots.needle.67percent stats.peakLoad",
                                                "figure.cooldown stats.breaks"}));
    titles.clear();
    // The range list has its own order and swaps some metrics: streak and best day appear, while
    // upright time and peak load do not.
    for (const auto& m : StatsPageModel::rangeMetrics(StatsSummary({day}), platform::Calendar::withTimeZone("UTC")))
        titles.push_back(m.symbol + " " + m.titleKey);
    EXPECT_EQ(titles, (std::vector<std::string>{"flame stats.streak", "star stats.bestDay", "angle stats.averageAngle",
                                                "arrow.down.circle stats.slouches", "figure.cooldown stats.breaks",
                                                "clock stats.tracked"}));
}

TEST(StatsPageModelTest, RangeScoreBestDayAndStreakTexts)
{
    nulva::test::ScopedEnv zone("TZ", "UTC");
    const auto utc = platform::Calendar::withTimeZone("UTC");
    // Both days exist but have nothing tracked, so the texts have to cope with days present and no
    // score among them.
    const StatsSummary empty({DayLog::empty("2026-12-07"), DayLog::empty("2026-12-08")});
    EXPECT_EQ(StatsPageModel::rangeScore(empty), (StatsPageModel::RangeScore{"-", TC::tertiaryText}));
    EXPECT_EQ(StatsPageModel::bestDayText(empty, utc), "-");
    // The streak is the first of the range metrics, and it reads as zero rather than "-" when
    // there is none.
    const auto streak = StatsPageModel::rangeMetrics(empty, utc).front();
    EXPECT_EQ(streak.value, "0 in a row");

    // 2026-12-08 is a Tuesday.
    const StatsSummary week({scoredDay("2026-12-07", 70), scoredDay("2026-12-08", 85)});
    // The higher score wins, and its day key is turned into a weekday with the calendar passed in.
    EXPECT_EQ(StatsPageModel::bestDayText(week, utc), "Tue \u00B7 85%");
    // The mean of 70 and 85 is 77.5, which rounds up to 78%. It is below 80%, so the colour is
    // drifting.
    EXPECT_EQ(StatsPageModel::rangeScore(week), (StatsPageModel::RangeScore{"78%", TC::drifting}));
    // The score of 85 is there, but a key without a day gives no weekday, so the whole text falls
    // back to a dash instead of showing the score alone.
    EXPECT_EQ(StatsPageModel::bestDayText(StatsSummary({scoredDay("2026-12", 85)}), utc), "-")
        << "a key that names no date";
    EXPECT_EQ(StatsPageModel::dayHeadline(scoredDay("d", 85)), key("today.quality.great"));
    EXPECT_EQ(StatsPageModel::dayHeadline(dayOf("d", 59, 0, 0)), key("today.empty"));
}

TEST(ScoreBarsModelTest, HeightsFollowTheScoreWithTheirFloors)
{
    // Bars start from a score of 40%, not from 0: the height is (score - 0.4) / 0.6 of the full
    // one, so 0.70 gives half of 96. It never falls under 8% of the full height, which 0.448
    // reaches exactly and 0.2 is lifted to.
    const struct {
        double score;
        double height;
    } rows[] = {
        {0.40, 96 * 0.08}, {0.448, 96 * 0.08}, {0.70, 48}, {1.0, 96}, {0.2, 96 * 0.08},
    };
    for (const auto& row : rows)
        EXPECT_NEAR(ScoreBarsModel::barHeight(row.score, 96), row.height, 1e-9) << row.score;
    // The second floor takes over on low charts: 8% of 40 is only 3.2, so the bar gets 6. At a
    // height of 96 the 8% floor, 7.68, is the larger.
    EXPECT_DOUBLE_EQ(ScoreBarsModel::barHeight(0.40, 40), 6) << "never below 6";
    // NaN gets the lowest bar, the same as a score at or below 40%.
    EXPECT_DOUBLE_EQ(ScoreBarsModel::barHeight(nan, 96), 96 * 0.08);
}

TEST(ScoreBarsModelTest, WeekColumnsMarkTodayAndDimOnHover)
{
    nulva::test::ScopedEnv zone("TZ", "UTC");
    const auto utc = platform::Calendar::withTimeZone("UTC");
    // The second argument is today's key, matched here against the last day, and the 1 labels each
    // column. This is also the wide layout, with gaps of 8 and corners of 4, against 3 and 2 for
    // the month below.
    const ScoreBarsModel week({scoredDay("2026-12-06", 90), scoredDay("2026-12-07", 65), DayLog::empty("2026-12-08")},
                              "2026-12-08", 1, utc);
    EXPECT_DOUBLE_EQ(week.spacing(), 8);
    EXPECT_DOUBLE_EQ(week.cornerRadius(), 4);
    auto columns = week.columns(80, std::nullopt);
    // The columns are indexed from here on, so a wrong count has to end the test.
    ASSERT_EQ(columns.size(), 3u);
    // 90 is above the 80% limit for upright, and 65 falls between 60% and 80%, so it is drifting.
    EXPECT_EQ(columns[0].fill, TC::upright);
    EXPECT_EQ(columns[1].fill, TC::drifting);
    EXPECT_EQ(columns[0].label, "Sun");
    EXPECT_EQ(columns[0].tooltip, "Dec 6, 2026 \u00B7 90%");
    EXPECT_FALSE(columns[0].isEmphasised);
    // Today without a score: the dashed outline 8 high, no border, its label still emphasised.
    EXPECT_EQ(columns[2].kind, ScoreBarsModel::Kind::emptyOutline);
    EXPECT_DOUBLE_EQ(columns[2].height, 8);
    EXPECT_FALSE(columns[2].hasTodayBorder);
    EXPECT_TRUE(columns[2].isEmphasised);
    EXPECT_EQ(columns[2].tooltip, "Dec 8, 2026 \u00B7 Not tracked");

    // The hovered column is named by its day key, not by its index, so only the 7th keeps full
    // opacity among the scored bars.
    columns = week.columns(80, std::string("2026-12-07"));
    EXPECT_DOUBLE_EQ(columns[0].opacity, 0.55);
    EXPECT_DOUBLE_EQ(columns[1].opacity, 1.0);
    EXPECT_DOUBLE_EQ(columns[2].opacity, 1.0) << "only scored bars dim";

    // Once today has a score it gets the border that the outline went without.
    const ScoreBarsModel scoredToday({scoredDay("2026-12-08", 90)}, "2026-12-08", 1, utc);
    EXPECT_TRUE(scoredToday.columns(80, std::nullopt)[0].hasTodayBorder);
}

TEST(ScoreBarsModelTest, MonthLabelsAndKeysWithoutADate)
{
    nulva::test::ScopedEnv zone("TZ", "UTC");
    const auto utc = platform::Calendar::withTimeZone("UTC");
    std::vector<DayLog> days;
    // Thirty untracked days in order, so that index i stands for day i + 1 of the month.
    for (int d = 1; d <= 30; ++d)
        days.push_back(DayLog::empty(platform::makeDayKey(2026, 11, d)));
    // Labelling every fifth column goes with the tighter month layout. Today is the last of the
    // thirty days.
    const ScoreBarsModel month(days, "2026-11-30", 5, utc);
    EXPECT_DOUBLE_EQ(month.spacing(), 3);
    EXPECT_DOUBLE_EQ(month.cornerRadius(), 2);
    std::vector<int> labelled;
    const auto columns = month.columns(80, std::nullopt);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        // A column without a label carries a single space, not an empty string; the empty string
        // turns up below for a key that names no date.
        if (columns[i].label != " ")
            labelled.push_back(int(i));
        // This includes today's column: in the month it is a stub 4 high like the others, not the
        // outline 8 high that the week draws.
        EXPECT_EQ(columns[i].kind, ScoreBarsModel::Kind::emptyStub);
        EXPECT_DOUBLE_EQ(columns[i].height, 4);
    }
    // Each fifth index is labelled, and the last one, 29, as well although it is no multiple of 5.
    EXPECT_EQ(labelled, (std::vector<int>{0, 5, 10, 15, 20, 25, 29}));
    // Labels are days of the month, counted from 1, so index 5 is the 6th.
    EXPECT_EQ(columns[5].label, "6");

    // Neither the day's key nor today's is a date. The column is still made, and only its texts
    // stay empty, even though the day has a score.
    const ScoreBarsModel broken({scoredDay("2026-12", 90)}, "x", 1, utc);
    const auto column = broken.columns(80, std::nullopt).front();
    EXPECT_EQ(column.label, "");
    EXPECT_EQ(column.tooltip, "");
}

TEST(HourHeatModelTest, CellsTooltipsAndVerdict)
{
    // Value initialisation leaves each hour without a share, meaning not tracked, which is
    // different from a share of 0.
    std::array<std::optional<double>, 24> shares{};
    shares[9] = 0.04;
    shares[23] = 0.31;
    // The worst hour is passed in rather than worked out from the shares, so the verdict rests on
    // the second argument.
    const HourHeatModel heat(shares, 23);
    EXPECT_EQ(heat.cell(0), (HourHeatMath::Cell{TC::track, 1.0}));
    // A small share of 4% takes the light colour at reduced opacity, and 31% the strongest one at
    // full opacity. An hour without a share is plain track.
    EXPECT_EQ(heat.cell(9), (HourHeatMath::Cell{TC::loadFresh, 0.55}));
    EXPECT_EQ(heat.cell(23), (HourHeatMath::Cell{TC::loadSore, 1.0}));
    // Between the hour and AM stands a narrow no-break space, U+202F, as the locale's time format
    // puts it; an ordinary space would not match.
    EXPECT_EQ(heat.tooltip(9), "9\u202FAM \u00B7 4%");
    EXPECT_EQ(heat.tooltip(0), "12\u202FAM \u00B7 Not tracked");
    // The hour after 23 wraps round to midnight, so the range ends at 12 AM.
    EXPECT_EQ(heat.verdict(), "You slouch most between 11\u202FPM and 12\u202FAM.");
    EXPECT_EQ(HourHeatModel({}, std::nullopt).verdict(), "No hour stands out.");
}

} // namespace
} // namespace nulva
