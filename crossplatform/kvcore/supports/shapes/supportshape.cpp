#include "kvcore/supports/shapes/supportshape.h"

namespace kelvane {

bool SupportShape::intersectsBox(const Box& box) const
{
    return traits->intersectsBox(*this, {(box.min - desc.a) * inverseRadii, (box.max - desc.a) * inverseRadii});
}

SupportShape initSupportShape(const SegmentDesc& desc)
{
    SupportShape shape{desc, &getSegmentTraits(desc.kind)};
    shape.bounds = shape.traits->computeBounds(shape);
    shape.inverseRadii = Float3::all(1) / desc.radii;
    shape.traits->precompute(shape);
    return shape;
}

SupportShape initSupportShapeScaled(SegmentDesc desc, Float3 scale)
{
    desc.a = desc.a * scale;
    desc.b = desc.b * scale;
    desc.radii = desc.radii * scale;
    return initSupportShape(desc);
}

} // namespace kelvane
