#include "app/statusitem/StatusHeadRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "platform/scene/Node.h"
#include "platform/scene/Transaction.h"
#include "ui/style/FixedColors.h"

namespace nulva {

namespace {

// Geometry in points, for the 28-point picture.
constexpr double clipInset = 0.5;
constexpr double ringInset = 1.625;
constexpr double ringWidth = 3.25;

double sanitizedScale(double scale)
{
    if (!std::isfinite(scale) || scale <= 0)
        return 1;
    return std::min(scale, platform::SceneRenderer::maximumSize / StatusHeadRenderer::pointSize);
}

// Anti-aliased coverage of a pixel whose centre lies signedDistance pixels outside a shape's
// edge (negative inside).
double coverage(double signedDistance)
{
    return std::clamp(0.5 - signedDistance, 0.0, 1.0);
}

// Premultiplied sRGB, 0...1.
struct Rgba {
    double r = 0;
    double g = 0;
    double b = 0;
    double a = 0;
};

Rgba premultiplied(const platform::Color& color, double amount)
{
    const double a = std::clamp<double>(color.a, 0, 1) * amount;
    return {color.r * a, color.g * a, color.b * a, a};
}

void sourceOver(Rgba& dst, const Rgba& src)
{
    const double keep = 1 - src.a;
    dst.r = src.r + dst.r * keep;
    dst.g = src.g + dst.g * keep;
    dst.b = src.b + dst.b * keep;
    dst.a = src.a + dst.a * keep;
}

// from moved fraction of the way to target; the ends are exact, so the ramp's corners are the
// pure status tints.
platform::Color blend(const platform::Color& from, const platform::Color& target, double fraction)
{
    if (fraction >= 1 - 1e-9)
        return target;
    return from.blended(target, static_cast<float>(fraction));
}

// The nearest byte, halves away from zero, as std::lround gives it: the fraction of a
// non-negative double is exact, so the comparison decides as lround does, without its call.
std::uint8_t toByte(double value)
{
    const double scaled = std::clamp(value, 0.0, 1.0) * 255;
    if (!(scaled >= 0))
        return 0;
    int whole = static_cast<int>(scaled);
    if (scaled - whole >= 0.5)
        ++whole;
    return static_cast<std::uint8_t>(whole);
}

// The theme's fixed colours, which the renderer draws without Qt.
platform::Color fromTheme(const Srgb8& color)
{
    return platform::Color::fromSrgb8(color.red, color.green, color.blue, color.alpha);
}

} // namespace

platform::Color StatusHeadRenderer::green()
{
    return fromTheme(fixedColors::statusUprightTint);
}

platform::Color StatusHeadRenderer::amber()
{
    return fromTheme(fixedColors::statusDriftingTint);
}

platform::Color StatusHeadRenderer::red()
{
    return fromTheme(fixedColors::statusSlouchingTint);
}

platform::Color StatusHeadRenderer::trackColor()
{
    return fromTheme(fixedColors::statusRingTrack);
}

platform::Color StatusHeadRenderer::greyRim()
{
    return fromTheme(fixedColors::statusGreyRim);
}

platform::Color StatusHeadRenderer::mint()
{
    return fromTheme(fixedColors::statusMint);
}

StatusHeadRenderer::StatusHeadRenderer(double renderScale)
    : m_renderScale(sanitizedScale(renderScale))
    , m_pixelSize(static_cast<int>(std::lround(pointSize * m_renderScale)))
    , m_rig(HeadFraming::head)
    , m_renderer(&m_rig.scene(), m_rig.camera())
    , m_hasHead(!m_rig.live().root()->children().empty())
{
    m_rig.setView(HeadCamera::profile);
    m_rig.placeCamera();
    m_rig.setBackdrop(HeadBackdrop::menuBar, false);
    if (m_rig.breathing())
        m_rig.setBreathing(false);
}

platform::Color StatusHeadRenderer::tint(double fill)
{
    if (!std::isfinite(fill) || fill <= 0.35)
        return green();
    if (fill <= 0.75)
        return blend(green(), amber(), (fill - 0.35) / 0.4);
    return blend(amber(), red(), (fill - 0.75) * 4);
}

void StatusHeadRenderer::followFacing(double facing)
{
    // The rig's turn is in radians, its presets in degrees.
    m_rig.setTurn(facing - presetYawDegrees(m_rig.view()) * std::numbers::pi / 180);
    m_rig.placeCamera();
    // The kept head was seen from elsewhere.
    m_renderedFaded.reset();
}

const platform::Image& StatusHeadRenderer::render(const HeadPose& pose, const Look& look)
{
    // The head keeps its upright colours in the tray; the ring alone shows the state.
    m_rig.setTint(HeadTint::upright, false, look.faded, false);
    {
        platform::Transaction transaction(0, platform::TimingFunction::easeOut());
        m_rig.live().apply(pose);
        m_rig.live().applyShoulders(pose);
    }
    m_snapshot = nullptr;
    if (m_hasHead)
        m_snapshot = &m_renderer.snapshot(platform::sceneTime(), m_pixelSize, m_pixelSize, 4);
    m_renderedFaded = look.faded;
    compose(m_snapshot, look);
    return m_image;
}

const platform::Image& StatusHeadRenderer::recompose(const Look& look)
{
    // The fading greys the head itself.
    if (m_renderedFaded != look.faded)
        return render(m_rig.live().lastPose(), look);
    compose(m_snapshot, look);
    return m_image;
}

void StatusHeadRenderer::compose(const platform::Image* snapshot, const Look& look)
{
    const int size = m_pixelSize;
    const double scale = m_renderScale;
    const double centre = size / 2.0;
    const double discRadius = (pointSize / 2 - clipInset) * scale;
    const double ringRadius = (pointSize / 2 - ringInset) * scale;
    const double halfWidth = ringWidth / 2 * scale;

    const double fill = std::isfinite(look.fill) ? std::clamp(look.fill, 0.0, 1.0) : 0.0;
    const double sweep = 2 * std::numbers::pi * fill;
    // Arc ends, clockwise from twelve o'clock (y grows downwards).
    const double startX = centre;
    const double startY = centre - ringRadius;
    const double endX = centre + ringRadius * std::sin(sweep);
    const double endY = centre - ringRadius * std::cos(sweep);

    const platform::Color track = look.faded ? look.rim : trackColor();
    const Rgba mintColor = premultiplied(mint(), 1);
    const double opacity = look.faint ? faintOpacity : 1.0;
    const bool snapshotFits = snapshot && snapshot->width() == size && snapshot->height() == size;

    // Coverage, ring distance and the ring band's angles and distances to the arc's start
    // depend on the pixel alone: worked out once, in the order the loop meets them.
    if (m_places.empty()) {
        m_places.reserve(std::size_t(size) * std::size_t(size));
        for (int y = 0; y < size; ++y) {
            for (int x = 0; x < size; ++x) {
                const double dx = x + 0.5 - centre;
                const double dy = y + 0.5 - centre;
                const double distance = std::sqrt(dx * dx + dy * dy);
                const double ringDistance = std::abs(distance - ringRadius);
                // The arc lies on the ring, so no pixel off the ring band can touch it.
                const bool band = ringDistance - halfWidth < 0.5;
                m_places.push_back({coverage(distance - discRadius), coverage(ringDistance - halfWidth), ringDistance,
                                    band});
                if (band) {
                    double angle = std::atan2(dx, -dy);
                    if (angle < 0)
                        angle += 2 * std::numbers::pi;
                    m_bandAngles.push_back(angle);
                    m_bandStartDistances.push_back(std::hypot(x + 0.5 - startX, y + 0.5 - startY));
                }
            }
        }
    }
    if (m_insideOpacity != opacity) {
        m_insideOpacity = opacity;
        for (int v = 0; v < 256; ++v)
            m_insideBytes[std::size_t(v)] = toByte(v / 255.0 * opacity);
    }
    std::size_t band = 0;

    m_image.resize(size, size);
    const PixelPlace* place = m_places.data();
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x, ++place) {
            std::uint8_t* out = m_image.data() + (std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4;
            const double disc = place->disc;
            const double ring = place->ring;
            if (!place->band && ring == 0) {
                // Off the ring: wholly inside the disc the head's bytes at the opacity, wholly
                // outside nothing.
                if (disc == 1 && snapshotFits) {
                    const std::uint8_t* p = snapshot->data() + (std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4;
                    for (int c = 0; c < 4; ++c)
                        out[c] = m_insideBytes[p[c]];
                    continue;
                }
                if (disc == 0) {
                    std::fill(out, out + 4, std::uint8_t(0));
                    continue;
                }
            }

            Rgba pixel;
            if (disc > 0) {
                Rgba base = mintColor;
                if (snapshotFits) {
                    const std::uint8_t* p = snapshot->data() + (std::size_t(y) * std::size_t(size) + std::size_t(x)) * 4;
                    base = {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0, p[3] / 255.0};
                }
                pixel = {base.r * disc, base.g * disc, base.b * disc, base.a * disc};
            }

            if (ring > 0)
                sourceOver(pixel, premultiplied(track, ring));

            if (place->band) {
                if (fill > 0) {
                    double arcDistance = place->ringDistance;
                    // Off the arc's span the nearest point is an end: round caps.
                    if (fill < 1 && m_bandAngles[band] > sweep)
                        arcDistance = std::min(m_bandStartDistances[band], std::hypot(x + 0.5 - endX, y + 0.5 - endY));
                    const double arc = coverage(arcDistance - halfWidth);
                    if (arc > 0)
                        sourceOver(pixel, premultiplied(look.rim, arc));
                }
                ++band;
            }

            out[0] = toByte(pixel.r * opacity);
            out[1] = toByte(pixel.g * opacity);
            out[2] = toByte(pixel.b * opacity);
            out[3] = toByte(pixel.a * opacity);
        }
    }
}

} // namespace nulva
