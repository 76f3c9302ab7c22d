// Reads an STL file, binary or text, and hands on its triangles one by one, in the engine's model coordinates:
// mirrored in y, and with two corners exchanged so that they still face outwards.
#pragma once

#include "kvcore/mesh/mesh.h"
#include "kvcore/utils/functionref.h"
#include "kvcore/utils/progress.h"
#include "kvcore/utils/streams.h"

#include <kelvane/records/model.h>

#include <string>

namespace kelvane {

class TextReader;

// A sink that fails ends the reading with its code.
struct StlSinks {
    // Called for binary files only, before the first triangle. The file is known to hold that many.
    FunctionRef<Status(std::uint32_t triangleCount)> count;
    FunctionRef<Status(const Triangle& triangle)> triangle;
};

class StlReader {
public:
    static Status read(iStreamForRead& stream, LengthUnit& unit, StlSinks sinks, ProgressRange progress);

private:
    StlReader(iStreamForRead& stream, StlSinks sinks, ProgressRange progress)
        : stream_(stream), sinks_(sinks), progress_(progress)
    {
    }

    Status isStlBinary(bool& binary);
    Status skipHeader();
    Status readBinary();
    Status readText();
    Status readFacetBody(TextReader& reader, std::string& line);

    iStreamForRead& stream_;
    StlSinks sinks_;
    ProgressRange progress_;
    std::uint64_t size_ = 0;
    std::uint32_t announcedCount_ = 0;
    LengthUnit headerUnit_ = LengthUnit::Unknown;
};

} // namespace kelvane
