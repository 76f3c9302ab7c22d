// The triangle picker: writes which triangle of which mesh covers a pixel. What the section cuts away is not there.
#include "common.hlsli"

cbuffer MeshIdCbuffer : register(b6)
{
    uint meshId;
};

struct PickPixel
{
    float section : TEXCOORD0;
    float4 position : SV_Position;
};

PickPixel pickTriangleVs(MeshVertex vertex)
{
    PickPixel pixel;
    pixel.position = project(vertex.position);
    pixel.section = sectionDistance(pixel.position);
    return pixel;
}

// Triangles count from 1, which leaves 0 for none.
uint2 pickTrianglePs(PickPixel pixel, uint primitive : SV_PrimitiveID) : SV_Target
{
    clip(pixel.section);
    return uint2(meshId, primitive + 1);
}
