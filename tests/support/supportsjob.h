// A support job as the view and its tasks drive it, without a view. Requires a published environment.
// Free of GoogleTest, so that benchmarks can use it too; a step that fails throws.
#pragma once

#include "kvcore/supports/supportscontext.h"
#include "support/shapes.h"
#include "support/supportsparameters.h"

namespace kelvane::test {

// Raises what is given in heights above the plate to its place in the build volume.
Matrix onPlate();

struct SupportsJob {
    SupportsParameters parameters = defaultSupportsParameters();
    Scene scene;
    std::vector<std::shared_ptr<SceneNode>> models;
    SupportsContext context;

    // Models get the ids from 1 on.
    SceneNode& add(const Triangles& triangles, const Matrix& transform = onPlate());

    // Voxelises the models into the context and finds their unsupported areas.
    void search();
    // Places points over the areas and grows the supports; returns what growing them does.
    Status grow();
    // Both, and the meshes.
    void generate();

    SupportsGraph& graph() { return context.builder->graph(); }
    std::size_t tipCount();
};

} // namespace kelvane::test
