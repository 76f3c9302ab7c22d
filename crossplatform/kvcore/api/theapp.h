// The part of the application object that knows nothing of Windows.
#pragma once

#include "kvcore/config/environment.h"
#include "kvcore/mesh/mesh.h"

#include <kelvane/status.h>

#include <memory>

namespace pugi {
class xml_node;
}

namespace kelvane {

class iStreamForRead;
class TheApp {
public:
    // Gives kInvalidArg for a resolution that no supported projector has.
    Status init(pugi::xml_node viewConfig, Int2 resolution, bool developerMode);

    // Returns to the colours of the configuration and applies the children of `changes`, which may be null, over them.
    void updateColors(pugi::xml_node changes);

    // Reads an STL file into `baseMesh`, which then lives on the GPU alone. A failure leaves the previous one.
    Status loadBaseModel(iStreamForRead& stl);

    Environment& environment() { return environment_; }

    // The model of the build platform; empty until the host loads one.
    std::shared_ptr<TriangleMesh> baseMesh;

private:
    Environment environment_;
    ColorScheme defaultColors_;
};

} // namespace kelvane
