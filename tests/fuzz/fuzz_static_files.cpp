// Request paths and cache headers against a web folder with a secret file beside it and links out of
// it: nothing outside the folder may ever be served, whatever the bytes.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "staticFiles.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Made once per run, removed when the fuzzer exits.
struct Folder {
    Folder() {
        fs::create_directories(web + "/sub");
        std::ofstream(base + "/secret.txt") << "secret";
        std::ofstream(web + "/index.html") << "page";
        std::ofstream(web + "/game.3f9a1c2b.js") << "js";
        std::ofstream(web + "/game.3f9a1c2b.js.gz") << "js-gz";
        std::ofstream(web + "/sub/index.html") << "sub";
        fs::create_symlink("../secret.txt", web + "/leak");
        fs::create_symlink("../secret.txt", web + "/index.html.br");
        fs::create_directory_symlink("..", web + "/up");
        fs::create_directory_symlink("/", web + "/disk");
    }
    frogtest::TempDir dir{"frog-fuzz-static"};
    std::string base = dir.path();
    std::string web = base + "/web";
};

// The next line of the input, or what is left.
std::string_view nextLine(std::string_view& text) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Folder folder;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string_view path = nextLine(text);
    frogrank::StaticQuery query{nextLine(text), nextLine(text), nextLine(text)};
    auto file = frogrank::loadStatic(folder.web, path, query);
    if (file.status != 200 && file.status != 304 && file.status != 404) __builtin_trap();
    // Only the folder's own files: never the secret, never anything from /.
    if (file.status == 200 && file.body != "page" && file.body != "js" && file.body != "js-gz" && file.body != "sub")
        __builtin_trap();
    if (file.status == 304 && !file.body.empty()) __builtin_trap();
    return 0;
}
