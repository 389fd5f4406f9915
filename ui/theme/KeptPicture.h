#pragma once

#include <optional>
#include <utility>

namespace nulva {

// A picture kept until its inputs change: a view drawn again with every frame of something
// under or over it keeps the parts that do not move. Key holds everything the picture shows
// (sizes, scale, colours, values) and compares with ==.
template<class Key, class Picture>
class KeptPicture {
public:
    // The kept picture when key equals the one it was drawn for, else draw() kept for key.
    template<class Draw>
    const Picture& get(const Key& key, Draw&& draw)
    {
        if (!m_key || !(*m_key == key)) {
            m_picture = std::forward<Draw>(draw)();
            m_key = key;
        }
        return m_picture;
    }

private:
    std::optional<Key> m_key;
    Picture m_picture{};
};

} // namespace nulva
