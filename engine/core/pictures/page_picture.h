#pragma once
// Where a picture lies on its texture page, as the page list says.
namespace engine {

struct PagePicture {
    int page = -1;                         // index into the list's pages
    float u0 = 0, v0 = 0, du = 1, dv = 1;  // the picture's rectangle on its page, in page coordinates
    bool repeat = false;
    bool opaque = false;
    bool mipmapped = false;  // its page has mipmap levels
};

// Where a picture lies on its page, in whole texels (y from the page's bottom row).
struct TexelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

}  // namespace engine
