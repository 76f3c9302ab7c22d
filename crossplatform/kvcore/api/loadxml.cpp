/*
 * Reads a whole stream into one buffer from pugixml's own allocator, which the document can then
 * parse in place and free itself.
 */
#include "kvcore/api/loadxml.h"

#include "kvcore/platform/system.h"
#include "kvcore/utils/failure.h"

#include <algorithm>
#include <memory>

namespace kelvane {

Status loadXml(iStreamForRead& stream, pugi::xml_document& document)
{
    std::uint64_t streamSize = 0;
    KV_PROPAGATE(stream.getSize(streamSize));
    if (streamSize > UINT32_MAX)
        return kInvalidArg;
    const auto size = std::uint32_t(streamSize);

    // The document parses in place and takes the buffer over, even when parsing fails.
    std::unique_ptr<void, pugi::deallocation_function> buffer(
        pugi::get_memory_allocation_function()(std::max(size, 1u)), pugi::get_memory_deallocation_function());
    // An empty stream still asks for one byte, so null can only mean that memory ran out.
    if (!buffer)
        return kOutOfMemory;
    KV_PROPAGATE(Read(stream, buffer.get(), size));

    // Until release() the unique_ptr frees the buffer on every early return; from here on the
    // document does.
    const bool parsed = document.load_buffer_inplace_own(buffer.release(), size);
    debuggerOutput(parsed ? "loadXml OK\n" : "E_XML_LOADING\n");
    return parsed ? kOk : kMalformedXml;
}

} // namespace kelvane
