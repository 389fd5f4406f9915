/*
 * Builds popover page headers with different parts, lays them out 360 wide, and reads back
 * geometry, texts and actions. The title, subtitle and back button carry object names, and the
 * labels are found through them. back() makes a leading action that counts its runs, and lay()
 * forces the layout, which has to happen before a position is read. The leading action is run both
 * through the button and through Escape, with one shared counter.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QTest>

#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/PopoverPageHeader.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

// The action keeps the bare pointer, so the counter must outlive every header built from it; the
// tests declare runs before the header.
PopoverPageHeader::Leading back(int* runs)
{
    return {"chevron.left", "Back", "popover.header.back", [runs] { ++*runs; }};
}

void lay(QWidget& widget)
{
    // Qt defers layout work to a later event. activate() does it now, so a test can read child
    // geometry on the next line.
    widget.resize(360, PopoverPageHeader::fixedHeight);
    widget.show();
    widget.layout()->activate();
}

TEST(PopoverPageHeaderTest, PaddingFollowsTheLeadingButton)
{
    int runs = 0;
    const struct {
        const char* name;
        bool leading;
        int titleX;
    } cases[] = {
        // 8, then the 28-wide button and 8 of spacing.
        {"with a back button", true, 8 + 28 + 8},
        {"without", false, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* trailing = new QLabel("x");
        // With 8 of padding and a width of 20 the label covers columns 332 to 351. QRect::right()
        // is the last column inside, hence the extra 1 taken off in the check.
        trailing->setFixedWidth(20);
        PopoverPageHeader header("Title", std::nullopt,
                                 c.leading ? std::optional(back(&runs)) : std::nullopt, false, trailing);
        lay(header);
        EXPECT_EQ(header.height(), 52);
        const QLabel* title = header.findChild<QLabel*>("popover.header.title");
        ASSERT_TRUE(title);
        EXPECT_EQ(title->text(), "Title");
        EXPECT_EQ(title->geometry().left(), c.titleX);
        if (c.leading) {
            ASSERT_TRUE(header.leadingButton());
            // Centred in the height: (52 - 28) / 2 leaves 12 above and 12 below.
            EXPECT_EQ(header.leadingButton()->geometry(), QRect(8, (52 - 28) / 2, 28, 28));
        } else {
            EXPECT_FALSE(header.leadingButton());
        }
        // Trailing padding 8 either way.
        EXPECT_EQ(trailing->geometry().right(), 360 - 8 - 1);
        EXPECT_FALSE(header.findChild<QLabel*>("popover.header.subtitle"));
    }
}

TEST(PopoverPageHeaderTest, BackButtonAndEscapeRunTheLeadingAction)
{
    int runs = 0;
    PopoverPageHeader header("Title", QString("Mon 12"), back(&runs), true);
    lay(header);
    NulvaIconButton* button = header.leadingButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->objectName(), "popover.header.back");
    EXPECT_EQ(button->toolTip(), "Back");
    EXPECT_EQ(button->accessibleName(), "Back");
    EXPECT_EQ(button->symbol(), "chevron.left");
    EXPECT_EQ(button->side(), 28);
    EXPECT_EQ(button->tint(), ThemeColor::secondaryText);
    EXPECT_EQ(button->hoverTint(), ThemeColor::primaryText);
    const QLabel* subtitle = header.findChild<QLabel*>("popover.header.subtitle");
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->text(), "Mon 12");
    const auto* themed = qobject_cast<const ThemedLabel*>(subtitle);
    ASSERT_TRUE(themed);
    EXPECT_TRUE(themed->hasMonospacedDigits());
    const QLabel* title = header.findChild<QLabel*>("popover.header.title");
    ASSERT_TRUE(title);
    // bottom() is the last row of the title, so one more is the first free row: no gap between the
    // two labels.
    EXPECT_EQ(subtitle->geometry().top(), title->geometry().bottom() + 1) << "the subtitle right under the title";
    // Compares the space above the title with the space below the subtitle. One pixel of
    // difference is allowed because an odd remainder cannot be halved: 19 spare rows split into 9
    // and 10.
    EXPECT_NEAR(title->geometry().top(), header.height() - 1 - subtitle->geometry().bottom(), 1)
        << "the two in the middle";

    // The subtitle follows what the page shows: hidden, back again, new for a header without one.
    header.setSubtitle(std::nullopt);
    // isHidden() tells whether the label itself was hidden, whatever its window does. The same
    // pointer is used after each change, so the header must keep the label and not replace it.
    EXPECT_TRUE(subtitle->isHidden());
    header.setSubtitle(QString("Tue 13"));
    EXPECT_FALSE(subtitle->isHidden());
    EXPECT_EQ(subtitle->text(), "Tue 13");
    PopoverPageHeader plain("Title", std::nullopt, std::nullopt, false);
    plain.setSubtitle(QString("Exercise 3 of 7"));
    const auto* added = plain.findChild<ThemedLabel*>("popover.header.subtitle");
    ASSERT_TRUE(added);
    EXPECT_EQ(added->text(), "Exercise 3 of 7");
    EXPECT_TRUE(added->hasMonospacedDigits());

    // The counter runs on through the test: 1 after the click, 2 after Escape.
    button->click();
    EXPECT_EQ(runs, 1);

    header.show();
    header.activateWindow();
    // Qt matches window shortcuts only in the active window, so the header is made active before
    // the key is sent.
    QApplication::setActiveWindow(&header);
    QTest::keyClick(&header, Qt::Key_Escape);
    EXPECT_EQ(runs, 2);
}

TEST(PopoverPageHeaderTest, DividerLiesAlongTheBottomWhenAsked)
{
    PopoverPageHeader with("Title", std::nullopt, std::nullopt, true);
    lay(with);
    const NulvaDivider* divider = with.findChild<NulvaDivider*>();
    ASSERT_TRUE(divider);
    // The last of the 52 rows, over the full width: the side padding of the texts does not apply
    // to the divider.
    EXPECT_EQ(divider->geometry(), QRect(0, 51, 360, 1));

    PopoverPageHeader without("Title", std::nullopt, std::nullopt, false);
    lay(without);
    EXPECT_FALSE(without.findChild<NulvaDivider*>());
}

} // namespace
} // namespace nulva
