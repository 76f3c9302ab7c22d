// The base platform: lit, with the shadow on its top.
#include "common.hlsli"

Texture2D Texture : register(t0);
SamplerState Sampler : register(s0);

struct BasePlatePixel
{
    Lighting lighting;
    float2 uv : TEXCOORD0;
    float4 position : SV_Position;
};

float2 shadowCoordinates(float4 position)
{
    float4 onPlate = mul(position, modelToBasePlate);
    onPlate.xyz /= onPlate.w;
    // What lies well below the top is sent far outside the shadow.
    return onPlate.z > -1.2 ? (onPlate.xy / workAreaHalfSize / texCoordScale + 1) * 0.5 : onPlate.xy * 1000;
}

BasePlatePixel basePlateVs(MeshVertex vertex)
{
    BasePlatePixel pixel;
    pixel.lighting = illuminate(vertex);
    pixel.uv = shadowCoordinates(vertex.position);
    pixel.position = project(vertex.position);
    return pixel;
}

float4 basePlatePs(BasePlatePixel pixel) : SV_Target
{
    float3 light = Texture.Sample(Sampler, pixel.uv).rgb * 0.8 + 0.2;
    return float4(litColor(pixel.lighting) * light, 1);
}
