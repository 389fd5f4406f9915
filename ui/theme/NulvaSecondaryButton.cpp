/*
 * Hands the secondary style to the base class, which draws the button.
 */
#include "ui/theme/NulvaSecondaryButton.h"

namespace nulva {

NulvaSecondaryButton::NulvaSecondaryButton(const QString& text, QWidget* parent)
    : NulvaTextButton(ButtonStyle::secondary, text, parent)
{
}

} // namespace nulva
