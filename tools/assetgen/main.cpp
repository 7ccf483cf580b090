// Writes every picture and sound of the game into a folder.
#include <cstdio>
#include <cstring>
#include <string>

#include "contact_sheet.h"
#include "manifest.h"

int main(int argc, char** argv) {
    // The two flag forms are tested before the folder form, because a first argument starting with
    // a dash is otherwise refused.
    if (argc == 2 && std::strcmp(argv[1], "--manifest") == 0) {
        std::fputs(assets::manifestJson().c_str(), stdout);
        return 0;
    }
    if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "--contact-sheet") == 0) {
        if (!assets::writeContactSheet(argv[2], argc == 4 ? argv[3] : "")) {
            std::fprintf(stderr, "assetgen: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    // The count is checked first so that argv[1] is not read when it is absent. Wrong usage
    // returns 2 and a failed write returns 1, which lets build scripts tell them apart.
    if (argc < 2 || argc > 3 || argv[1][0] == '-') {
        std::fprintf(stderr,
                     "usage: assetgen OUTDIR [CONTENTDIR]    write all pictures and sounds; with the content\n"
                     "                                  folder also each scene's texture pages\n"
                     "       assetgen --manifest             print the asset list as JSON\n"
                     "       assetgen --contact-sheet OUT.png [NAMES]  pictures on grey and dark blue;\n"
                     "                                  NAMES (comma-separated parts) shows a few at full size\n");
        return 2;
    }
    std::string error;
    // Without a content folder an empty string is passed, and writeAll then skips the texture
    // pages.
    if (!assets::writeAll(argv[1], &error, argc == 3 ? argv[2] : "")) {
        std::fprintf(stderr, "assetgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
