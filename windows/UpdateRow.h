#pragma once

#include <optional>
#include <string>

#include "services/UpdateChecker.h"
#include "ui/style/ButtonLook.h"

namespace nulva {

// What the About pane's update row shows for an update state.
struct UpdateRow {
    enum class Action {
        // Clicking does nothing (a check is running).
        none,
        check,
        // The updater's own dialog.
        install,
    };

    std::string statusKey;
    // The version filled into the status key's format, if it takes one.
    std::optional<std::string> statusArgument;
    // Empty: no button.
    std::string buttonKey;
    ButtonStyle style = ButtonStyle::secondary;
    Action action = Action::none;
    // Empty: the button carries none.
    std::string identifier;
    bool showsProgress = false;

    // The status key filled and looked up.
    std::string statusText() const;
    bool operator==(const UpdateRow&) const = default;
};

// available false: no update feed, so no check; the row says where updates come from.
UpdateRow updateRow(const ravozozerir::UpdateChecker::State& state, bool available = true);

} // namespace nulva
