#pragma once

#include "ui/theme/NulvaTextButton.h"

namespace nulva {

// An ordinary action: grey filled and outlined, raised while hovered, dimmed to 85 % while
// pressed.
class NulvaSecondaryButton final : public NulvaTextButton {
    Q_OBJECT

public:
    explicit NulvaSecondaryButton(const QString& text, QWidget* parent = nullptr);
};

} // namespace nulva
