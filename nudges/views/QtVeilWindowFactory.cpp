/*
 * Makes one veil window per request for a screen, or returns null where a veil cannot be shown.
 * Flags in the factory limit each explanatory notice to one per factory, however many screens ask.
 */
#include "nudges/views/QtVeilWindowFactory.h"

#include <utility>

#include "nudges/views/ScreenVeilWindow.h"
#include "platform/appkit/qt/Compositor.h"

namespace nulva {

QtVeilWindowFactory::QtVeilWindowFactory(std::function<void(QWidget*)> applyAppearance)
    : m_applyAppearance(std::move(applyAppearance))
    , m_log("studio.quorvale.Nulva", "posture")
{
}

std::shared_ptr<VeilWindowPort> QtVeilWindowFactory::makeWindow(const platform::ScreenInfo& screen)
{
    // A screen without a positive width and height gets no window and no notice.
    if (!(screen.frame.width > 0) || !(screen.frame.height > 0))
        return nullptr;
    if (platform::isNativeWayland()) {
        if (!m_toldWayland) {
            m_toldWayland = true;
            m_log.notice("The screen veil needs X11 or XWayland: on a native Wayland connection it is not shown");
        }
        return nullptr;
    }
    ScreenVeilWindow::Options options;
    // Asked again for each window, so one made after a compositing manager has started is no
    // longer opaque.
    options.opaque = !platform::compositorRuns();
    options.applyAppearance = m_applyAppearance;
    if (options.opaque && !m_toldOpaque) {
        m_toldOpaque = true;
        m_log.notice("No compositing manager: the screen veil is opaque below its edge");
    }
    return std::make_shared<ScreenVeilWindow>(screen, std::move(options));
}

} // namespace nulva
