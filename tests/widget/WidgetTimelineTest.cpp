#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/foundation/IsoDate.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "widget/WidgetTimeline.h"

namespace nulva {
namespace {

using platform::Date;

const Date start = *platform::IsoDate::parse("2026-03-05T22:50:00Z");
const Date midnight = *platform::IsoDate::parse("2026-03-05T23:00:00Z");

// A host over a provider that is ready until midnight (Berlin's, in UTC), then stale.
struct TimelineRig {
    platform::VirtualRunLoop loop{start};
    std::vector<Date> shown;
    std::vector<NulvaWidgetState::Kind> kinds;
    WidgetTimeline timeline{[](Date now) {
                                WidgetSnapshot snapshot;
                                snapshot.validUntil = midnight;
                                NulvaWidgetEntry entry{now, now < midnight ? NulvaWidgetState::ready(snapshot)
                                                                           : NulvaWidgetState::stale()};
                                return NulvaWidgetProvider::Timeline{entry, NulvaWidgetProvider::reloadDate(entry, now)};
                            },
                            [this](const NulvaWidgetProvider::Timeline& next) {
                                shown.push_back(next.entry.date);
                                kinds.push_back(next.entry.state.kind());
                            }};
};

TEST(WidgetTimelineTest, AnEntryAtStartAndAtEachReloadDate)
{
    TimelineRig rig;
    rig.timeline.start();
    ASSERT_EQ(rig.shown, std::vector<Date>{start});
    EXPECT_EQ(rig.timeline.reloadDate(), midnight);

    rig.loop.advance(599);
    EXPECT_EQ(rig.timeline.reads(), 1u);
    rig.loop.advance(1);
    ASSERT_EQ(rig.timeline.reads(), 2u);
    EXPECT_EQ(rig.kinds.back(), NulvaWidgetState::Kind::stale);
    // Stale: asked again every 15 minutes.
    EXPECT_EQ(rig.timeline.reloadDate(), midnight + 900);
    rig.loop.advance(900);
    EXPECT_EQ(rig.timeline.reads(), 3u);
}

// The reload date is on the wall clock: a suspend or a clock set forward past it brings the
// reload at once, not a suspend's length late.
TEST(WidgetTimelineTest, AWakeOrAClockChangeReloadsAsSoonAsTheDateHasPassed)
{
    TimelineRig rig;
    rig.timeline.start();
    rig.loop.stall(3 * 3600); // asleep
    EXPECT_EQ(rig.timeline.reads(), 2u);
    EXPECT_EQ(rig.kinds.back(), NulvaWidgetState::Kind::stale);

    TimelineRig jumped;
    jumped.timeline.start();
    jumped.loop.jumpWall(3600);
    jumped.timeline.clockChanged();
    jumped.loop.drain();
    EXPECT_EQ(jumped.timeline.reads(), 2u);
    // Set back instead: the date is waited for anew, not fired early.
    TimelineRig back;
    back.timeline.start();
    back.loop.jumpWall(-3600);
    back.timeline.clockChanged();
    back.loop.advance(599);
    EXPECT_EQ(back.timeline.reads(), 1u);
}

TEST(WidgetTimelineTest, ReloadRequestsOfItsKindOnlyAndOneReadForABurst)
{
    TimelineRig rig;
    rig.timeline.start();
    rig.timeline.reloadTimelines("SomeOtherWidget");
    rig.timeline.reloadTimelines("");
    rig.loop.advance(1);
    EXPECT_EQ(rig.timeline.reads(), 1u);

    for (int i = 0; i < 20; ++i)
        rig.timeline.reloadTimelines("NulvaWidget");
    rig.loop.advance(WidgetTimeline::burstWindow);
    EXPECT_EQ(rig.timeline.reads(), 2u);
    rig.loop.advance(10);
    EXPECT_EQ(rig.timeline.reads(), 2u);
    // A later request is read again.
    rig.timeline.reloadTimelines("NulvaWidget");
    rig.loop.advance(WidgetTimeline::burstWindow);
    EXPECT_EQ(rig.timeline.reads(), 3u);
    EXPECT_EQ(rig.timeline.reloadDate(), midnight);
}

} // namespace
} // namespace nulva
