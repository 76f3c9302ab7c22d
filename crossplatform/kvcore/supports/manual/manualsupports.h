// Adding, previewing and removing single supports under the cursor. Rays and planes are in the scene's millimetres.
// All but removeSupportPreview require a context with a builder, and leave it to the caller to build the meshes again.
#pragma once

#include "kvcore/supports/manual/raypick.h"

#include <kelvane/records/supports.h>
#include <kelvane/status.h>

namespace kelvane {

struct SupportsContext;

// Adds a support where the ray meets that triangle of the model; the builder keeps the parameters.
// kFalse: no such point. kSurfaceTooSteep. kFail: no room. kInvalidArg: unusable parameters, or another voxel scale.
Status manualAddSupport(SupportsContext& context, const SceneNode& model, std::uint32_t triangle,
                        const SupportsParameters& parameters, const Ray& ray);

// Answers as manualAddSupport would, but only replaces the preview: by the tip, or on a failure by a lone head.
Status previewManualSupport(SupportsContext& context, const SceneNode& model, std::uint32_t triangle,
                            const SupportsParameters& parameters, const Ray& ray);

// Takes the preview out of the graph and out of the context's meshes.
void removeSupportPreview(SupportsContext& context);

// Removes the nearest support, ring or lattice on the ray; kFalse when there is none. Only points on the negative side
// of the plane count, and with `tipsOnly` only tips.
Status manualRemoveSupport(SupportsContext& context, const Ray& ray, Float4 clipPlane, bool tipsOnly);

} // namespace kelvane
