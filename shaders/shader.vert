#version 330 core
// (x, y) is a unit-square corner for sprites and clouds, world units for blocks.
layout (location = 0) in vec4 vertex;

out vec2 TexCoords;

uniform mat4 model;
uniform mat4 view;
uniform mat4 projection;
// The picture's size in pixels when it is drawn enlarged by a whole number:
// each corner then moves onto the picture-pixel edge that the picture's own
// pixel centres give it, so a quad covers the very picture pixels it covers
// at the picture's size. (0, 0), the default, leaves corners where they are.
uniform vec2 snapTo;

void main()
{
    TexCoords = vertex.zw;
    gl_Position = projection * view * model * vec4(vertex.xy, 0.0, 1.0);
    if (snapTo.x > 0.0) {
        vec2 picture = (gl_Position.xy / gl_Position.w * 0.5 + 0.5) * snapTo;
        gl_Position.xy = (ceil(picture - 0.5) / snapTo * 2.0 - 1.0) * gl_Position.w;
    }
}
