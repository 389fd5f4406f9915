// The remote configuration arrives from the network and from a cache file anyone could edit.
// The decoder must never crash or recurse without bound, and whatever it accepts must
// encode and read back as the same payload.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "services/RemoteConfigPayload.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto payload = ravozozerir::RemoteConfigPayload::decode(bytes);
    if (!payload)
        return 0;
    const auto again = ravozozerir::RemoteConfigPayload::decode(payload->encode());
    if (!again || !(*again == *payload))
        std::abort();
    return 0;
}
