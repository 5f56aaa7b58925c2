#version 330 core
in vec2 TexCoords;
out vec4 color;

uniform sampler2D image;

void main()
{
    vec4 texel = texture(image, TexCoords);
    // No blending is enabled: dropping see-through texels lets a sprite's
    // background show what was drawn before it.
    if (texel.a < 0.5)
        discard;
    color = texel;
}
