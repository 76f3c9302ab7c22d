/*
 * Derives the projection, the viewport and the section plane from the window's size and the
 * camera's matrices.
 */
#include "kvnative/view/fx2/camera.h"

#include "kvcore/config/environment.h"

#include <numbers>

namespace kelvane::win {
namespace {

constexpr PixelSize kDefaultSize{800, 600};
constexpr float kFieldOfView = 30; // degrees, across the window's shorter side
constexpr float kNear = 0.01f;
constexpr float kFar = 100;

} // namespace

Float2 workAreaHalfSize()
{
    // Half of x over half of z is x over z: a volume of 100 x 50 x 200 gives 0.5 x 0.25.
    const Double3 size = environment().buildSize();
    return (size.xy() / size.z).as<float>();
}

Camera::Camera() : view(matrixLookToLH({0, -5, 1.5f}, {0, 5, -1.5f}, {0, 0, 1}))
{
    buildProjection(kDefaultSize);
}

void Camera::buildProjection(PixelSize size)
{
    if (size.width == 0 || size.height == 0)
        size = kDefaultSize;
    const float width = float(size.width), height = float(size.height);
    // The angle is vertical, so a tall window needs a wider one: 600 x 800 gets 40 degrees, which
    // leaves about 30 across its width.
    const float degrees = height > width ? kFieldOfView * height / width : kFieldOfView;
    viewport = {0, 0, width, height, kNear, kFar};
    projection = perspectiveFovLH(degrees * std::numbers::pi_v<float> / 180, width / height, kNear, kFar);
}

Float4 Camera::clipPlane() const
{
    const Matrix fromClipSpace = matrixTranspose(matrixInverse(world * view * projection));
    // The plane z = h is (0, 0, 1, -h). Planes transform by the inverse transpose, which leaves
    // row 2 minus h times row 3.
    const Float4 keepingAbove = fromClipSpace.rows[2] + fromClipSpace.rows[3] * -sectionHeight;
    return keepAbove ? keepingAbove : keepingAbove * -1;
}

} // namespace kelvane::win
