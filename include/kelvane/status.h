// The result codes of the engine. Every export and method returns one as an HRESULT: zero or positive is success,
// negative is failure. A failing system, Direct3D or host call passes its own code through unchanged.
#pragma once

#include <cstdint>

namespace kelvane {

enum [[nodiscard]] Status : std::int32_t{
    kOk = 0,    // S_OK
    kFalse = 1, // S_FALSE: nothing to do, or already so

    kUnknownMeshFormat = -1,
    kTruncatedInput = -2, // an STL file ends before the data it announces
    kInvalidMesh = -3,    // no triangle, or a coordinate that is not finite
    kMalformedStl = -5,
    kMalformedXml = -6,
    kNoViewConfig = -7, // the configuration's root is not <viewConfig>
    kVolumeTooLarge = -8,
    kCancelled = -9,
    kNoSupportPoints = -10,
    kSurfaceTooSteep = -11, // a manual support needs a surface that faces down
    kBadSupportPoints = -13,
    kNoSupportsContext = -14, // search for unsupported areas first
    kWrongResolution = -15,   // the stored layers were made for another projector

    kBounds = std::int32_t(0x8000000B),         // E_BOUNDS
    kNotImplemented = std::int32_t(0x80004001), // E_NOTIMPL
    kPointer = std::int32_t(0x80004003),        // E_POINTER
    kFail = std::int32_t(0x80004005),           // E_FAIL
    kHandle = std::int32_t(0x80070006),         // E_HANDLE
    kOutOfMemory = std::int32_t(0x8007000E),    // E_OUTOFMEMORY
    kInvalidArg = std::int32_t(0x80070057),     // E_INVALIDARG
    kEndOfFile = std::int32_t(0x80070026),      // a stream gave fewer bytes than its format needs
    kNotFound = std::int32_t(0x80070490),       // the model is not in the view
    kAlreadyStarted = std::int32_t(0x800704DF),
    kTooManyModels = std::int32_t(0x8002000A),   // all 254 model ids are taken
    kCorruptWalls = std::int32_t(0x80300113),    // blocks that the flood fill set aside did not decompress
    kOutOfRange = std::int32_t(0x88982F05),      // a cross-section position outside the build volume
    kWrongRecordSize = std::int32_t(0x88982F0B), // a parameter block does not begin with its own size
};

} // namespace kelvane
