#pragma once
// Draws the world's cameras, renderers and labels into the window. Does not change the world.
namespace engine {

class World;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void draw(const World& world, int widthPx, int heightPx) = 0;
};

}  // namespace engine
