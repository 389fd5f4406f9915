#pragma once

#include <memory>

#include "platform/scene/AnimatedProperty.h"
#include "platform/scene/Color.h"

namespace platform {

// How a surface is lit: physically based, or constant (its diffuse colour exactly, unlit).
enum class LightingModel {
    physicallyBased,
    constant,
};

// Surface appearance. Shared and mutable: every geometry holding it shows a change.
class Material {
public:
    static std::shared_ptr<Material> make(Color diffuse = Color::white(),
                                          LightingModel model = LightingModel::physicallyBased);

    LightingModel lightingModel() const { return m_lightingModel; }
    void setLightingModel(LightingModel model);

    // sRGB. Inside a transaction the colour shown glides to the new one.
    const Color& diffuse() const { return m_diffuse.value(); }
    Color presentationDiffuse(double time) const { return m_diffuse.presentation(time); }
    void setDiffuse(const Color& color);
    // The loaded surface had a texture for its colour; only the colour is drawn here.
    bool diffuseIsTexture() const { return m_diffuseIsTexture; }
    void setDiffuseIsTexture(bool textured) { m_diffuseIsTexture = textured; }

    float metalness() const { return m_metalness; }
    void setMetalness(float value);
    float roughness() const { return m_roughness; }
    void setRoughness(float value);
    float clearCoat() const { return m_clearCoat; }
    void setClearCoat(float value);
    bool isDoubleSided() const { return m_doubleSided; }
    void setDoubleSided(bool doubleSided);

    bool isAnimating(double time) const { return m_diffuse.isAnimating(time); }
    void settle(double time) { m_diffuse.settle(time); }
    void removeAllAnimations() { m_diffuse.cancel(); }

    std::shared_ptr<Material> copy() const;

private:
    LightingModel m_lightingModel = LightingModel::physicallyBased;
    AnimatedProperty<Color> m_diffuse{Color::white()};
    bool m_diffuseIsTexture = false;
    float m_metalness = 0;
    float m_roughness = 0.5f;
    float m_clearCoat = 0;
    bool m_doubleSided = false;
};

} // namespace platform
