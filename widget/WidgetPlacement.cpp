/*
 * Keeps a saved position for each named family in a JSON file and fits a saved position to the
 * screens at hand. Nothing is cached: position and setPosition both read the file anew through
 * readObject, which turns an unreadable file or one without an object into an empty object, so
 * neither needs a separate path for a first start. reachable does not touch the file and works on
 * the point it is given.
 */
#include "widget/WidgetPlacement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "platform/foundation/JsonDepth.h"
#include "platform/foundation/Xdg.h"

namespace nulva {

namespace {

// Two sizes' places are a few dozen bytes.
constexpr std::size_t maxPlacementBytes = 64 * 1024;

// Far beyond any desktop: a larger number is no place anyone dragged to.
constexpr int coordinateLimit = 1 << 20;

nlohmann::json readObject(const std::filesystem::path& file)
{
    const auto read = platform::readRegularFile(file, maxPlacementBytes);
    if (!read.ok)
        return nlohmann::json::object();
    auto json = platform::parseJson(read.bytes);
    return json.is_object() ? json : nlohmann::json::object();
}

std::optional<int> coordinate(const nlohmann::json& entry, const char* key)
{
    const auto it = entry.find(key);
    // The number must be written as an integer: 12 passes, 12.0 and "12" do not.
    if (it == entry.end() || !it->is_number_integer())
        return std::nullopt;
    const auto value = it->get<std::int64_t>();
    if (value < -coordinateLimit || value > coordinateLimit)
        return std::nullopt;
    return static_cast<int>(value);
}

// How far two spans [a, a + aLength) and [b, b + bLength) lie apart; 0 when they meet.
std::int64_t gapBetween(std::int64_t a, std::int64_t aLength, std::int64_t b, std::int64_t bLength)
{
    // For [0, 170) and [200, 300) the differences are 30 and -300, so the gap is 30.
    return std::max<std::int64_t>({0, b - (a + aLength), a - (b + bLength)});
}

std::int64_t overlapOf(std::int64_t a, std::int64_t aLength, std::int64_t b, std::int64_t bLength)
{
    return std::max<std::int64_t>(0, std::min(a + aLength, b + bLength) - std::max(a, b));
}

// Within [low, low + room - length], or at low when length does not fit.
int clampInto(int value, int low, int room, int length)
{
    // The first case also keeps clamp's upper limit from falling below its lower one, which would
    // be undefined behaviour.
    return room <= length ? low : std::clamp(value, low, low + room - length);
}

} // namespace

WidgetPlacement::Point WidgetPlacement::reachable(Point saved, WidgetSize size, const std::vector<Area>& screens)
{
    const int width = static_cast<int>(std::ceil(size.width));
    const int height = static_cast<int>(std::ceil(size.height));
    const Area* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const Area& screen : screens) {
        const std::int64_t across = overlapOf(saved.x, width, screen.x, screen.width);
        const std::int64_t down = overlapOf(saved.y, height, screen.y, screen.height);
        // Enough must show on one and the same screen both across and down; a side shorter than
        // graspable must show whole.
        if (across >= std::min(graspable, width) && down >= std::min(graspable, height))
            return saved;
        const double distance = std::hypot(double(gapBetween(saved.x, width, screen.x, screen.width)),
                                           double(gapBetween(saved.y, height, screen.y, screen.height)));
        // The strict comparison lets the first of equally near screens win.
        if (distance < nearestDistance) {
            nearest = &screen;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return saved;
    // A window 170 wide saved at x 2000 moves to 1920 - 170 = 1750 on a screen that spans 0 to
    // 1920.
    return Point{clampInto(saved.x, nearest->x, nearest->width, width),
                 clampInto(saved.y, nearest->y, nearest->height, height)};
}

std::filesystem::path WidgetPlacement::defaultFile()
{
    return platform::xdg::configHome() / "studio.quorvale.Nulva.Widget" / "placement.json";
}

WidgetPlacement::WidgetPlacement(std::filesystem::path file)
    : m_file(std::move(file))
{
}

std::optional<WidgetPlacement::Point> WidgetPlacement::position(WidgetFamily family) const
{
    const nlohmann::json object = readObject(m_file);
    const auto it = object.find(std::string(WidgetFamilies::name(family)));
    if (it == object.end() || !it->is_object())
        return std::nullopt;
    const auto x = coordinate(*it, "x");
    const auto y = coordinate(*it, "y");
    if (!x || !y)
        return std::nullopt;
    return Point{*x, *y};
}

platform::FileResult WidgetPlacement::setPosition(WidgetFamily family, Point point)
{
    // The whole object is read and written back so that the other family's place survives; when
    // the file cannot be read, the new one holds this place alone.
    nlohmann::json object = readObject(m_file);
    object[std::string(WidgetFamilies::name(family))] = {{"x", point.x}, {"y", point.y}};
    std::string why;
    const auto text = platform::writeJson(object, platform::JsonLayout::indented, platform::InvalidUtf8::replace, &why);
    // Returning here leaves the file on disk as it was.
    if (!text)
        return platform::FileResult{false, why};
    return platform::writeFileAtomically(m_file, *text);
}

} // namespace nulva
