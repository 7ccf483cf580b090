#include "app/options.h"

#include <charconv>
#include <cstring>

namespace app {

namespace {
template <class T>
bool number(const std::string& s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size();
}
}  // namespace

const char* usage() {
    return "usage: frogpond [--size WxH] [--scene N] [--seed N] [--fps-cap N] [--frames N]\n"
           "                [--screenshot FRAME:FILE.png]... [--content DIR] [--assets DIR]\n"
           "                [--data DIR] [--server URL] [--stats] [--hidden] [--fixed-step]\n";
}

bool parseOptions(int argc, char** argv, Options& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            v = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--stats") {
            o.stats = true;
        } else if (a == "--hidden") {
            o.hidden = true;
        } else if (a == "--fixed-step") {
            o.fixedStep = true;
        } else if (a == "--help" || a == "-h") {
            error = "";
            return false;
        } else if (!value(v)) {
            return false;
        } else if (a == "--size") {
            auto x = v.find('x');
            if (x == std::string::npos || !number(v.substr(0, x), o.width) || !number(v.substr(x + 1), o.height) ||
                o.width < 64 || o.height < 64 || o.width > 8192 || o.height > 8192) {
                error = "--size wants WxH, for example 540x960";
                return false;
            }
        } else if (a == "--scene") {
            if (!number(v, o.scene) || o.scene < 0) return error = "--scene wants a scene index", false;
        } else if (a == "--seed") {
            uint64_t s = 0;
            if (!number(v, s)) return error = "--seed wants a whole number", false;
            o.seed = s;
        } else if (a == "--fps-cap") {
            int fps = 0;
            if (!number(v, fps) || fps < 0) return error = "--fps-cap wants frames per second", false;
            o.fpsCap = fps;
        } else if (a == "--frames") {
            if (!number(v, o.frames) || o.frames < 0) return error = "--frames wants a frame count", false;
        } else if (a == "--screenshot") {
            auto colon = v.find(':');
            Screenshot s{};
            if (colon == std::string::npos || !number(v.substr(0, colon), s.frame) || s.frame < 1 ||
                colon + 1 == v.size())
                return error = "--screenshot wants FRAME:FILE.png (frames count from 1)", false;
            s.file = v.substr(colon + 1);
            o.screenshots.push_back(s);
        } else if (a == "--content") {
            o.contentDir = v;
        } else if (a == "--assets") {
            o.assetDir = v;
        } else if (a == "--data") {
            o.dataDir = v;
        } else if (a == "--server") {
            o.serverUrl = v;
        } else {
            error = "unknown option " + a;
            return false;
        }
    }
    return true;
}

}  // namespace app
