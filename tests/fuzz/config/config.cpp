// The view configuration that an application starts with, and the colours that a host changes later.
#include "fuzz/fuzzing.h"
#include "kvcore/api/loadxml.h"
#include "kvcore/api/theapp.h"

using namespace kelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::prepare();
    test::MemoryStream stream = fuzz::streamOf(data, size);
    pugi::xml_document document;
    if (loadXml(stream, document) != kOk)
        return 0;
    TheApp app;
    fuzz::require(app.init(document.child("viewConfig"), {1920, 1080}, false) == kOk);
    app.updateColors(document.document_element());
    return 0;
}
