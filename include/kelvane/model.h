// A loaded model. It has a transform only while it is in a 3D view: before and after that, whatever needs one gives
// E_POINTER, as does a null argument. A model that its view has removed soon loses its mesh too, with the same answer.
// Matrices are sixteen floats, row-major, for row vectors; boxes are the minimum x, y, z and then the maximum.
// Any thread may call, also while the view draws.
#pragma once

#include <kelvane/host.h>
#include <kelvane/records/model.h>

#include <wtypes.h>

namespace kelvane {

struct iModel : IUnknown {
    static constexpr GUID iid = {0xF799BD31, 0x5BE0, 0x43D3, {0x8F, 0x3E, 0xAF, 0x62, 0xD7, 0x1A, 0x0B, 0x2E}};

    // Frees the string that *name holds, which must be null or the caller's own, and stores a new one.
    virtual HRESULT KELVANE_CALL getName(BSTR* name) = 0;
    // The factor by which an oversized mesh was shrunk when it was loaded, or 1, and the unit that its file names.
    virtual HRESULT KELVANE_CALL getLoadInfo(double* scale, LengthUnit* unit) = 0;
    // The centre of the surface, in the mesh's own coordinates.
    virtual HRESULT KELVANE_CALL getCenterOfMass(float point[3]) = 0;
    // The point that would be lowest under the matrix, in the mesh's own coordinates. E_INVALIDARG while hidden.
    virtual HRESULT KELVANE_CALL getLowestPoint(const float matrix[16], float point[3]) = 0;
    // From the mesh to the view's world, as of the last frame.
    virtual HRESULT KELVANE_CALL getWorldTransform(float matrix[16]) = 0;
    // From the mesh to the build volume, in millimetres.
    virtual HRESULT KELVANE_CALL getTransform(float matrix[16]) = 0;
    // With `check`, a matrix that takes the model out of the build volume is refused with S_FALSE.
    virtual HRESULT KELVANE_CALL setTransform(const float matrix[16], BOOL check) = 0;
    virtual HRESULT KELVANE_CALL getLocalBounds(float box[6]) = 0;
    // Outside a view: S_FALSE and an inside-out box.
    virtual HRESULT KELVANE_CALL GetTransformedBounds(float box[6]) = 0;
    // S_FALSE for a removed model.
    virtual HRESULT KELVANE_CALL setDisplayState(DisplayState state) = 0;
    // Lets the model tip over until it rests on the plate, with its centre over the same spot as before.
    virtual HRESULT KELVANE_CALL DropOnBasePlate() = 0;
    // Writes what iKx3DApp::loadRawModel reads.
    virtual HRESULT KELVANE_CALL saveRaw(iWriteStream* stream, ProgressCallback progress) = 0;
    // From 1 to 254, unique within the view.
    virtual HRESULT KELVANE_CALL getModelId(std::uint8_t* id) = 0;
    // A removed model gives 0 and S_FALSE.
    virtual HRESULT KELVANE_CALL getTriangleCount(std::uint32_t* count) = 0;
};

} // namespace kelvane
