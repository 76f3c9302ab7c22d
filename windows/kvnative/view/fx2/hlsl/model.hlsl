// Models: lit, cut by the section, in the opposite hue outside the build volume, and tinted where unsupported.
#include "common.hlsli"

Texture1D<float> texUnsupported1 : register(t1);      // the slice of each layer, or -1
Texture2DArray<float> texUnsupported2 : register(t2); // the slices
SamplerState samplerUnsupported2 : register(s2);

cbuffer DistortionParams : register(b3)
{
    float4 distortionPoints[5]; // nine control points, then the number of layers
};

struct ModelPixel
{
    Lighting lighting;
    centroid float3 buildArea : TEXCOORD0; // the build volume spans -1 to 1
    float section : TEXCOORD1;
    float4 position : SV_Position;
};

ModelPixel modelVs(MeshVertex vertex)
{
    ModelPixel pixel;
    pixel.lighting = illuminate(vertex);
    // What lies exactly on the boundary counts as inside.
    pixel.buildArea = mul(mul(vertex.position, World), worldToBuildArea).xyz * 0.99999;
    pixel.position = project(vertex.position);
    pixel.section = sectionDistance(pixel.position);
    return pixel;
}

// Half a turn of the hue keeps the value and the saturation, so it mirrors each channel between the extremes.
float3 oppositeHue(float3 color)
{
    return max(color.r, max(color.g, color.b)) + min(color.r, min(color.g, color.b)) - color;
}

float3 bezierWeights(float u)
{
    return float3(u * u, 2 * u * (1 - u), (1 - u) * (1 - u));
}

// The projector's calibration warp.
float2 warp(float2 plate)
{
    float3 s = bezierWeights((1 + plate.x) / 2);
    float3 t = bezierWeights((1 + plate.y) / 2);
    return t.x * (s.x * distortionPoints[0].xy + s.y * distortionPoints[0].zw + s.z * distortionPoints[1].xy) +
           t.y * (s.x * distortionPoints[1].zw + s.y * distortionPoints[2].xy + s.z * distortionPoints[2].zw) +
           t.z * (s.x * distortionPoints[3].xy + s.y * distortionPoints[3].zw + s.z * distortionPoints[4].xy);
}

float unsupportedIn(float layer, float layerCount, float2 uv)
{
    // A load beyond the table gives 0, which would be taken for the first slice.
    float slice = layer >= 0 && layer < layerCount ? texUnsupported1.Load(int2(layer, 0)) : -1;
    return slice < -0.5 ? 0 : texUnsupported2.SampleLevel(samplerUnsupported2, float3(uv, slice), 0);
}

// The neighbouring layers count too, or a flat underside would fall between two of them.
float unsupported(float3 buildArea)
{
    float layerCount = distortionPoints[4].z;
    float layer = round((buildArea.z + 1) / 2 * layerCount);
    float2 uv = warp(buildArea.xy);
    return max(unsupportedIn(layer, layerCount, uv),
               max(unsupportedIn(layer - 1, layerCount, uv), unsupportedIn(layer + 1, layerCount, uv)));
}

float4 modelPs(ModelPixel pixel) : SV_Target
{
    clip(pixel.section);
    float3 color = litColor(pixel.lighting);
    if (any(abs(pixel.buildArea) >= 1))
        return float4(oppositeHue(color), 1);
    return float4(lerp(color, float3(0, 1, 0), unsupported(pixel.buildArea) / 2), 1);
}
