/*
 * Lists the ELF images loaded into the running process, with their address range, build id and
 * architecture. loadedImages() looks up the executable's path, then has dl_iterate_phdr call
 * visit() for each image; a Walk carries the path in and the results out. Everything but that path
 * is read from the loader's data and mapped memory, not from files on disk.
 */
#include "platform/crash/LoadedImages.h"

#include <cstring>
#include <limits>

#include <elf.h>
#include <link.h>
#include <unistd.h>

namespace platform {

namespace {

std::string lastComponent(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string executablePath()
{
    char buffer[4096];
    // readlink does not terminate the string, so the returned length bounds it. A failure gives an
    // empty path.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, std::size_t(n)) : std::string();
}

std::size_t align4(std::size_t n)
{
    // Rounds up to a multiple of 4, as note names and descriptors are padded: 5 becomes 8, 8 stays
    // 8.
    return (n + 3) & ~std::size_t(3);
}

// Walks the notes of one PT_NOTE segment for the GNU build id.
std::string buildIdInNotes(const unsigned char* notes, std::size_t size)
{
    std::size_t at = 0;
    while (at + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + at, sizeof header);
        at += sizeof header;
        const std::size_t nameSize = align4(header.n_namesz);
        const std::size_t descSize = align4(header.n_descsz);
        // Compared by subtraction so that large sizes cannot wrap the sum. A note that overruns
        // the segment ends the search.
        if (nameSize > size - at || descSize > size - at - nameSize)
            return {};
        const unsigned char* name = notes + at;
        const unsigned char* desc = notes + at + nameSize;
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(name, "GNU", 4) == 0)
            return buildIdText(desc, header.n_descsz);
        // With a 4-byte name and a 20-byte descriptor, the next note starts 36 bytes after this
        // one, counting the 12-byte header.
        at += nameSize + descSize;
    }
    return {};
}

struct Walk {
    std::vector<LoadedImage> images;
    std::string executable;
    bool first = true;
};

int visit(dl_phdr_info* info, size_t, void* data)
{
    auto* walk = static_cast<Walk*>(data);
    LoadedImage image;
    // dl_iterate_phdr visits the main program first, normally with an empty name, hence the path
    // from Walk.
    const bool isExecutable = walk->first;
    walk->first = false;
    image.isMainExecutable = isExecutable;
    image.path = (info->dlpi_name && *info->dlpi_name) ? info->dlpi_name : (isExecutable ? walk->executable : "");
    image.name = lastComponent(image.path);

    std::uint64_t low = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t high = 0;
    for (ElfW(Half) i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        const std::uint64_t address = info->dlpi_addr + segment.p_vaddr;
        if (segment.p_type == PT_LOAD) {
            low = std::min<std::uint64_t>(low, address);
            high = std::max<std::uint64_t>(high, address + segment.p_memsz);
            // The segment mapped from file offset 0 begins with the ELF header.
            if (segment.p_offset == 0 && image.headerAddress == 0)
                image.headerAddress = address;
        } else if (segment.p_type == PT_NOTE && image.buildId.empty()) {
            image.buildId = buildIdInNotes(reinterpret_cast<const unsigned char*>(address), segment.p_memsz);
        }
    }
    // False when there was no PT_LOAD segment, since low and high then keep their starting values.
    if (high > low) {
        image.start = low;
        image.end = high;
    }
    if (image.headerAddress != 0) {
        const auto* header = reinterpret_cast<const ElfW(Ehdr)*>(image.headerAddress);
        if (std::memcmp(header->e_ident, ELFMAG, SELFMAG) == 0)
            image.arch = architectureName(header->e_machine);
    }
    walk->images.push_back(std::move(image));
    // Zero continues the iteration; any other value would stop it.
    return 0;
}

} // namespace

std::string buildIdText(const unsigned char* bytes, std::size_t size)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first, two digits for each byte: AF 03 becomes "AF03".
        text += hex[bytes[i] >> 4];
        text += hex[bytes[i] & 15];
    }
    return text;
}

std::optional<std::string> architectureName(unsigned machine)
{
    switch (machine) {
    case EM_386:
        return "i386";
    case EM_ARM:
        return "arm";
    case EM_X86_64:
        return "x86_64";
    case EM_AARCH64:
        return "arm64";
    default:
        return std::nullopt;
    }
}

std::vector<LoadedImage> loadedImages()
{
    Walk walk;
    walk.executable = executablePath();
    dl_iterate_phdr(visit, &walk);
    // A member is not moved implicitly on return, so without std::move the list would be copied.
    return std::move(walk.images);
}

} // namespace platform
