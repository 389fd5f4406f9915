/*
 * Names, recognises and prunes set-aside copies, working only on lists of file names; touching the
 * files is left to the caller. stamp and newName build a name, order parses one back into a
 * sortable stamp and number, existing uses it to filter and sort, and beyondKept picks from that
 * list what to remove. The format written by newName and the one read by order must change
 * together.
 */
#include "platform/foundation/SetAside.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <tuple>

#include "platform/foundation/StringFormat.h"

namespace platform::setAside {

namespace {

constexpr std::string_view extension = ".corrupt";

bool digits(std::string_view text, std::size_t count)
{
    return text.size() == count && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Where a name falls among the set-asides of base: (stamp, number), the old single name
// ("", 0); nullopt when it is not one.
std::optional<std::tuple<std::string, unsigned>> order(std::string_view base, std::string_view name)
{
    // The length check comes first, so that base and extension cannot overlap and the lengths
    // computed below cannot wrap around.
    if (name.size() < base.size() + extension.size() || name.substr(0, base.size()) != base
        || name.substr(name.size() - extension.size()) != extension)
        return std::nullopt;
    std::string_view middle = name.substr(base.size(), name.size() - base.size() - extension.size());
    if (middle.empty())
        return std::tuple<std::string, unsigned>{"", 0};
    if (middle.front() != '.')
        return std::nullopt;
    middle.remove_prefix(1);
    // "20261212T101500" or "20261212T101500-2"
    if (middle.size() < 15 || !digits(middle.substr(0, 8), 8) || middle[8] != 'T' || !digits(middle.substr(9, 6), 6))
        return std::nullopt;
    // A stamp without a suffix counts as number 1, which places it before "-2".
    unsigned number = 1;
    if (middle.size() > 15) {
        const std::string_view suffix = middle.substr(16);
        // At most six digits, so from_chars cannot overflow the number. A bare trailing "-" leaves
        // an empty suffix and is refused.
        if (middle[15] != '-' || suffix.empty() || suffix.size() > 6 || !digits(suffix, suffix.size()))
            return std::nullopt;
        std::from_chars(suffix.data(), suffix.data() + suffix.size(), number);
    }
    return std::tuple<std::string, unsigned>{std::string(middle.substr(0, 15)), number};
}

} // namespace

std::string stamp(const Calendar& calendar, Date date)
{
    const DateComponents c = calendar.components(date);
    // Zero padding gives a four-digit year's stamp the 15 characters order expects, and makes text
    // order follow time order.
    return strprintf("%04d%02d%02dT%02d%02d%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

std::string newName(std::string_view base, std::string_view stamp, const std::vector<std::string>& names)
{
    const std::string first = std::string(base) + "." + std::string(stamp);
    std::string name = first + std::string(extension);
    for (unsigned number = 2; std::find(names.begin(), names.end(), name) != names.end(); ++number)
        name = first + "-" + std::to_string(number) + std::string(extension);
    return name;
}

std::vector<std::string> existing(std::string_view base, const std::vector<std::string>& names)
{
    std::vector<std::pair<std::tuple<std::string, unsigned>, std::string>> found;
    for (const std::string& name : names) {
        if (const auto place = order(base, name))
            found.emplace_back(*place, name);
    }
    // Sorts by stamp, then by number as a value, so "-2" comes before "-10", which plain name
    // order would reverse.
    std::sort(found.begin(), found.end());
    std::vector<std::string> sorted;
    for (auto& [place, name] : found)
        sorted.push_back(std::move(name));
    return sorted;
}

std::vector<std::string> beyondKept(std::string_view base, const std::vector<std::string>& names,
                                    std::string_view justMade, const ModifiedTime& modified)
{
    std::vector<std::pair<std::optional<std::filesystem::file_time_type>, std::string>> others;
    bool made = false;
    // The list is a temporary of our own, so its names can be moved out; the modified time is read
    // before the move takes place.
    for (std::string& name : existing(base, names)) {
        if (name == justMade)
            made = true;
        else
            others.emplace_back(modified(name), std::move(name));
    }
    // `kept` in all, the copy just made among them.
    const std::size_t keptOthers = made ? kept - 1 : kept;
    if (others.size() <= keptOthers)
        return {};
    // An empty optional compares less than any time, so unknown times come first. The sort is
    // stable to keep the stamp order of existing for equal times.
    std::stable_sort(others.begin(), others.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> removed;
    // With `kept` at 3, justMade present and four others, two others stay and the first two are
    // returned.
    for (std::size_t i = 0; i < others.size() - keptOthers; ++i)
        removed.push_back(std::move(others[i].second));
    return removed;
}

} // namespace platform::setAside
