/*
 * Builds the table of effects from shader bytecode embedded in the module. EffectSet::Create walks
 * the recipes, and for each one an EffectLoader finds the two programs, creates whatever Direct3D
 * objects it has not made yet and stores them in the slot of that effect. The loader's maps live
 * only during Create; afterwards the effects themselves keep the shaders and layouts alive.
 * Drawing code then picks an effect by its id and binds it.
 */
#include "kvnative/view/fx2/shaders2.h"

#include "kvcore/platform/windows/lasterror.h"

#include <map>
#include <span>

// The linker places this symbol at the base of the module that contains this code, so its address
// serves as the module handle. In a DLL, GetModuleHandle(nullptr) would give the host's executable
// instead, which does not hold these resources.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace kelvane::win {
namespace {

// The resource ids; cmake/Shaders.cmake says which program has which.
enum ShaderId : WORD {
    kShadowFilterPs = 106,
    kShadowFilterVs = 107,
    kBasePlatePs = 110,
    kBasePlateVs = 111,
    kColorPs = 112,
    kLinesVs = 113,
    kModelPs = 114,
    kModelVs = 115,
    kShadowCasterPs = 116,
    kShadowCasterVs = 117,
    kReadStencilPs = 119,
    kReadMultisampledStencilPs = 120,
    kSideLabelsPs = 123,
    kTexturedVs = 124,
    kSupportsPs = 128,
    kSupportsVs = 129,
    kNormalsPs = 130,
    kNormalsVs = 131,
    kReadStencilVs = 132,
    kGridPs = 133,
    kHeightLabelsPs = 134,
    kHeightLabelsVs = 135,
    kSupportsFromBelowVs = 136,
    kPickTriangleVs = 137,
    kPickTrianglePs = 138,
};

// The appended offset puts an element right behind the one before it. The position takes 12 bytes,
// so the second attribute starts at byte 12, and a vertex is 16 bytes with a normal or colour and
// 20 with a texture coordinate.
constexpr D3D11_INPUT_ELEMENT_DESC element(const char* semantic, DXGI_FORMAT format)
{
    return {semantic, 0, format, 0, D3D11_APPEND_ALIGNED_ELEMENT, D3D11_INPUT_PER_VERTEX_DATA, 0};
}

// Every vertex is a position and one attribute more.
constexpr auto kPosition = element("SV_Position", DXGI_FORMAT_R32G32B32_FLOAT);
constexpr auto kNormal = element("PackedNormal", DXGI_FORMAT_R32_UINT);
constexpr auto kTexcoord = element("TEXCOORD", DXGI_FORMAT_R32G32_FLOAT);
constexpr auto kColor = element("COLOR", DXGI_FORMAT_R8G8B8A8_UNORM);

struct Recipe {
    EffectId effect;
    const D3D11_INPUT_ELEMENT_DESC* attribute; // null: no vertices
    ShaderId vertexShader;
    ShaderId pixelShader;
};

// Each row names its effect, and Create stores by that name, so the order is free. The number of
// rows must match kEffectCount, though: a row left out would be zero-filled, which reads as Lines
// with shader id 0.
constexpr std::array<Recipe, kEffectCount> recipes(bool multisampled)
{
    return {{
        {EffectId::Lines, &kColor, kLinesVs, kColorPs},
        {EffectId::Model, &kNormal, kModelVs, kModelPs},
        {EffectId::ShadowCaster, &kNormal, kShadowCasterVs, kShadowCasterPs},
        {EffectId::BasePlate, &kNormal, kBasePlateVs, kBasePlatePs},
        {EffectId::ShadowFilter, nullptr, kShadowFilterVs, kShadowFilterPs},
        {EffectId::ReadStencil, nullptr, kReadStencilVs, multisampled ? kReadMultisampledStencilPs : kReadStencilPs},
        {EffectId::SideLabels, &kTexcoord, kTexturedVs, kSideLabelsPs},
        {EffectId::Grid, &kTexcoord, kTexturedVs, kGridPs},
        {EffectId::Supports, &kNormal, kSupportsVs, kSupportsPs},
        {EffectId::SupportPreview, &kNormal, kSupportsVs, kSupportsPs},
        {EffectId::Normals, &kNormal, kNormalsVs, kNormalsPs},
        {EffectId::HeightLabels, &kTexcoord, kHeightLabelsVs, kHeightLabelsPs},
        {EffectId::SupportsFromBelow, &kNormal, kSupportsFromBelowVs, kColorPs},
        {EffectId::PickTriangle, &kNormal, kPickTriangleVs, kPickTrianglePs},
    }};
}

using Bytecode = std::span<const std::byte>;

// The bytes stay the module's.
HRESULT loadShaderResource(ShaderId id, Bytecode& bytecode)
{
    const auto module = reinterpret_cast<HMODULE>(&__ImageBase);
    const HRSRC resource = FindResourceW(module, MAKEINTRESOURCEW(id), L"SHADER");
    const HGLOBAL loaded = resource ? LoadResource(module, resource) : nullptr;
    // The error code has to be fetched before another system call can replace it.
    if (!loaded)
        return lastErrorStatus();
    bytecode = {static_cast<const std::byte*>(LockResource(loaded)), SizeofResource(module, resource)};
    return S_OK;
}

// Creates each shader and layout once, however many effects use it.
class EffectLoader {
public:
    explicit EffectLoader(ID3D11Device* device) : device_(device) {}

    HRESULT Load(const Recipe& recipe, Effect& effect)
    {
        Bytecode vertexCode, pixelCode;
        KV_CHECK(loadShaderResource(recipe.vertexShader, vertexCode));
        KV_CHECK(loadShaderResource(recipe.pixelShader, pixelCode));

        // The reference points into the map, so put() below fills the cache entry itself. Supports
        // and SupportPreview name the same two programs and thus end up sharing both objects.
        auto& vertexShader = vertexShaders_[recipe.vertexShader];
        if (!vertexShader)
            KV_CHECK(device_->CreateVertexShader(vertexCode.data(), vertexCode.size(), nullptr, vertexShader.put()));
        auto& pixelShader = pixelShaders_[recipe.pixelShader];
        if (!pixelShader)
            KV_CHECK(device_->CreatePixelShader(pixelCode.data(), pixelCode.size(), nullptr, pixelShader.put()));
        // Keyed by the address of the attribute constant. The layout is checked against the first
        // vertex shader that needs it and then reused, so vertex shaders with the same attribute
        // must declare matching inputs. For a null attribute the entry stays null.
        auto& inputLayout = inputLayouts_[recipe.attribute];
        if (!inputLayout && recipe.attribute)
            KV_CHECK(createInputLayout(*recipe.attribute, vertexCode, inputLayout));

        effect = {inputLayout, vertexShader, pixelShader};
        return S_OK;
    }

private:
    HRESULT createInputLayout(const D3D11_INPUT_ELEMENT_DESC& attribute, Bytecode vertexCode,
                              ComPtr<ID3D11InputLayout>& layout)
    {
        const D3D11_INPUT_ELEMENT_DESC elements[] = {kPosition, attribute};
        return device_->CreateInputLayout(elements, std::size(elements), vertexCode.data(), vertexCode.size(),
                                          layout.put());
    }

    ID3D11Device* device_;
    std::map<ShaderId, ComPtr<ID3D11VertexShader>> vertexShaders_;
    std::map<ShaderId, ComPtr<ID3D11PixelShader>> pixelShaders_;
    std::map<const D3D11_INPUT_ELEMENT_DESC*, ComPtr<ID3D11InputLayout>> inputLayouts_;
};

} // namespace

void Effect::bind(ID3D11DeviceContext* context) const
{
    // A null layout is set as well, which removes the one left by the previous effect.
    context->IASetInputLayout(inputLayout.get());
    context->VSSetShader(vertexShader.get(), nullptr, 0);
    context->PSSetShader(pixelShader.get(), nullptr, 0);
}

HRESULT EffectSet::Create(ID3D11Device* device, bool multisampled)
{
    EffectLoader loader(device);
    for (const Recipe& recipe : recipes(multisampled))
        KV_CHECK(loader.Load(recipe, effects_[std::size_t(recipe.effect)]));
    return S_OK;
}

} // namespace kelvane::win
