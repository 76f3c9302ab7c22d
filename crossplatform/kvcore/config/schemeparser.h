// Reads the <colorScheme> element of the view configuration.
#pragma once

#include "kvcore/config/colorscheme.h"

namespace pugi {
class xml_node;
}

namespace kelvane {

// Applies the children of `node` over the scheme; what they do not name stays as it is. Bad values are logged and
// replaced, so this never fails.
void loadColorScheme(ColorScheme& scheme, pugi::xml_node node);

} // namespace kelvane
