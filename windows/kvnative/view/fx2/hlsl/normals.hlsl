// The normal map of ring supports. The vertices come in clip space already.
#include "common.hlsli"

struct NormalPixel
{
    float3 normal : NORMAL;
    float4 position : SV_Position;
};

NormalPixel normalsVs(MeshVertex vertex)
{
    NormalPixel pixel;
    pixel.normal = unpackNormal(vertex.normal);
    pixel.position = vertex.position;
    return pixel;
}

// Only the slope matters, so every normal is turned to point up.
float4 normalsPs(NormalPixel pixel) : SV_Target
{
    float3 normal = normalize(pixel.normal);
    return float4(normal.z > 0 ? normal : -normal, 1);
}
