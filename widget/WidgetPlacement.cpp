#include "widget/WidgetPlacement.h"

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
    if (it == entry.end() || !it->is_number_integer())
        return std::nullopt;
    const auto value = it->get<std::int64_t>();
    if (value < -coordinateLimit || value > coordinateLimit)
        return std::nullopt;
    return static_cast<int>(value);
}

} // namespace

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
    nlohmann::json object = readObject(m_file);
    object[std::string(WidgetFamilies::name(family))] = {{"x", point.x}, {"y", point.y}};
    const std::string text = object.dump(4, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    return platform::writeFileAtomically(m_file, text);
}

} // namespace nulva
