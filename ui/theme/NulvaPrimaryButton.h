#pragma once

#include "ui/theme/NulvaTextButton.h"

namespace nulva {

// The one emphasised action of a card or step: a green filled pill. Hovered (and enabled) it
// brightens; pressed it dims to 85 %; disabled it turns grey.
class NulvaPrimaryButton final : public NulvaTextButton {
    Q_OBJECT

public:
    explicit NulvaPrimaryButton(const QString& text, QWidget* parent = nullptr);
};

} // namespace nulva
