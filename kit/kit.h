#pragma once
// The platform layer. Game code reaches SDL, SDL_mixer, OpenGL and the image and sound
// libraries only through the headers in this folder; this layer knows nothing of the game.
namespace kit {
// Version of the kit's interface, bumped when a call changes shape.
constexpr int kit_interface_version = 1;
}  // namespace kit
