#pragma once

#include <array>
#include <optional>
#include <string>

#include "posture/NeckLoad.h"
#include "pages/PageText.h"
#include "ui/style/LoadBandRole.h"
#include "ui/style/ThemeColor.h"

namespace nulva {

// The neck-load card: the band pill, the load as a percentage (up to 100), the weight the
// neck carries while tracked, and the forecast line. A load that is not a number reads as
// fresh with an empty track.
class NeckLoadCardModel {
public:
    static constexpr int padding = 12;
    static constexpr int spacing = 8;
    // The large figure's least width.
    static constexpr int percentMinimumWidth = 62;
    static constexpr int trackAreaHeight = 22;
    // Forecasts further out than this read "slowly".
    static constexpr int slowForecastMinutes = 180;
    // Forecasts this close take the band colour.
    static constexpr int urgentForecastMinutes = 30;

    struct Line {
        PageText text;
        std::string symbol;
        ThemeColor role = ThemeColor::secondaryText;
        bool operator==(const Line&) const = default;
    };

    NeckLoadCardModel(double load, NeckLoad::Forecast forecast, std::optional<double> headWeight);

    NeckLoad::Band band() const { return m_band; }
    ThemeColor bandColor() const { return loadBandRole(m_band); }
    PageText bandTitle() const;
    // formatPercent of min(load, 1).
    std::string percentText() const;
    // "load.weight %lld" of the rounded weight, while there is one.
    std::optional<Line> weightLine() const;
    Line forecastLine() const;
    // "load.a11y %@ %@" with the percentage and the band title; the forecast is its value.
    PageText accessibleLabel() const;

private:
    double m_load;
    NeckLoad::Forecast m_forecast;
    std::optional<double> m_headWeight;
    NeckLoad::Band m_band;
};

// Where the parts of the load track go on a track width wide: the gradient revealed from the
// left up to the load (at least 8 wide), the band ticks, and the knob kept inside the track.
class LoadTrackGeometry {
public:
    static constexpr double trackHeight = 8;
    static constexpr double minimumFillWidth = 8;
    static constexpr double tickWidth = 2;
    static constexpr double knobSide = 16;
    static constexpr double knobRing = 3;
    static constexpr double backgroundOpacity = 0.32;
    static constexpr int animationMilliseconds = 400;
    static constexpr std::array<double, 3> ticks{0.35, 0.65, 0.9};
    static constexpr std::array<double, 4> gradientStops{0, 0.5, 0.78, 1.0};
    static constexpr std::array<ThemeColor, 4> gradientRoles{ThemeColor::loadFresh, ThemeColor::loadBuilding,
                                                            ThemeColor::loadTired, ThemeColor::loadSore};

    LoadTrackGeometry(double load, double width);

    // The load held to 0 ... 1; 0 for a negative load or one that is not a number.
    static double fraction(double load);
    double fillWidth() const;
    std::array<double, 3> tickX() const;
    double knobX() const;
    // The band colour of the load itself.
    ThemeColor knobRingRole() const;

private:
    double m_load;
    double m_fraction;
    double m_width;
};

} // namespace nulva
