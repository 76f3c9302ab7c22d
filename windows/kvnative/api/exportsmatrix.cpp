// The exports that build camera matrices.

#include "kvcore/utils/matrix.h"

#include <kelvane/exports.h>

namespace kelvane {

// A null pointer makes the call do nothing, and out keeps its contents. The direction is at minus
// eye: from (0, 0, 5) towards the origin it is (0, 0, -5). The two points must differ, or there is
// no direction.
void KELVANE_CALL matrixLookAtLH(const float eye[3], const float at[3], const float up[3], float out[16])
{
    if (eye && at && up && out)
        matrixLookToLH(Float3::load(eye), Float3::load(at) - Float3::load(eye), Float3::load(up)).store(out);
}

void KELVANE_CALL matrixPerspectiveFovLH(float fovYRadians, float aspect, float nearZ, float farZ, float out[16])
{
    if (out)
        perspectiveFovLH(fovYRadians, aspect, nearZ, farZ).store(out);
}

void KELVANE_CALL matrixOrthographicLH(float width, float height, float nearZ, float farZ, float out[16])
{
    if (out)
        orthographicLH(width, height, nearZ, farZ).store(out);
}

// The centred form above is the case left = -width / 2 and right = width / 2, and likewise for
// bottom and top with the height.
void KELVANE_CALL matrixOrthographicOffCenterLH(float left, float right, float bottom, float top, float nearZ,
                                                float farZ, float out[16])
{
    if (out)
        orthographicOffCenterLH(left, right, bottom, top, nearZ, farZ).store(out);
}

} // namespace kelvane
