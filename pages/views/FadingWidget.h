#pragma once

#include <QWidget>

#include "ui/theme/AnimatedValue.h"

namespace nulva {

// A small painted widget that comes and goes by easing its presence between 0 and 1 (its
// painting reads presence()): shown before it comes in, hidden once it has gone.
class FadingWidget : public QWidget {
    Q_OBJECT

public:
    bool isWanted() const { return m_wanted; }
    // animated false: at once.
    void setWanted(bool wanted, bool animated = true);

protected:
    // milliseconds 0: the cards' spring; otherwise an ease-out of that length.
    explicit FadingWidget(int milliseconds, QWidget* parent = nullptr);
    double presence() const { return m_presence.value(); }

private:
    int m_milliseconds;
    bool m_wanted = false;
    AnimatedValue m_presence;
};

} // namespace nulva
