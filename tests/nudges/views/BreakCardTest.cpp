// The break card offscreen, light and dark, saved as break-card-light.png and
// break-card-dark.png in the build folder to be looked at.
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include <QBoxLayout>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include "nudges/BreakLength.h"
#include "nudges/PopoverRouter.h"
#include "nudges/views/BreakCard.h"
#include "platform/foundation/Bundle.h"
#include "tests/nudges/NudgeFakes.h"
#include "tests/nudges/ScriptedExercises.h"
#include "tests/support/qt/Localized.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/Symbols.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

using test::L;

// Sum of the differences in red, green and blue, from 0 to 765, with alpha ignored. (10, 20, 30)
// against (12, 19, 33) gives 2 + 1 + 3 = 6, just inside the tolerance of 6 used for flat colours
// below.
int distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Fixes the minutes the card puts in its text, so the expected sentences do not depend on any real
// exercise plan.
class FixedLength final : public BreakLength {
public:
    explicit FixedLength(std::int64_t minutes)
        : m_minutes(minutes)
    {
    }
    std::int64_t estimatedMinutes() const override { return m_minutes; }

private:
    std::int64_t m_minutes;
};

// The card in a host as wide as the popover's content, in one appearance.
class CardRig {
public:
    explicit CardRig(bool dark, std::int64_t minutes = 3)
        : length(minutes)
    {
        // Set before the card is created, so the card is built under the appearance being tested.
        host.setProperty(Theme::darkAppearanceProperty, dark);
        // With margins of 16 on both sides, 360 leaves the card 328 wide.
        host.setFixedWidth(360);
        auto* layout = new QVBoxLayout(&host);
        layout->setContentsMargins(16, 16, 16, 16);
        card = new BreakCard(breaks, load, router, length, &host);
        layout->addWidget(card);
        // The stretch takes up spare height, so the card keeps its own height at the top instead
        // of growing with the host.
        layout->addStretch(1);
        host.show();
        // Delivers pending layout and polish events first, so that adjustSize works from settled
        // size hints.
        QCoreApplication::sendPostedEvents();
        host.adjustSize();
    }

    // Grabs the card alone, so pixel positions are the card's own and (0, 0) is its corner, not
    // the host's.
    QImage picture() const { return card->grab().toImage(); }

    // The order of the members matters: they are destroyed in reverse, so the host goes first and
    // deletes its child card while the breaks, load, router and length handed to the card still
    // exist. The exercises likewise outlive the router that is built on them.
    test::RecordingBreaks breaks;
    platform::Published<double> load{0.72};
    test::ScriptedExercises exercises;
    PopoverRouter router{exercises};
    FixedLength length;
    QWidget host;
    BreakCard* card = nullptr;
};

TEST(BreakCardTest, TextsNamesAndColoursInBothAppearances)
{
    for (const bool dark : {false, true}) {
        CardRig rig(dark);
        BreakCard& card = *rig.card;
        EXPECT_EQ(card.objectName(), "suggestion.card");
        EXPECT_EQ(card.startButton()->objectName(), "suggestion.start");
        EXPECT_EQ(card.laterButton()->objectName(), "suggestion.later");
        EXPECT_EQ(card.title()->text(), L("break.card.title"));
        // Follows from the rig's defaults: a load of 0.72 and 3 minutes.
        EXPECT_EQ(card.body()->text(), QStringLiteral("Neck load 72%. A 3-minute guided break eases it."));
        EXPECT_EQ(card.startButton()->text(), L("suggestion.start"));
        EXPECT_EQ(card.laterButton()->text(), L("suggestion.later"));
        EXPECT_FALSE(card.startButton()->isFullWidth());
        EXPECT_FALSE(card.laterButton()->isFullWidth());
        EXPECT_EQ(card.title()->palette().color(QPalette::WindowText), Theme::color(ThemeColor::primaryText, dark));
        EXPECT_EQ(card.body()->palette().color(QPalette::WindowText), Theme::color(ThemeColor::secondaryText, dark));

        const QImage image = rig.picture();
        image.save(QStringLiteral(NULVA_TEST_OUTPUT "/break-card-%1.png").arg(dark ? "dark" : "light"));
        const int w = image.width();
        const int h = image.height();
        // A point near the bottom right, clear of the border, the rounded corner and the badge,
        // shows the plain fill. The border is then sampled in the middle of the bottom and top
        // rows, where no corner curves away.
        EXPECT_LE(distance(image.pixelColor(w - 30, h - 8), Theme::color(ThemeColor::greenSoft, dark)), 6) << dark;
        EXPECT_LE(distance(image.pixelColor(w / 2, h - 1), Theme::color(ThemeColor::greenBorder, dark)), 6) << dark;
        EXPECT_LE(distance(image.pixelColor(w / 2, 0), Theme::color(ThemeColor::greenBorder, dark)), 6) << dark;
        // Outside the rounded corner: the host shows through.
        EXPECT_GT(distance(image.pixelColor(0, 0), Theme::color(ThemeColor::greenSoft, dark)), 6) << dark;

        // The badge keeps its gradient and its ink in both appearances.
        const QRect badge = card.badgeRect();
        EXPECT_EQ(badge.size(), QSize(36, 36));
        EXPECT_EQ(badge.topLeft(), QPoint(12, 12));
        // For a 36 by 36 rectangle at (12, 12) QRect gives the centre (29, 29), so the samples lie
        // at (18, 18) and (40, 40). They are about 15.6 from the centre, inside even a circular
        // badge of radius 18.
        const QPoint centre = badge.center();
        const QColor topLeading = image.pixelColor(centre + QPoint(-11, -11));
        const QColor bottomTrailing = image.pixelColor(centre + QPoint(11, 11));
        const QColor start = Theme::brandGradient(QRectF(badge)).stops().front().second;
        const QColor end = Theme::brandGradient(QRectF(badge)).stops().back().second;
        // The samples lie part of the way along the gradient, so neither equals an end colour;
        // each only has to be nearer to its own end than to the other.
        EXPECT_LT(distance(topLeading, start), distance(topLeading, end)) << dark;
        EXPECT_LT(distance(bottomTrailing, end), distance(bottomTrailing, start)) << dark;
        if (Symbols::isAvailable()) {
            // Counts pixels close to the ink colour in a 19 by 19 square around the centre, 361 in
            // all. More than 10 proves a symbol was drawn without fixing its shape, and the
            // tolerance of 30 admits slightly blended edges. Without the symbols there is nothing
            // to count, so the check is left out.
            int ink = 0;
            for (int y = centre.y() - 9; y <= centre.y() + 9; ++y) {
                for (int x = centre.x() - 9; x <= centre.x() + 9; ++x)
                    ink += distance(image.pixelColor(x, y), Theme::onBrandGradient()) < 30;
            }
            EXPECT_GT(ink, 10) << "the symbol in its dark green";
        }
    }
}

TEST(BreakCardTest, TheBodyFollowsTheLoadAtMostAllAndAtLeastAMinute)
{
    // An estimate of 0 minutes must still read as 1 in each row.
    CardRig rig(false, 0);
    const struct {
        double load;
        const char* body;
    } rows[] = {
        {1.37, "Neck load 100%. A 1-minute guided break eases it."},
        {0.704, "Neck load 70%. A 1-minute guided break eases it."},
        {std::nan(""), "Neck load 0%. A 1-minute guided break eases it."},
    };
    for (const auto& row : rows) {
        // The text is read right after the assignment with no events processed between, so the
        // card has to update synchronously. 1.37 is capped at 100%, 0.704 rounds to 70%, and a NaN
        // load reads 0%.
        rig.load = row.load;
        EXPECT_EQ(rig.card->body()->text().toStdString(), row.body);
    }
    EXPECT_EQ(BreakCard::bodyText(0.5, 12), QStringLiteral("Neck load 50%. A 12-minute guided break eases it."));
}

TEST(BreakCardTest, StartOpensThePlayerAndLaterSnoozes)
{
    CardRig rig(false);
    // mouseClick delivers press and release directly, so the calls and the route can be checked on
    // the next line.
    QTest::mouseClick(rig.card->startButton(), Qt::LeftButton);
    EXPECT_EQ(rig.exercises.calls, std::vector<std::string>{"start"});
    EXPECT_EQ(rig.router.route().value(), PopoverRoute::player);
    EXPECT_TRUE(rig.breaks.calls.empty()) << "the scheduler ends the due break itself";

    QTest::mouseClick(rig.card->laterButton(), Qt::LeftButton);
    EXPECT_EQ(rig.breaks.calls, std::vector<std::string>{"snoozeBreak"});
    // Still the one start from the first click: Later only snoozes and does not reach the
    // exercises.
    EXPECT_EQ(rig.exercises.calls.size(), 1u);
}

} // namespace
} // namespace nulva
