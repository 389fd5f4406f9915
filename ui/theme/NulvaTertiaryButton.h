#pragma once

#include "ui/theme/NulvaTextButton.h"

namespace nulva {

// A low-emphasis, text-like action: green text, a faint green shape behind it only while
// hovered.
class NulvaTertiaryButton final : public NulvaTextButton {
    Q_OBJECT

public:
    explicit NulvaTertiaryButton(const QString& text, QWidget* parent = nullptr);
};

} // namespace nulva
