/*
 * Fixes the shared text button to the primary style, nothing more.
 */
#include "ui/theme/NulvaPrimaryButton.h"

namespace nulva {

NulvaPrimaryButton::NulvaPrimaryButton(const QString& text, QWidget* parent)
    : NulvaTextButton(ButtonStyle::primary, text, parent)
{
}

} // namespace nulva
