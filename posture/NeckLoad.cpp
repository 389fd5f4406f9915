/*
 * Models neck strain as one number that posture raises and free movement or rest lowers. update
 * converts real seconds to model minutes, changes the load and feeds the rate of that change into
 * trend, which forecast extrapolates to the aching or the recovered line. applyRest and
 * applyRelief scale the load directly and leave trend alone, so a caller for whom the old rate no
 * longer holds has to reset it.
 */
#include "posture/NeckLoad.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <numbers>
#include <utility>

namespace nulva {

namespace {

constexpr double achingLoad = 1.0;
constexpr double recoveredLoad = 0.35;
constexpr double trendDeadBand = 0.0005;

bool inNeutralZone(double drop)
{
    return drop >= -10 && drop <= 5;
}

// Load per model minute that the posture alone adds.
double postureRate(double drop)
{
    // Grows slightly faster than the angle and stops growing at 70 degrees. A drop of 25 gives (20
    // / 10)^1.1 / 50, about 0.043 per model minute.
    if (drop > 5)
        return std::pow((std::min(drop, 70.0) - 5) / 10, 1.1) / 50;
    // A head tilted back is capped at 50 degrees: -30 gives (20 / 20)^1.1 / 40, which is 0.025.
    if (drop < -10)
        return std::pow((std::min(-drop, 50.0) - 10) / 20, 1.1) / 40;
    // A NaN drop fails both tests and adds nothing.
    return 0;
}

// Whole minutes, halves away from zero, at least 1.
int wholeMinutes(double minutes)
{
    const double rounded = std::round(minutes);
    // The negated test also sends NaN to 1, which keeps it away from the cast to int.
    if (!(rounded >= 1))
        return 1;
    return rounded >= INT_MAX ? INT_MAX : static_cast<int>(rounded);
}

constexpr std::array<std::pair<double, double>, 5> headWeightTable{{
    {0, 5.0},
    {15, 12.2},
    {30, 18.1},
    {45, 22.2},
    {60, 27.2},
}};

constexpr std::array<std::pair<std::string_view, double>, 7> reliefTable{{
    {"sideTilt", 0.15},
    {"diagonal", 0.15},
    {"trapStretch", 0.15},
    {"chinTuck", 0.12},
    {"lookDownUp", 0.10},
    {"turn", 0.10},
    {"shoulderRolls", 0.08},
}};

constexpr double defaultRelief = 0.08;

} // namespace

void NeckLoad::update(bool moving, double dt, double drop)
{
    const double m = speed * dt / 60;
    const double r = postureRate(drop);

    double delta;
    if (moving) {
        delta = r * m;
        // Free movement near upright: half of the load goes in 12 model minutes.
        if (inNeutralZone(drop))
            delta -= (1 - std::exp2(-m / 12)) * load;
    } else {
        // Holding the head still strains it wherever it is.
        delta = (r + 1.0 / 150) * m;
    }

    const double next = load + delta;
    // std::clamp would let a NaN through, and it would then stay in the load for good.
    load = std::isnan(next) ? 0 : std::clamp(next, 0.0, maximumLoad);

    // Smooths over real seconds: a dt of 3 moves trend a tenth of the way to the new rate, and 30
    // or more replaces it. The rate is taken before clamping, so trend can stay positive while the
    // load sits at its maximum. Without elapsed model time there is no rate to divide out.
    if (m > 0)
        trend += (delta / m - trend) * std::min(dt / 30, 1.0);
}

NeckLoad::Forecast NeckLoad::forecast() const
{
    if (trend > trendDeadBand) {
        if (load >= achingLoad)
            return Forecast::overloaded();
        return Forecast::aching(wholeMinutes((achingLoad - load) / trend));
    }
    if (trend < -trendDeadBand && load > recoveredLoad) {
        // Time an exponential decay at the present relative rate needs to reach the line.
        const double minutes = std::log2(load / recoveredLoad) * (std::numbers::ln2 * load / -trend);
        // A load of 0.7 with a trend of -0.01 is one halving away from 0.35, and a halving takes
        // 0.693 * 0.7 / 0.01, about 48.5, so the forecast says 49 minutes.
        return Forecast::recovering(wholeMinutes(minutes));
    }
    return Forecast::steady();
}

void NeckLoad::applyRest(double seconds)
{
    // A NaN absence counts as none rather than wiping the load.
    const double rest = seconds > 0 ? seconds : 0;
    load = load * std::exp2(-rest * speed / 60 / 10);
}

void NeckLoad::applyRelief(double fraction, std::string_view exerciseID)
{
    // Half of a chinTuck gives 0.5 * 0.12 = 0.06, which takes a load of 0.50 to 0.47.
    const double share = fraction * reliefFactor(exerciseID);
    // Written so that a NaN share removes nothing.
    const double removed = share > 0 ? std::min(share, 1.0) : 0;
    load = load * (1 - removed);
}

NeckLoad::Band NeckLoad::band(double load)
{
    if (load >= 0.9)
        return Band::sore;
    if (load >= 0.65)
        return Band::tired;
    if (load >= 0.35)
        return Band::building;
    return Band::fresh;
}

std::optional<NeckLoad::Band> NeckLoad::bandFromRaw(int raw)
{
    if (raw < 0 || raw > 3)
        return std::nullopt;
    return static_cast<Band>(raw);
}

std::string_view NeckLoad::titleKey(Band band)
{
    switch (band) {
    case Band::fresh:
        return "load.band.fresh";
    case Band::building:
        return "load.band.building";
    case Band::tired:
        return "load.band.tired";
    case Band::sore:
        return "load.band.sore";
    }
    return "load.band.fresh";
}

double NeckLoad::headWeight(double angle)
{
    if (angle <= 0)
        return 5 + 0.12 * std::min(-angle, 40.0);
    if (angle > 0 && angle < 60) {
        // Finds the first table angle not below the given one and interpolates from the entry
        // before it, so the table must stay sorted by angle. For 20 degrees that is 12.2 + 5 * 5.9
        // / 15, about 14.2.
        for (std::size_t i = 1; i < headWeightTable.size(); ++i) {
            const auto [a1, w1] = headWeightTable[i];
            if (a1 >= angle) {
                const auto [a0, w0] = headWeightTable[i - 1];
                return w0 + (angle - a0) * (w1 - w0) / (a1 - a0);
            }
        }
    }
    return headWeightTable.back().second;
}

double NeckLoad::reliefFactor(std::string_view exerciseID)
{
    for (const auto& [id, factor] : reliefTable) {
        if (id == exerciseID)
            return factor;
    }
    return defaultRelief;
}

} // namespace nulva
