/*
 * Keeps mesh and material pairs in the order they were added. Each pair that is added is also
 * reported to SceneChanges.
 */
#include "platform/scene/Geometry.h"

#include "platform/scene/SceneChanges.h"

namespace platform {

Geometry::Geometry(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
{
    addElement(std::move(mesh), std::move(material));
}

void Geometry::addElement(std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material)
{
    // A null mesh is ignored and reports no change, which lets triangleCount follow element.mesh
    // unchecked.
    if (!mesh)
        return;
    // Likewise, materials() returns no null entries from elements added here.
    if (!material)
        material = Material::make();
    m_elements.push_back({std::move(mesh), std::move(material)});
    SceneChanges::note();
}

std::vector<std::shared_ptr<Material>> Geometry::materials() const
{
    std::vector<std::shared_ptr<Material>> result;
    result.reserve(m_elements.size());
    for (const auto& element : m_elements)
        result.push_back(element.material);
    return result;
}

std::size_t Geometry::triangleCount() const
{
    std::size_t count = 0;
    for (const auto& element : m_elements)
        count += element.mesh->triangleCount();
    return count;
}

} // namespace platform
