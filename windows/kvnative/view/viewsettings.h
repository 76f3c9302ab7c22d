// What a view takes from the application's configuration, apart from colours and lights.
#pragma once

#include <cstdint>

namespace pugi {
class xml_node;
}

namespace kelvane::win {

struct ViewSettings {
    // A sample count that makes no sense is logged and replaced by 1.
    static ViewSettings parse(pugi::xml_node viewConfig);

    std::uint32_t sampleCount = 1;
    bool highlightDisabled = false;
    std::uint32_t crossSectionTimeout = 0; // milliseconds; 0 when the configuration has none
};

} // namespace kelvane::win
