// Cuts the models and supports of a scene with a horizontal plane, into outlines and filled areas.
#pragma once

#include "kvcore/mesh/scene.h"
#include "kvcore/utils/streams.h"

namespace kelvane {

// Each mesh holds the models' section, up to its partIndexCount, and then the supports'.
struct CrossSection {
    ColorMesh lines{VisualKind::SectionLines, ConstantBufferMode::Shared, Topology::LineList};
    ColorMesh fill{VisualKind::SectionFill, ConstantBufferMode::Shared, Topology::TriangleList};
};

// How long the outlines of one section may take to unite, for the whole process: 1000 ms at first. 0 changes nothing.
void setCrossSectionTimeout(std::uint32_t milliseconds);

// Cuts the root's children at `position`, which runs from -1 at the plate to 1 at the top of the build volume. `flip`
// winds the fill the other way. Where outlines cannot be had, the bare segments are drawn and nothing is filled.
// The result is that of writing the drawing to `svg`, which may be null; the section is made in either case.
// Requires the view's scene lock.
Status crossSectionAt(CrossSection& section, const SceneNode& root, float position, bool flip, iStreamForWrite* svg);

// Shows the section in the scene's two overlay nodes, made on first use, and leaves what they showed before in
// `section`. Overlays cast no shadow, so the scene does not count as changed. Requires the view's scene lock.
void ensureOverlayMeshes(Scene& scene, CrossSection& section);

// Requires the view's scene lock.
void hideOverlayMeshes(Scene& scene);

} // namespace kelvane
