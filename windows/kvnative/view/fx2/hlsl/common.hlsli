// What the programs that draw meshes share: their constants (shaderparams.h has the same layouts), their vertices,
// the section's clipping and the lighting.

cbuffer GeneralParams : register(b0)
{
    float3 LightDirection[3];
    float3 LightDiffuseColor[3];
    float3 LightSpecularColor[3];
    float4x4 modelToBasePlate;
    float2 workAreaHalfSize;
    float texCoordScale;
    float4x4 worldToBuildArea;
    float4 oobModelHighliteColor;
};

cbuffer InstanceParams : register(b1)
{
    float3 EyePosition;
    float4x4 World;
    float3x3 WorldInverseTranspose;
    float4x4 WorldViewProj;
    float4 customClipPlane;
    float4 DiffuseColor;
    float3 EmissiveColor;
    float3 SpecularColor;
    float SpecularPower;
};

struct MeshVertex
{
    float4 position : SV_Position;
    uint normal : PackedNormal;
};

float3 unpackNormal(uint packed)
{
    return normalize(float3(packed & 1023, (packed >> 10) & 1023, packed >> 20) - 511);
}

float4 project(float4 position)
{
    return mul(position, WorldViewProj);
}

// Negative on the side of the section that is cut away. Pixel shaders clip on it themselves, because not every
// compiler knows SV_ClipDistance.
float sectionDistance(float4 projected)
{
    return dot(projected, customClipPlane);
}

struct Lighting
{
    float4 diffuse : COLOR0;
    float4 specular : COLOR1;
};

// Blinn-Phong, per vertex.
Lighting illuminate(MeshVertex vertex)
{
    float3 normal = normalize(mul(unpackNormal(vertex.normal), WorldInverseTranspose));
    float3 toEye = normalize(EyePosition - mul(vertex.position, World).xyz);

    float3 diffuse = 0;
    float3 specular = 0;
    [unroll] for (int i = 0; i < 3; ++i) {
        float incidence = dot(-LightDirection[i], normal);
        float gloss = dot(normalize(toEye - LightDirection[i]), normal);
        diffuse += max(incidence, 0) * LightDiffuseColor[i];
        // pow(0, 0) is not a number, and a material need not name a power.
        specular += (incidence >= 0 && gloss > 0 ? pow(abs(gloss), SpecularPower) : 0) * LightSpecularColor[i];
    }

    Lighting lighting;
    lighting.diffuse = float4(diffuse * DiffuseColor.rgb + EmissiveColor, DiffuseColor.a);
    lighting.specular = float4(specular * SpecularColor, 0);
    return lighting;
}

float3 litColor(Lighting lighting)
{
    return lighting.diffuse.rgb + lighting.specular.rgb * lighting.diffuse.a;
}
