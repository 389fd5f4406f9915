#include <gtest/gtest.h>

#include <QTest>

#include "platform/foundation/Bundle.h"
#include "windows/SensitivityCards.h"
#include "windows/views/SensitivityPicker.h"

namespace nulva {
namespace {

TEST(SensitivityPickerTest, CardsInOrderWithFixedRulesAndPlainIdentifiers)
{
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
    QTest::mouseClick(picker.card(SensitivityPreset::strict), Qt::LeftButton);
    EXPECT_EQ(selected, (std::vector{SensitivityPreset::strict, SensitivityPreset::strict})) << "the same value again";

    SensitivityPicker withCustom(value, [](SensitivityPreset) {}, true);
    ASSERT_EQ(withCustom.cards().size(), 4u);
    EXPECT_EQ(withCustom.card(SensitivityPreset::custom)->ruleText().toStdString(),
              platform::Bundle::main().localizedString("sensitivity.custom.detail"))
        << "no numbers, whatever the custom values";
}

} // namespace
} // namespace nulva
