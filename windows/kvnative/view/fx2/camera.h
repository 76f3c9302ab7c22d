// How the scene is looked at, and where it is cut open.
#pragma once

#include "kvcore/utils/matrix.h"
#include "kvnative/view/gpuresources.h"

namespace kelvane::win {

// The scene is scaled so that the build volume spans -1 to 1 in z; this is how far it then reaches in x and y.
Float2 workAreaHalfSize();

struct Camera {
    // In front of the plate and a little above it, for a window of 800 x 600.
    Camera();

    // Replaces the projection by the standard perspective for a window of this size, and the viewport with it.
    void buildProjection(PixelSize size);

    // The section's plane in clip space: positive on the side that is drawn.
    Float4 clipPlane() const;

    Matrix world, view, projection;
    Viewport viewport{}; // as unprojectPoint wants it

    // Models and supports are drawn only below this height, or only above it.
    float sectionHeight = 10000;
    bool keepAbove = false;
};

} // namespace kelvane::win
