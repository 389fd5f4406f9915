/*
 * Wraps one top-level ScreenVeilView whose life ends at orderOut, while this object lives on.
 * Calls go to the view as long as it exists; after that setCoverage only stores the number and
 * orderFront does nothing, as the view is not made again.
 */
#include "nudges/views/ScreenVeilWindow.h"

#include <QRect>

namespace nulva {

ScreenVeilWindow::ScreenVeilWindow(const platform::ScreenInfo& screen, Options options)
    : m_view(new ScreenVeilView(options.opaque))
{
    m_view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput
                           | Qt::WindowDoesNotAcceptFocus | Qt::NoDropShadowWindowHint);
    m_view->setAttribute(Qt::WA_ShowWithoutActivating);
    // Has to be set before the native window is created, which happens at the first show at the
    // latest.
    m_view->setAttribute(Qt::WA_TranslucentBackground, !options.opaque);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setWindowTitle(QStringLiteral("Nulva veil"));
    const platform::Rect& frame = screen.frame;
    m_view->setGeometry(QRect(int(frame.x), int(frame.y), int(frame.width), int(frame.height)));
    if (options.applyAppearance)
        options.applyAppearance(m_view);
}

ScreenVeilWindow::~ScreenVeilWindow()
{
    orderOut();
}

void ScreenVeilWindow::orderFront()
{
    if (m_view)
        m_view->orderFront();
}

void ScreenVeilWindow::orderOut()
{
    if (!m_view)
        return;
    // Read before the delete, so that coverage() keeps answering. The QPointer then turns null by
    // itself, and a second call, such as the destructor's, returns early.
    m_coverage = m_view->coverage();
    delete m_view.data();
}

double ScreenVeilWindow::coverage() const
{
    return m_view ? m_view->coverage() : m_coverage;
}

void ScreenVeilWindow::setCoverage(double coverage, VeilAnimation animation)
{
    if (m_view)
        m_view->applyCoverage(coverage, animation);
    else
        m_coverage = coverage;
}

} // namespace nulva
