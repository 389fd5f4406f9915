/*
 * Chooses the update row from the checker's state and fills in its status text. updateRow returns
 * keys, not words; statusText looks them up later and formats only when a version came along.
 */
#include "windows/UpdateRow.h"

#include "platform/foundation/Bundle.h"

namespace nulva {

std::string UpdateRow::statusText() const
{
    const platform::Bundle& bundle = platform::Bundle::main();
    if (statusArgument)
        return bundle.localizedFormat(statusKey, {*statusArgument});
    return bundle.localizedString(statusKey);
}

UpdateRow updateRow(const ravozozerir::UpdateChecker::State& state, bool available)
{
    using Kind = ravozozerir::UpdateChecker::State::Kind;
    // Shared by the idle, up-to-date and failed buttons, which all start a check; the install
    // button has its own identifier.
    constexpr const char* check = "about.checkForUpdates";
    // Tested before the state, which then plays no part.
    if (!available)
        return {"about.updates.unavailable", std::nullopt, "", ButtonStyle::secondary, UpdateRow::Action::none, "", false};
    switch (state.kind) {
    case Kind::upToDate:
        return {"about.updates.upToDate %@", state.version, "about.updates.check", ButtonStyle::secondary,
                UpdateRow::Action::check, check, false};
    case Kind::updateAvailable:
        return {"about.updates.available %@", state.version, "about.updates.install", ButtonStyle::primary,
                UpdateRow::Action::install, "about.installUpdate", false};
    // Leaves the switch for the return at the end, which offers a first check.
    case Kind::idle:
        break;
    case Kind::checking:
        // The button keeps its text while a check runs, but has no action or identifier.
        return {"about.updates.checking", std::nullopt, "about.updates.check", ButtonStyle::secondary,
                UpdateRow::Action::none, "", true};
    case Kind::failed:
        return {"about.updates.failed", std::nullopt, "about.updates.retry", ButtonStyle::secondary,
                UpdateRow::Action::check, check, false};
    }
    return {"about.updates.supported", std::nullopt, "about.updates.check", ButtonStyle::secondary,
            UpdateRow::Action::check, check, false};
}

} // namespace nulva
