#pragma once

#include <optional>
#include <string_view>

namespace nulva {

// The neck load: rises while the head is held dropped or still, falls while it moves freely
// near upright. 1.0 is the level at which the neck is taken to ache.
struct NeckLoad {
    enum class Band {
        fresh = 0,
        building = 1,
        tired = 2,
        sore = 3,
    };

    struct Forecast {
        enum class Kind {
            aching,
            recovering,
            overloaded,
            steady,
        };

        Kind kind = Kind::steady;
        // Minutes until aching or recovered (at least 1); 0 for the other kinds.
        int minutes = 0;

        static Forecast aching(int minutes) { return {Kind::aching, minutes}; }
        static Forecast recovering(int minutes) { return {Kind::recovering, minutes}; }
        static Forecast overloaded() { return {Kind::overloaded, 0}; }
        static Forecast steady() { return {Kind::steady, 0}; }

        bool operator==(const Forecast&) const = default;
    };

    static constexpr double maximumLoad = 1.3;

    double load = 0;
    // Smoothed rate of change of load, per model minute.
    double trend = 0;
    // Model minutes per real minute.
    double speed = 1;

    // Advances load and trend by dt seconds at the given forward drop (degrees).
    void update(bool moving, double dt, double drop);
    // Where load and trend are heading; speed takes no part.
    Forecast forecast() const;
    // Lets the load rest for an absence of the given seconds (halves every 10 minutes at speed 1).
    void applyRest(double seconds);
    // Takes off the share of the load that a finished exercise removes; fraction is the share
    // of its steps done.
    void applyRelief(double fraction, std::string_view exerciseID);

    static Band band(double load);
    static std::optional<Band> bandFromRaw(int raw);
    static std::string_view titleKey(Band band);
    // Effective weight in kilograms that the neck carries at a forward angle in degrees.
    static double headWeight(double angle);
    // Share of the load one complete exercise removes.
    static double reliefFactor(std::string_view exerciseID);
};

} // namespace nulva
