#pragma once

#include <QString>

namespace nulva {

// A tooltip's text broken into lines of at most width pixels in the tooltip's font. A plain
// text tooltip is one line however long, and a paragraph then stretches across the screen
// over what it explains.
class WrappedToolTip {
public:
    WrappedToolTip() = delete;

    static constexpr int width = 280;

    static QString of(const QString& text, int width = WrappedToolTip::width);
};

} // namespace nulva
