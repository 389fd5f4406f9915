/*
 * Holds surface values in the range 0 to 1 and reports changes through SceneChanges so the scene
 * can react. The setters clamp, store, then note; make and copy build separate objects and note
 * nothing.
 */
#include "platform/scene/Material.h"

#include <algorithm>

#include "platform/scene/SceneChanges.h"

namespace platform {

namespace {

// NaN fails the comparison and becomes 0, as negatives do; 1.5 becomes 1.
float unit(float value)
{
    return value > 0 ? std::min(value, 1.0f) : 0.0f;
}

Color sanitized(const Color& color)
{
    return {unit(color.r), unit(color.g), unit(color.b), unit(color.a)};
}

} // namespace

std::shared_ptr<Material> Material::make(Color diffuse, LightingModel model)
{
    auto material = std::make_shared<Material>();
    // Starts the property at this colour; going through setDiffuse could glide from white inside a
    // transaction.
    material->m_diffuse = AnimatedProperty<Color>(sanitized(diffuse));
    material->m_lightingModel = model;
    return material;
}

void Material::setLightingModel(LightingModel model)
{
    m_lightingModel = model;
    SceneChanges::note();
}

void Material::setDiffuse(const Color& color)
{
    m_diffuse.set(sanitized(color));
    SceneChanges::note();
}

void Material::setMetalness(float value)
{
    m_metalness = unit(value);
    SceneChanges::note();
}

void Material::setRoughness(float value)
{
    m_roughness = unit(value);
    SceneChanges::note();
}

void Material::setClearCoat(float value)
{
    m_clearCoat = unit(value);
    SceneChanges::note();
}

void Material::setDoubleSided(bool doubleSided)
{
    m_doubleSided = doubleSided;
    SceneChanges::note();
}

std::shared_ptr<Material> Material::copy() const
{
    auto material = std::make_shared<Material>(*this);
    // The member-wise copy brings along a glide in progress, which belongs to the source alone.
    material->m_diffuse.cancel();
    return material;
}

} // namespace platform
