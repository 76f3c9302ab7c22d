// Test solids through the slicer. Requires a published environment; free of GoogleTest, so that benchmarks can use it.
#pragma once

#include "kvcore/slicing/main/slicerimpl.h"
#include "support/shapes.h"

namespace kelvane::test {

// The transform places the model as a scene node's would.
inline std::unique_ptr<CSlicerImpl> makeSlicer(std::shared_ptr<const TriangleMesh> mesh, const SlicerSettings& settings,
                                               const Matrix& transform = {})
{
    auto slicer = std::make_unique<CSlicerImpl>();
    slicer->settings = settings;
    slicer->addMesh(ModelSliceInput{std::move(mesh), transform * kHalfTurn, 1});
    return slicer;
}

inline Status rasterizeAndFill(CSlicerImpl& slicer, ProgressRange progress = {})
{
    const CancelFlag never = false;
    KV_PROPAGATE(slicer.rasterize1({}, progress.between(0, 0.6), never));
    return slicer.fill1(progress.between(0.6, 1));
}

// A slicer that holds the filled volume.
inline std::unique_ptr<CSlicerImpl> solidify(const Triangles& triangles, const SlicerSettings& settings,
                                             const Matrix& transform = {})
{
    auto slicer = makeSlicer(modelMesh(triangles), settings, transform);
    throwIfFailed(rasterizeAndFill(*slicer));
    return slicer;
}

} // namespace kelvane::test
