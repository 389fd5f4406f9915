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

UpdateRow updateRow(const ravozozerir::UpdateChecker::State& state);

} // namespace nulva
