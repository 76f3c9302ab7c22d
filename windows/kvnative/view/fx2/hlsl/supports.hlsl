// Supports and their previews: lit, and cut by the section.
#include "common.hlsli"

struct SupportsPixel
{
    Lighting lighting;
    float section : TEXCOORD0;
    float4 position : SV_Position;
};

SupportsPixel supportsVs(MeshVertex vertex)
{
    SupportsPixel pixel;
    pixel.lighting = illuminate(vertex);
    pixel.position = project(vertex.position);
    pixel.section = sectionDistance(pixel.position);
    return pixel;
}

float4 supportsPs(SupportsPixel pixel) : SV_Target
{
    clip(pixel.section);
    return float4(litColor(pixel.lighting), pixel.lighting.diffuse.a);
}
