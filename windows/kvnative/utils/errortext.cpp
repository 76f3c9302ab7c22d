/*
 * Turns result codes into readable text for failure messages. dxErrorText searches a fixed table
 * of Direct3D and DXGI codes and can answer with null. errorText builds on it, asks the system
 * next and finally formats the number itself, so its caller gets a line for unknown codes too.
 * Nothing here keeps state between calls.
 */
#include "kvnative/utils/errortext.h"

#include "kvcore/platform/system.h"
#include "kvcore/utils/text.h"

namespace kelvane::win {
namespace {

// One row of the table, matched by its full 32-bit code and not by facility or severity alone.
struct CodeText {
    // Unsigned, because literals such as 0x887A0001 do not fit a signed 32-bit integer and would
    // be rejected as narrowing inside the braces.
    std::uint32_t code;
    // Must not be null: dxErrorText uses null to say that a code is absent, so such a row would
    // look like a missing one.
    const char* text;
};

// Shared by three DXGI codes, which therefore cannot be told apart by their text.
constexpr const char* kUnsupported = "The requested functionality is not supported by the device or the driver.";

// The order is free, since the search goes from front to back, but if a code were entered twice,
// only its first row would be found. Status and error codes may differ in the top bit alone:
// 0x087A0001 is a success code about an occluded window, 0x887A0001 a failure about an invalid
// call. A new row therefore needs all eight digits right.
constexpr CodeText kDxTexts[] = {
    // DXGI status
    {0x087A0001,
     "The target window or output has been occluded. The application should suspend rendering operations if possible."},
    {0x087A0002, "The target window is clipped."},
    {0x087A0004, "The output is not being redirected to the desktop compositor."},
    {0x087A0005, "The desktop cannot be accessed."},
    {0x087A0006, "The display source is in use."},
    {0x087A0007, "The display mode has changed."},
    {0x087A0008, "The display mode is being changed."},
    {0x087A0009, "The target window or output is no longer occluded."},
    {0x087A000A, "Desktop duplication was still drawing."},
    {0x087A002F, "The swap chain needs another frame to be presented."},
    // DXGI errors
    {0x887A0001, "The application made a call that is invalid. Either the parameters of the call or the state of some "
                 "object was incorrect. Enable the D3D debug layer in order to see details via debug messages."},
    {0x887A0002, "The object was not found."},
    {0x887A0003, "The buffer is too small for the data."},
    {0x887A0004, "The interface or feature level is not supported on this system."},
    {0x887A0005,
     "The GPU device instance has been suspended. Use GetDeviceRemovedReason to determine the appropriate action."},
    {0x887A0006, "The GPU will not respond to more commands, most likely because of an invalid command passed by the "
                 "calling application."},
    {0x887A0007, "The GPU was reset, most likely because of another application."},
    {0x887A000A,
     "The GPU was busy at the moment when the call was made, and the call was neither executed nor scheduled."},
    {0x887A000B, kUnsupported},
    {0x887A000C, kUnsupported},
    {0x887A0020, "The driver has met an internal error."},
    {0x887A0021, "Another device is using the performance counter."},
    {0x887A0022, kUnsupported},
    {0x887A0023, "The remote desktop client has disconnected."},
    {0x887A0024, "The remote device has run out of memory."},
    {0x887A0025, "A change of the display mode kept the call from completing."},
    {0x887A0026, "Access to the shared resource was lost."},
    {0x887A0027, "The wait for the resource timed out."},
    {0x887A0028, "The user's desktop is disconnected."},
    {0x887A0029, "The output that the swap chain is restricted to has gone."},
    {0x887A002A, "The content cannot be protected."},
    {0x887A002B, "Access to the resource is denied."},
    {0x887A002C, "A shared resource of that name exists already."},
    {0x887A002D, "A component of the development kit is missing."},
    {0x887A002E, "The adapter list is out of date."},
    {0x887A0030, "There is not enough protected video memory."},
    {0x887A0031, "The process may not generate code at run time."},
    {0x887A0032, "The swap chain is not shown through the compositor."},
    {0x887A0033, "The shader cache is corrupt."},
    {0x887A0034, "The shader cache is full."},
    {0x887A0035, "Two keys of the shader cache have the same hash."},
    {0x887A0036, "The element exists already."},
    // DXGI driver interface
    {0x887B0001, "The driver was still drawing."},
    {0x887B0002, "The driver does not support the request."},
    {0x887B0003, "The driver's performance counter is in use."},
    // Direct3D 11
    {0x887C0001, "The application has made too many unique state objects."},
    {0x887C0002, "File not found"},
    {0x887C0003, "The application has made too many unique views of one resource."},
    {0x887C0004, "A deferred context must first map a resource with discard."},
    // Direct3D 10
    {0x88790001, "The application has exceeded the maximum number of unique state objects per Direct3D device. The "
                 "limit is 4096 for feature levels up to 11.1."},
    {0x88790002, "The file was not found."},
    // Direct3D 9 status
    {0x0876086F, "Mip maps cannot be generated for this format"},
    {0x08760875, "Resource is not in video memory"},
    {0x08760876, "Resource is in shared memory"},
    {0x08760877, "Display mode has changed"},
    {0x08760878, "Window is occluded"},
    // Direct3D 9 errors
    {0x8876017C, "Out of video memory"},
    {0x88760818, "Wrong texture format"},
    {0x88760819, "Unsupported color operation"},
    {0x8876081A, "Unsupported color argument"},
    {0x8876081B, "Unsupported alpha operation"},
    {0x8876081C, "Unsupported alpha argument"},
    {0x8876081D, "Too many texture operations"},
    {0x8876081E, "Conflicting texture filters"},
    {0x8876081F, "Unsupported factor value"},
    {0x88760821, "Conflicting render states"},
    {0x88760822, "Unsupported texture filter"},
    {0x88760826, "Conflicting texture palettes"},
    {0x88760827, "Internal driver error"},
    {0x88760866, "Item not found"},
    {0x88760867, "More data than the buffer holds"},
    {0x88760868, "Device lost"},
    {0x88760869, "Device needs a reset"},
    {0x8876086A, "Not available on this device"},
    {0x8876086B, "Invalid device"},
    {0x8876086C, "Invalid call"},
    {0x8876086D, "Invalid call to the driver"},
    {0x88760870, "Device removed"},
    {0x88760874, "Device hung"},
    {0x8876087B, "Overlay not supported"},
    {0x8876087C, "Overlay format not supported"},
    {0x8876087D, "Content cannot be protected"},
    {0x8876087E, "Encryption not supported"},
    {0x88760884, "Presentation statistics are disjoint"},
};

} // namespace

// The text is a string literal: it stays valid as long as the library is loaded, and the caller
// must not free it.
const char* dxErrorText(std::int32_t code)
{
    // Codes arrive signed, so failures are negative; the cast restores the bits that the table
    // lists. For example, -2005270527 becomes 0x887A0001 and finds the invalid call.
    const auto entry = std::ranges::find(kDxTexts, std::uint32_t(code), &CodeText::code);
    return entry == std::end(kDxTexts) ? nullptr : entry->text;
}

// Has the signature that kStatusDescriber needs, so a change to its parameters or result also
// affects the failure macros of this namespace.
std::string errorText(std::int32_t code)
{
    // The table comes first, so its wording is used even for a code that the system could describe
    // as well.
    if (const char* text = dxErrorText(code))
        return text;
    // An empty string means that the system has no text. The fallback shows the code both ways, as
    // it may be looked up in either form: if the system does not know 0x887A00FF, the line reads
    // "Unknown error code -2005270273 (0x887A00FF)". Small codes are padded to eight digits, so 5
    // would show as 0x00000005.
    std::string text = systemMessage(code);
    return text.empty() ? formatString("Unknown error code %i (0x%08X)", code, unsigned(code)) : text;
}

} // namespace kelvane::win
