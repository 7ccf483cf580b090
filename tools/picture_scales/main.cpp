// Writes which pictures each scene may keep without mipmaps or at half size (content/picture_sizes.json),
// from what the scenes draw on the reference screen.
//   picture_scales [--ranges]    the list on standard output; --ranges prints the measured ranges instead
//   picture_scales --shown-first SCENE FRAMES    the pictures the scene draws in its first frames, one a line
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/platform/assets/asset_manifest.h"
#include "tools/picture_scales/picture_scales.h"

int main(int argc, char** argv) {
    engine::AssetManifest pictures = engine::AssetManifest::load(FROG_ASSET_DIR, FROG_CONTENT_DIR);
    if (!pictures.ok()) {
        std::fprintf(stderr, "picture_scales: %s\n", pictures.error().c_str());
        return 1;
    }
    if (argc == 4 && std::strcmp(argv[1], "--shown-first") == 0) {
        for (const std::string& name :
             scales::shownFirst(pictures, FROG_ASSET_DIR, std::atoi(argv[2]), std::atoll(argv[3])))
            std::printf("%s\n", name.c_str());
        return 0;
    }
    auto measured = scales::measure(pictures, FROG_ASSET_DIR);
    if (argc > 1 && std::strcmp(argv[1], "--ranges") == 0) {
        for (size_t s = 0; s < measured.size(); ++s)
            for (const auto& [name, r] : measured[s])
                std::printf("%zu %-20s %.3f %.3f\n", s, name.c_str(), r.least, r.most);
        return 0;
    }
    std::fputs(scales::sizesJson(scales::decide(measured, pictures)).c_str(), stdout);
    return 0;
}
