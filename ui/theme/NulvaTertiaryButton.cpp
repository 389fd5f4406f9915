/*
 * Hands the tertiary style to the base class, which draws the button.
 */
#include "ui/theme/NulvaTertiaryButton.h"

namespace nulva {

NulvaTertiaryButton::NulvaTertiaryButton(const QString& text, QWidget* parent)
    : NulvaTextButton(ButtonStyle::tertiary, text, parent)
{
}

} // namespace nulva
