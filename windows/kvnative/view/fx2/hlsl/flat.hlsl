// What is drawn without lighting: lines, the cross-section, and the insides of supports seen from below.
#include "common.hlsli"

struct FlatPixel
{
    float4 color : COLOR0;
    float section : TEXCOORD0;
    float4 position : SV_Position;
};

FlatPixel linesVs(float4 position : SV_Position, float4 color : COLOR)
{
    FlatPixel pixel;
    pixel.color = color;
    pixel.position = project(position);
    pixel.section = 1; // never cut
    return pixel;
}

FlatPixel supportsFromBelowVs(MeshVertex vertex)
{
    FlatPixel pixel;
    pixel.color = float4(0, 0.33, 0.33, 0.33);
    pixel.position = project(vertex.position);
    pixel.section = sectionDistance(pixel.position);
    return pixel;
}

float4 colorPs(FlatPixel pixel) : SV_Target
{
    clip(pixel.section);
    return pixel.color;
}
