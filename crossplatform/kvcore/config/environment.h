// What every layer of the engine reads of the application: the printer and the current colours.
// The application object owns it and publishes it here, so that the layers below need not know the application.
#pragma once

#include "kvcore/config/colorscheme.h"
#include "kvcore/utils/vector.h"

#include <kelvane/records/printer.h>

namespace kelvane {

struct Environment {
    PrinterGeometry geometry;
    ColorScheme colors;
    bool developerMode = false;

    Double3 buildSize() const { return {geometry.buildSizeX, geometry.buildSizeY, geometry.buildSizeZ}; }
};

// Throws StatusError(kFail) while no application exists.
Environment& environment();

// Null withdraws it. Requires that no other thread is inside the engine.
void publishEnvironment(Environment* environment);

} // namespace kelvane
