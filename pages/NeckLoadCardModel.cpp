/*
 * Derives the card's texts, symbols and colours from one load, forecast and head weight, and
 * separately the positions along the load track. The band is fixed at construction and drives the
 * title, the pill colour and the urgent forecast colours.
 */
#include "pages/NeckLoadCardModel.h"

#include <algorithm>
#include <cmath>

#include "ui/style/Formatting.h"
#include "ui/style/LoadBandRole.h"
#include "ui/style/RoundHalfAway.h"

namespace nulva {

NeckLoadCardModel::NeckLoadCardModel(double load, NeckLoad::Forecast forecast, std::optional<double> headWeight)
    : m_load(load)
    , m_forecast(forecast)
    , m_headWeight(headWeight)
    , m_band(NeckLoad::band(load))
{
}

PageText NeckLoadCardModel::bandTitle() const
{
    return PageText::localized(std::string(NeckLoad::titleKey(m_band)));
}

std::string NeckLoadCardModel::percentText() const
{
    // Only the text is capped: a load of 1.2 reads as 100% while the band was chosen from 1.2.
    return formatPercent(std::min(m_load, 1.0));
}

std::optional<NeckLoadCardModel::Line> NeckLoadCardModel::weightLine() const
{
    if (!m_headWeight)
        return std::nullopt;
    const PageText text = PageText::rounded("load.weight %lld", {*m_headWeight});
    // PageText::rounded falls back to a plain dash when the weight cannot be rounded; the line is
    // then left out instead of showing a dash.
    if (!text.isLocalized())
        return std::nullopt;
    return Line{text, "scalemass", ThemeColor::secondaryText};
}

NeckLoadCardModel::Line NeckLoadCardModel::forecastLine() const
{
    const std::int64_t minutes = m_forecast.minutes;
    switch (m_forecast.kind) {
    case NeckLoad::Forecast::Kind::aching:
        // Both limits are inclusive: 180 minutes still shows its number and 181 reads as slow,
        // while 30 takes the band colour and 31 does not.
        if (minutes > slowForecastMinutes)
            return {PageText::localized("load.forecast.slow"), "arrow.up.right", ThemeColor::secondaryText};
        return {PageText::localized("load.forecast.aching %lld", {minutes}), "arrow.up.right",
                minutes <= urgentForecastMinutes ? bandColor() : ThemeColor::secondaryText};
    case NeckLoad::Forecast::Kind::recovering:
        return {PageText::localized("load.forecast.recovering %lld", {minutes}), "arrow.down.right",
                ThemeColor::secondaryText};
    case NeckLoad::Forecast::Kind::overloaded:
        return {PageText::localized("load.forecast.overloaded"), "arrow.up.right", bandColor()};
    case NeckLoad::Forecast::Kind::steady:
        break;
    }
    // A steady forecast has two wordings, picked by whether the band is still fresh.
    return {PageText::localized(m_band == NeckLoad::Band::fresh ? "load.forecast.fresh" : "load.forecast.steady"),
            "equal", ThemeColor::secondaryText};
}

PageText NeckLoadCardModel::accessibleLabel() const
{
    return PageText::localized("load.a11y %@ %@", {percentText(), bandTitle().resolved()});
}

// The raw load is kept beside its fraction because the knob's ring takes its band from the
// unclamped value.
LoadTrackGeometry::LoadTrackGeometry(double load, double width)
    : m_load(load)
    , m_fraction(fraction(load))
    , m_width(std::isfinite(width) ? std::max(width, 0.0) : 0.0)
{
}

double LoadTrackGeometry::fraction(double load)
{
    // Positive infinity fills the track; NaN fails the comparison with 0 and leaves it empty.
    return std::isfinite(load) ? std::clamp(load, 0.0, 1.0) : (load > 0 ? 1.0 : 0.0);
}

double LoadTrackGeometry::fillWidth() const
{
    return std::max(m_width * m_fraction, minimumFillWidth);
}

std::array<double, 3> LoadTrackGeometry::tickX() const
{
    // The 1 taken off is half of tickWidth, which centres each tick on its threshold: a track of
    // 200 gives 69, 129 and 179.
    return {m_width * ticks[0] - 1, m_width * ticks[1] - 1, m_width * ticks[2] - 1};
}

double LoadTrackGeometry::knobX() const
{
    // On a track of 200 the knob sits at 92 for a load of 0.5, at 184 instead of 192 for 1, and at
    // 0 instead of -8 for 0. The lower bound comes last, so a track narrower than the knob still
    // gives 0.
    return std::max(std::min(m_width * m_fraction - knobSide / 2, m_width - knobSide), 0.0);
}

ThemeColor LoadTrackGeometry::knobRingRole() const
{
    return loadBandRole(NeckLoad::band(m_load));
}

} // namespace nulva
