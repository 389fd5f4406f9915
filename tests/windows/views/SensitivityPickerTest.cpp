/*
 * Checks the row of sensitivity cards and the small demo that nods beside a wall-clock beat. The
 * picker is given a published value and a callback, and the test's callback writes the choice back
 * into that value, so a click travels the whole way round to the selected card. The demo runs on a
 * virtual run loop, where the test moves time forward by whole beats and reads the stage of the
 * head after each one. Reduce Motion is shared state, so the demo test saves it first and restores
 * it last.
 */
#include <gtest/gtest.h>

#include <QTest>

#include "exercises/views/HeadStageView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/VirtualRunLoop.h"
#include "ui/style/AccessibilityOptions.h"
#include "windows/SensitivityCards.h"
#include "windows/views/SensitivityDemo.h"
#include "windows/views/SensitivityPicker.h"

namespace nulva {
namespace {

TEST(SensitivityPickerTest, CardsInOrderWithFixedRulesAndPlainIdentifiers)
{
    // Starts on custom while the last argument leaves the custom card out, so no card matches the
    // value and none may look selected.
    platform::Published<SensitivityPreset> value{SensitivityPreset::custom};
    std::vector<SensitivityPreset> selected;
    SensitivityPicker picker(value, [&](SensitivityPreset preset) { selected.push_back(preset); value = preset; }, false);
    picker.resize(500, picker.sizeHint().height());
    picker.show();
    ASSERT_EQ(picker.cards().size(), 3u);
    std::vector<QString> names;
    for (PresetCard* card : picker.cards()) {
        names.push_back(card->objectName());
        EXPECT_FALSE(card->isSelected()) << "a custom selection without its card shows none";
    }
    EXPECT_EQ(names, (std::vector<QString>{"sensitivity.gentle", "sensitivity.balanced", "sensitivity.strict"}));
    EXPECT_EQ(picker.card(SensitivityPreset::strict)->ruleText().toStdString(), presetRuleText(SensitivityPreset::strict));
    EXPECT_EQ(picker.cards()[0]->width(), picker.cards()[2]->width()) << "the row is shared equally";

    QTest::mouseClick(picker.card(SensitivityPreset::strict), Qt::LeftButton);
    EXPECT_TRUE(picker.card(SensitivityPreset::strict)->isSelected());
    // Clicking the card already selected still calls back, so the list holds strict twice.
    QTest::mouseClick(picker.card(SensitivityPreset::strict), Qt::LeftButton);
    EXPECT_EQ(selected, (std::vector{SensitivityPreset::strict, SensitivityPreset::strict})) << "the same value again";

    // By now value is strict; the last argument, true, is what adds the fourth card.
    SensitivityPicker withCustom(value, [](SensitivityPreset) {}, true);
    ASSERT_EQ(withCustom.cards().size(), 4u);
    EXPECT_EQ(withCustom.card(SensitivityPreset::custom)->ruleText().toStdString(),
              platform::Bundle::main().localizedString("sensitivity.custom.detail"))
        << "no numbers, whatever the custom values";
}

// The demo nods on the wall clock's 1.6 s beat: dropped by the threshold (at most 50 degrees)
// on odd beats, level on even ones, level throughout under Reduce Motion.
TEST(SensitivityDemoTest, NodsOnTheWallClocksBeat)
{
    // The 1 000 001st beat since 2001 begins: an odd one.
    platform::VirtualRunLoop loop(platform::Date::fromReferenceInterval(1.6 * 1000001 + 0.05));
    const bool reduceMotion = AccessibilityOptions::shared().reduceMotion.value();
    AccessibilityOptions::shared().reduceMotion = false;
    SensitivityDemo demo(18);
    SensitivityDemo steep(60);
    // The pitch is the threshold made negative and held at -50: 18 gives -18, while 60 gives -50
    // and not -60.
    EXPECT_EQ(demo.head()->stage().pose.pitch, -18);
    EXPECT_EQ(demo.head()->stage().tint, HeadTint::drifting);
    EXPECT_EQ(steep.head()->stage().pose.pitch, -50) << "never past 50 degrees";
    EXPECT_EQ(demo.head()->stage().camera, HeadCamera::profile);
    EXPECT_FALSE(demo.head()->stage().isFaded);

    // The clock stood 0.05 s into the odd beat 1 000 001. One beat on it is 0.05 s into 1 000 002,
    // an even one, so the heads are level; the next step drops them again.
    loop.advance(1.6);
    EXPECT_EQ(demo.head()->stage().pose.pitch, 0);
    EXPECT_EQ(demo.head()->stage().tint, HeadTint::upright);
    EXPECT_EQ(steep.head()->stage().pose.pitch, 0) << "every demo nods in step";
    loop.advance(1.6);
    EXPECT_EQ(demo.head()->stage().pose.pitch, -18);

    AccessibilityOptions::shared().reduceMotion = true;
    // From the odd beat 1 000 003, two steps lead through 1 000 004 to 1 000 005. That is odd
    // again, where the head would be at -18 but for Reduce Motion. One step alone would prove
    // nothing, as even beats are level anyway.
    loop.advance(1.6);
    loop.advance(1.6);
    EXPECT_EQ(demo.head()->stage().pose.pitch, 0) << "level under Reduce Motion";
    EXPECT_EQ(demo.head()->stage().tint, HeadTint::upright);
    AccessibilityOptions::shared().reduceMotion = reduceMotion;
}

} // namespace
} // namespace nulva
