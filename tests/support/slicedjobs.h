// Slicers that have done their work, ready to become layers. Free of GoogleTest; requires an environment.
#pragma once

#include "kvcore/config/environment.h"
#include "kvcore/slicing/main/slicerimpl.h"
#include "support/layersarchive.h"
#include "support/shapes.h"

namespace kelvane::test {

// 8 x 5 x 12.8 mm, which the default parameters make 320 x 200 pixels. The plate is 128 layers below the centre.
inline constexpr PrinterGeometry kTinyPrinter = {8, 5, 12.8, 320, 200, 320, 200};

std::unique_ptr<CSlicerImpl> sliceSolid(const Triangles& solid,
                                        const SlicingParameters& parameters = defaultSlicingParameters());

// Leaning, and without any symmetry. It floats in the tiny printer, and each of its 20 layers differs from the next.
Triangles smallTetrahedron();

// Adds one support of two boxes, given in the pixels and layers of the layer images.
void addSupport(CSlicerImpl& slicer, const VoxelBox& stem, const VoxelBox& tip);

} // namespace kelvane::test
