// The model picker: copies one stencil value, with the position it was read at, into a target of one pixel.

// Each pixel shader uses one of them.
Texture2D<uint2> depthStencilTexture : register(t0);
Texture2DMS<uint2> multisampledDepthStencilTexture : register(t0);

cbuffer ReadDepthInput : register(b2)
{
    int2 readPosition;
};

// One triangle over the whole viewport.
float4 readStencilVs(uint id : SV_VertexID) : SV_Position
{
    uint corner = id % 3;
    return float4(corner == 2 ? 3 : -1, corner == 1 ? 3 : -1, 0, 1);
}

float4 report(uint stencil)
{
    return float4(readPosition / 65535.0, stencil / 255.0, 0);
}

float4 readStencilPs() : SV_Target
{
    return report(depthStencilTexture.Load(int3(readPosition, 0)).g);
}

float4 readMultisampledStencilPs() : SV_Target
{
    return report(multisampledDepthStencilTexture.Load(readPosition, 0).g);
}
