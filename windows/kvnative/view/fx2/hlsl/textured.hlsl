// The grid and the labels: one colour, as much of it as a one-channel texture says.
#include "common.hlsli"

Texture2D Texture : register(t0);
SamplerState Sampler : register(s0);

cbuffer sGridParams : register(b5)
{
    float4 baseColor;
};

cbuffer HeightLabelParams : register(b6)
{
    float2 posXy;
    float2 xDir;
};

struct TexturedPixel
{
    float2 uv : TEXCOORD0;
    float4 position : SV_Position;
};

TexturedPixel texturedVs(float4 position : SV_Position, float2 uv : TEXCOORD)
{
    TexturedPixel pixel;
    pixel.uv = uv;
    pixel.position = project(position);
    return pixel;
}

// A vertex's x is its distance from the anchor, along the direction that faces the text to the camera.
TexturedPixel heightLabelsVs(float4 position : SV_Position, float2 uv : TEXCOORD)
{
    return texturedVs(float4(posXy + position.x * xDir, position.zw), uv);
}

float4 gridPs(TexturedPixel pixel) : SV_Target
{
    return Texture.Sample(Sampler, pixel.uv).r * baseColor;
}

// The texture is a distance field with the glyphs' edges at 0.5; they are softened over about one pixel.
float4 shadeText(float2 uv, float textureSize)
{
    float softness = clamp(length(float2(ddx(uv.x), ddy(uv.y))) * textureSize / 16, 1.0 / 1024, 0.5);
    float ink = smoothstep(0.5 - softness, 0.5 + softness, Texture.Sample(Sampler, uv).r);
    // Around the letters the quad must leave the depth alone, or it would hide what is drawn after it.
    clip(ink - 1.0 / 512);
    return ink * baseColor;
}

float4 sideLabelsPs(TexturedPixel pixel) : SV_Target
{
    return shadeText(pixel.uv, 1024);
}

float4 heightLabelsPs(TexturedPixel pixel) : SV_Target
{
    return shadeText(pixel.uv, 256);
}
