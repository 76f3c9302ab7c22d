// How XML arrives from the host.
#pragma once

#include "kvcore/utils/streams.h"

#include <pugixml.hpp>

namespace kelvane {

// Parses the whole stream. Gives kMalformedXml, kInvalidArg for 4 GB or more, or the stream's own failure.
Status loadXml(iStreamForRead& stream, pugi::xml_document& document);

} // namespace kelvane
