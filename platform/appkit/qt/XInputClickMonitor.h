#pragma once

#include <map>
#include <optional>

#include "platform/appkit/GlobalClickMonitor.h"

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace platform {

// Mouse-button presses anywhere on an X11 display, read as XInput2 raw button events on
// the root window through a connection of its own; presses over this program's own
// windows and wheel steps are left out. Raw events are selected only while a monitor is
// installed. Without a display or XInput 2 there are no tokens. Main thread.
class XInputClickMonitor final : public GlobalClickMonitor {
public:
    XInputClickMonitor();
    ~XInputClickMonitor() override;
    XInputClickMonitor(const XInputClickMonitor&) = delete;
    XInputClickMonitor& operator=(const XInputClickMonitor&) = delete;

    bool isAvailable() const { return m_display != nullptr; }
    std::optional<Token> addMonitor(Handler handler) override;
    void removeMonitor(Token token) override;

private:
    void select(bool on);
    void readEvents();

    Display* m_display = nullptr;
    int m_opcode = 0;
    QSocketNotifier* m_notifier = nullptr;
    std::map<Token, Handler> m_handlers;
    Token m_next = 1;
};

} // namespace platform
