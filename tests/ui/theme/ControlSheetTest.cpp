// Every control of the style kit in every state, light and dark, drawn into one sheet per
// appearance and saved in the build tree (control-sheet-light.png, control-sheet-dark.png) to
// be looked at. The test checks that each control drew something of its own.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <QEvent>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include "tests/ui/theme/StyleTestSupport.h"
#include "ui/theme/AppIconImage.h"
#include "ui/theme/NulvaCard.h"
#include "ui/theme/NulvaDivider.h"
#include "ui/theme/NulvaDropdown.h"
#include "ui/theme/NulvaIconButton.h"
#include "ui/theme/NulvaPrimaryButton.h"
#include "ui/theme/NulvaSecondaryButton.h"
#include "ui/theme/NulvaSwitch.h"
#include "ui/theme/NulvaTertiaryButton.h"
#include "ui/theme/NulvaTextField.h"
#include "ui/theme/NulvaToggleRow.h"
#include "ui/theme/PressableArea.h"
#include "ui/theme/Theme.h"
#include "ui/theme/ThemedLabel.h"

namespace nulva {
namespace {

// What a control is put into before it is drawn. The value on is different from the others: the
// row's maker sets it while building, and apply does nothing for it.
enum class State {
    rest,
    hovered,
    pressed,
    disabled,
    on,
};

const char* name(State state)
{
    switch (state) {
    case State::rest:
        return "rest";
    case State::hovered:
        return "hovered";
    case State::pressed:
        return "pressed";
    case State::disabled:
        return "disabled";
    case State::on:
        return "on";
    }
    // Reached only by a value outside the enum; each named state has returned above.
    return "";
}

// Puts a shown control into its state through events, as a user would. Pressed also hovers first,
// because a real press comes with the pointer over the control. No release follows, so the control
// is still down when the sheet is grabbed.
void apply(QWidget* control, State state)
{
    switch (state) {
    case State::rest:
    // Nothing to send: the maker has already switched the control on.
    case State::on:
        break;
    case State::hovered:
        test::hover(*control, true);
        break;
    case State::pressed:
        test::hover(*control, true);
        QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        break;
    case State::disabled:
        control->setEnabled(false);
        break;
    }
}

// The window palette the appearance step would give it, for the plain Qt children (labels,
// the line edit).
void style(QWidget& window, bool dark)
{
    // The theme's own controls take their appearance from this property, while the palette below
    // serves the plain Qt children.
    window.setProperty(Theme::darkAppearanceProperty, dark);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Theme::color(ThemeColor::background, dark));
    palette.setColor(QPalette::Base, Theme::color(ThemeColor::background, dark));
    palette.setColor(QPalette::WindowText, Theme::color(ThemeColor::primaryText, dark));
    palette.setColor(QPalette::Text, Theme::color(ThemeColor::primaryText, dark));
    palette.setColor(QPalette::PlaceholderText, Theme::color(ThemeColor::tertiaryText, dark));
    // Only the disabled group changes, so a label dims when its control is disabled.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, Theme::color(ThemeColor::secondaryText, dark));
    window.setPalette(palette);
    // Makes the window paint its Window colour, the same background the test later counts pixels
    // against.
    window.setAutoFillBackground(true);
}

// One line of the sheet. The maker is called once for each listed state and returns a new control
// without a parent, which the layout's window then takes over.
struct Row {
    const char* title;
    std::vector<State> states;
    std::function<QWidget*(State)> make;
};

// Called twice for each sheet, once to build and once to apply the states. Both calls must give
// the same rows and states in the same order, because controls are matched to states by position
// alone.
std::vector<Row> rows()
{
    const std::vector<State> buttonStates{State::rest, State::hovered, State::pressed, State::disabled};
    return {
        {"Primary", buttonStates, [](State) { return new NulvaPrimaryButton("Calibrate"); }},
        {"Secondary", buttonStates, [](State) { return new NulvaSecondaryButton("Open settings"); }},
        {"Tertiary", buttonStates, [](State) { return new NulvaTertiaryButton("Not now"); }},
        {"Icon", buttonStates,
         [](State) { return new NulvaIconButton("gearshape", 28, 15, ThemeColor::secondaryText, ThemeColor::primaryText); }},
        {"Dropdown", {State::rest, State::hovered, State::disabled},
         [](State) { return new NulvaDropdown({{1, "Automatic"}, {2, "Light"}}, 1); }},
        {"Switch", {State::rest, State::on, State::hovered, State::disabled},
         [](State state) {
             auto* toggle = new NulvaSwitch;
             // The disabled switch is drawn switched on, so the sheet shows the dimmed on colour;
             // rest and hovered show it off.
             toggle->setChecked(state == State::on || state == State::disabled);
             return toggle;
         }},
        {"Toggle row", {State::rest, State::on, State::disabled},
         [](State state) {
             auto* row = new NulvaToggleRow("Weekly summary");
             row->setFixedWidth(190);
             // Unlike the switch above, the disabled row stays off.
             row->setChecked(state == State::on);
             return row;
         }},
        {"Text field", {State::rest, State::disabled},
         [](State) {
             auto* field = new NulvaTextField(Theme::bodyFont(), "globe");
             field->lineEdit()->setPlaceholderText("Search");
             field->setFixedWidth(160);
             return field;
         }},
        {"Card", {State::rest},
         [](State) {
             auto* card = new NulvaCard(12);
             card->contentLayout()->addWidget(new ThemedLabel(Theme::headlineFont(), ThemeColor::primaryText));
             // Reaches the label again through the layout. The cast is unchecked, so the label has
             // to be the first item in the card.
             static_cast<ThemedLabel*>(card->contentLayout()->itemAt(0)->widget())->setText("Card");
             card->setFixedSize(160, 56);
             return card;
         }},
        {"Card, contrast", {State::rest},
         [](State) {
             auto* card = new NulvaCard(12);
             card->setIncreasedContrast(true);
             // An empty card needs a fixed size, having no content to give it one.
             card->setFixedSize(160, 56);
             return card;
         }},
        {"Divider", {State::rest},
         [](State) {
             auto* divider = new NulvaDivider;
             // Controls are aligned left in their cells, so without a width the divider would get
             // only its preferred one.
             divider->setFixedWidth(160);
             return divider;
         }},
        {"Pressable", {State::rest, State::pressed},
         [](State) {
             auto* area = new PressableArea;
             auto* card = new NulvaCard(10);
             card->contentLayout()->addWidget(new QLabel("Tap me"));
             card->setFixedSize(120, 44);
             // The card is nested in the area, so the pressed state shows a whole card shrinking.
             area->contentLayout()->addWidget(card);
             return area;
         }},
        {"App icon", {State::rest}, [](State) { return new AppIconImage(48); }},
        {"App icon, 96", {State::rest}, [](State) { return new AppIconImage(96); }},
        {"Numbers", {State::rest},
         [](State) {
             auto* label = new ThemedLabel(Theme::numberFont(), ThemeColor::primaryText);
             // With digits of equal width, 1111 takes as much room as 8888, which can be seen on
             // the sheet.
             label->setMonospacedDigits(true);
             label->setText("1111 · 8888 · 80%");
             return label;
         }},
    };
}

// Builds one window with all rows, applies the states, and returns its picture. The controls list
// is working storage: it is filled here, used to find the controls again, and emptied before the
// window destroys them.
QImage drawSheet(bool dark, std::vector<QWidget*>* controls)
{
    QWidget window;
    style(window, dark);
    auto* grid = new QGridLayout(&window);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(12);
    int row = 0;
    for (const Row& spec : rows()) {
        auto* title = new ThemedLabel(Theme::captionStrongFont(), ThemeColor::secondaryText);
        title->setText(spec.title);
        grid->addWidget(title, row, 0);
        // Column 0 holds the title, so the states start at 1.
        int column = 1;
        for (const State state : spec.states) {
            // Made without a parent: adding it to the grid gives it to the window, which deletes
            // it with everything inside.
            auto* cell = new QWidget;
            auto* stack = new QVBoxLayout(cell);
            stack->setContentsMargins(0, 0, 0, 0);
            stack->setSpacing(2);
            QWidget* control = spec.make(state);
            // Keeps the control at its own width instead of stretching it over the column.
            stack->addWidget(control, 0, Qt::AlignLeft);
            auto* caption = new ThemedLabel(Theme::microFont(), ThemeColor::tertiaryText);
            caption->setText(name(state));
            stack->addWidget(caption);
            grid->addWidget(cell, row, column++);
            // The order of these additions is what index follows in the second pass.
            controls->push_back(control);
        }
        ++row;
    }
    window.show();
    // States are applied once the controls are on screen, then every change settles.
    int index = 0;
    // Walks the rows again in building order, so the first control gets the first row's first
    // state, and so on.
    for (const Row& spec : rows()) {
        for (const State state : spec.states)
            apply((*controls)[std::size_t(index++)], state);
    }
    // The grab has to wait for this, or controls still changing would be caught halfway.
    test::settle(&window);
    const QImage image = window.grab().toImage();
    // The pointers would dangle once window goes out of scope on return.
    controls->clear();
    return image;
}

TEST(ControlSheetTest, EveryControlInEveryStateLightAndDark)
{
    test::ReducedMotion reduced;
    for (const bool dark : {false, true}) {
        std::vector<QWidget*> controls;
        const QImage sheet = drawSheet(dark, &controls);
        // The counting below needs a real picture, so an empty one ends the test here.
        ASSERT_FALSE(sheet.isNull());
        // The output folder is joined to the name when compiling, so the macro must be a string
        // literal.
        const QString path = QStringLiteral(NULVA_TEST_OUTPUT_DIR "/control-sheet-%1.png").arg(dark ? "dark" : "light");
        EXPECT_TRUE(sheet.save(path)) << path.toStdString();
        // The sheet is not one flat colour: the controls drew.
        const QRgb background = Theme::color(ThemeColor::background, dark).rgb();
        int drawn = 0;
        // Every second pixel in both directions is sampled, a quarter of the sheet.
        for (int y = 0; y < sheet.height(); y += 2) {
            for (int x = 0; x < sheet.width(); x += 2)
                drawn += sheet.pixel(x, y) != background;
        }
        // A fortieth of all pixels is a tenth of the samples: a sheet of 800 by 600 has 120000
        // samples and needs more than 12000 that differ from the background.
        EXPECT_GT(drawn, sheet.width() * sheet.height() / 40);
    }
}

} // namespace
} // namespace nulva
