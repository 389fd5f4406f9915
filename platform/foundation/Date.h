/*
 * Wraps one double so that instants and durations don't mix: a bare number becomes a Date only
 * explicitly, a Date plus an interval is a Date, and the difference of two Dates is an interval.
 */
#pragma once

#include <compare>

namespace platform {

// Seconds, like Foundation's TimeInterval.
using TimeInterval = double;

// A wall-clock instant: seconds since 1970-01-01T00:00:00Z.
class Date {
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSince1970)
        : m_seconds(secondsSince1970)
    {
    }

    // Foundation's reference date is 2001-01-01T00:00:00Z.
    static constexpr double referenceDateOffset = 978307200.0;

    static constexpr Date fromReferenceInterval(double secondsSince2001)
    {
        return Date(secondsSince2001 + referenceDateOffset);
    }
    static constexpr Date distantPast() { return Date(-62135769600.0); }
    static constexpr Date distantFuture() { return Date(64092211200.0); }

    constexpr double timeIntervalSince1970() const { return m_seconds; }
    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds - referenceDateOffset; }
    constexpr TimeInterval timeIntervalSince(Date other) const { return m_seconds - other.m_seconds; }

    constexpr Date operator+(TimeInterval dt) const { return Date(m_seconds + dt); }
    constexpr Date operator-(TimeInterval dt) const { return Date(m_seconds - dt); }
    constexpr TimeInterval operator-(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date& operator+=(TimeInterval dt)
    {
        m_seconds += dt;
        return *this;
    }

    // Compares the raw doubles, so the order is partial: a Date holding NaN is neither less than,
    // equal to nor greater than another.
    constexpr auto operator<=>(const Date&) const = default;
    constexpr bool operator==(const Date&) const = default;

private:
    // Near 1.8e9 neighbouring doubles lie about 0.24 µs apart; finer fractions are lost.
    double m_seconds = 0;
};

} // namespace platform
