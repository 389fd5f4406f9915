/*
 * Bakes gradient stops into a table of linear light, evenly spaced by the direction's height. The
 * constructor sorts the stops first, because colorAt searches them in order; radiance then only
 * blends two neighbouring entries.
 */
#include "platform/scene/LightingEnvironment.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

LightingEnvironment::LightingEnvironment(std::vector<Stop> stops, float intensity)
    : m_stops(std::move(stops))
    , m_intensity(std::isfinite(intensity) && intensity > 0 ? intensity : 0)
{
    // Stable, so stops at the same location keep their given order and form a hard step.
    std::stable_sort(m_stops.begin(), m_stops.end(), [](const Stop& a, const Stop& b) { return a.location < b.location; });
    // By latitude: the image wraps round the scene, so height maps through the arc sine.
    for (std::size_t i = 0; i < m_table.size(); ++i) {
        const float y = -1 + 2 * float(i) / float(m_table.size() - 1);
        // Height 0 maps to location 0.5, and height 0.5 to 0.5 + 1/6, about 0.667.
        const float location = 0.5f + std::asin(y) / std::numbers::pi_v<float>;
        m_table[i] = colorAt(location).linear() * m_intensity;
    }
}

Color LightingEnvironment::colorAt(float location) const
{
    if (m_stops.empty())
        return Color::clear();
    // Written as a negation so that a NaN location also takes the first stop.
    if (!(location > m_stops.front().location))
        return m_stops.front().color;
    for (std::size_t i = 1; i < m_stops.size(); ++i) {
        const Stop& high = m_stops[i];
        if (location <= high.location) {
            const Stop& low = m_stops[i - 1];
            const float span = high.location - low.location;
            return low.color.blended(high.color, span > 0 ? (location - low.location) / span : 1.0f);
        }
    }
    return m_stops.back().color;
}

glm::vec3 LightingEnvironment::radiance(float directionY) const
{
    if (isEmpty())
        return glm::vec3(0);
    const float position = (std::clamp(directionY, -1.0f, 1.0f) + 1) * 0.5f * float(m_table.size() - 1);
    // Only NaN fails this test; it must not reach the conversion to an index.
    if (!(position >= 0))
        return m_table.front();
    // Straight up gives position 256; capping low at 255 keeps low + 1 inside the table, with t =
    // 1.
    const auto low = std::min(std::size_t(position), m_table.size() - 2);
    const float t = position - float(low);
    return m_table[low] + (m_table[low + 1] - m_table[low]) * t;
}

} // namespace platform
