// Support-points files of every version, written out byte by byte without the engine's help.
#pragma once

#include "support/memorystream.h"

#include "kvcore/utils/vector.h"

#include <array>
#include <vector>

namespace kelvane::test {

// Describes the content once and writes it in the layout of whichever version is asked for.
// Defaults give one settings record and neither points nor rings.
struct HandWrittenPoints {
    struct Point {
        std::uint16_t modelId, kind;
        Float3 position;
        Float3 direction{0, 0, -1};
        std::uint32_t settingsIndex = 0;
    };

    // All its normals point straight down.
    struct Ring {
        std::uint32_t modelId;
        std::vector<Float3> contour;
    };

    // Unlike the default parameters in the first field that each version added.
    std::vector<std::array<float, 14>> settings{
        {0.2f, 0.5f, 0.8f, 0.5f, 0.3f, 0.45f, 50, 35, 2.5f, 1.5f, 1, 3, 1.2f, 0.5f}};
    std::vector<Point> points{};
    std::array<float, 8> ringParameters{5, 45, 0.1f, 0.5f, 0.5f, 0.25f, 1, 2};
    std::vector<Ring> rings{};

    std::string bytes(int version = 3) const
    {
        // The version must be 0 to 3. Each takes a longer start of the 14 floats; 56 bytes are all
        // of them.
        const std::uint32_t settingsSize = std::array{16u, 32u, 48u, 56u}[std::size_t(version)];
        std::string file;
        const auto appendSettings = [&](const auto& record) {
            file.append(reinterpret_cast<const char*>(record.data()), settingsSize);
        };

        if (version == 0) {
            // The first two numbers are the sizes of this header and of a point: 4 + 12 + 12 bytes
            // and 16 of settings make 44. Later versions store a 4-byte index instead, which makes
            // 32.
            appendBytes(file, 16u, 44u, unsigned(points.size()), unsigned(rings.size()));
        } else {
            appendBytes(file, 24u, settingsSize, 32u, unsigned(settings.size()), unsigned(points.size()),
                        unsigned(rings.size()));
            std::ranges::for_each(settings, appendSettings);
        }
        for (const Point& point : points) {
            appendBytes(file, point.modelId, point.kind, point.position, point.direction);
            // Version 0 has no settings table, so each point carries its own copy. `settingsIndex`
            // must be valid here, as it is used to look the record up.
            version == 0 ? appendSettings(settings[point.settingsIndex]) : appendBytes(file, point.settingsIndex);
        }
        if (!rings.empty())
            appendBytes(file, 36u, ringParameters);
        for (const Ring& ring : rings) {
            appendBytes(file, ring.modelId, unsigned(ring.contour.size()));
            for (const Float3& position : ring.contour)
                version == 0 ? appendBytes(file, position, Float3{0, 0, -3}) : appendBytes(file, position, 0x0007FDFFu);
        }
        return file;
    }
};

} // namespace kelvane::test
