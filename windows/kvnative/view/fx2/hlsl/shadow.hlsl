// The shadow: casters are drawn into a depth map, which the filter turns into soft greys.
#include "common.hlsli"

float4 shadowCasterVs(MeshVertex vertex) : SV_Position
{
    return project(vertex.position);
}

float4 shadowCasterPs() : SV_Target
{
    return 1;
}

Texture2D sourceTexture : register(t0);
SamplerState samplerState : register(s0);

// Spread evenly, but in no pattern, over a disc of radius 0.0231.
static const float2 taps[64] = {
    {-0.01437637, 0.01447221}, {0.00398482, -0.0009434532},
    {-0.007017585, 0.01856074}, {0.01513313, 0.01155961},
    {-0.00685,  0.00812}, { 0.01389,  0.00579}, { 0.01023,  0.01409}, {-0.01291,  0.00868}, { 0.00149,  0.02059},
    { 0.01577,  0.00187}, { 0.00804, -0.00451}, { 0.01877,  0.00877}, { 0.01129,  0.00941}, {-0.01803,  0.00984},
    { 0.01131, -0.01746}, {-0.02026,  0.00464}, { 0.00268,  0.00966}, {-0.00435,  0.01437}, { 0.01027,  0.01840},
    {-0.00646, -0.01393}, {-0.00881, -0.01878}, { 0.00585,  0.01986}, { 0.01505, -0.00583}, { 0.00700,  0.01047},
    { 0.00532,  0.01501}, { 0.00322,  0.00425}, { 0.02007, -0.00106}, {-0.01122,  0.01768}, {-0.00306,  0.02021},
    { 0.02035,  0.00398}, {-0.01263, -0.01509}, { 0.00803,  0.00569}, {-0.00190,  0.01037}, {-0.01936, -0.00689},
    { 0.01778, -0.01031}, {-0.01344, -0.00783}, {-0.00865, -0.00896}, { 0.01320, -0.00190}, {-0.01683, -0.01204},
    {-0.00195,  0.00540}, {-0.02050, -0.00116}, {-0.00363, -0.01996}, { 0.00384, -0.01435}, { 0.01474, -0.01382},
    { 0.00058, -0.00495}, { 0.00061,  0.01543}, {-0.00120,  0.00014}, { 0.00868, -0.01307}, { 0.00416, -0.00889},
    {-0.01037, -0.00214}, {-0.00239, -0.00944}, {-0.01547, -0.00260}, {-0.01551,  0.00301}, {-0.01056,  0.00390},
    { 0.00932,  0.00124}, {-0.00918,  0.01284}, {-0.00610,  0.00183}, { 0.02003, -0.00569}, { 0.00659, -0.01934},
    { 0.01468,  0.01545}, {-0.00525, -0.00419}, { 0.00161, -0.02019}, { 0.01103, -0.00889}, {-0.00098, -0.01468},
};

struct FilterPixel
{
    float2 uv : TexCoord;
    float4 position : SV_Position;
};

// A strip of four vertices over the whole target, which reaches a quarter further than the depth map.
FilterPixel shadowFilterVs(uint id : SV_VertexID)
{
    float2 corner = float2(id & 2, (id << 1) & 2) - 1;
    FilterPixel pixel;
    pixel.uv = corner / 2 * 1.25 + 0.5;
    pixel.position = float4(corner, 0, 1);
    return pixel;
}

// 0 under something that touches the plate, rising to 1 at a tenth of the build height.
float clearance(float2 uv)
{
    return sin(min(10 * sourceTexture.SampleLevel(samplerState, uv, 0).r, 1) * radians(90));
}

float4 shadowFilterPs(FilterPixel pixel) : SV_Target
{
    float centre = pow(abs(clearance(pixel.uv)), 1.0 / 8);
    float around = 1;
    [unroll] for (int i = 0; i < 64; ++i)
        around *= lerp(1, clearance(pixel.uv + taps[i]), 1 - length(taps[i]) * 1024 / 30);

    float light = centre < 0.01 ? 0 : centre * pow(abs(around), 1.0 / 8);
    return float4(light, light, light, 1);
}
