#pragma once

#include "ui/theme/NulvaLocalizedRoot.h"

namespace nulva {

class WindowShell;

// The stored interface language of the shell, as a localised root follows it.
NulvaLocalizedRoot::Language windowLanguage(WindowShell& shell);

} // namespace nulva
