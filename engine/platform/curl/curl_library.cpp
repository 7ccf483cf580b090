/*
 * Loads libcurl at run time and fills a table of its functions, so the program can start on a
 * system without it. The first call to curlLibrary does the work and later calls return the same
 * result, null included.
 */
#include "engine/platform/curl/curl_library.h"

#include <dlfcn.h>

#include <initializer_list>

namespace engine {

namespace {

// The type of out decides the cast, so each table field must match the signature of the function
// named.
template <typename F>
bool find(void* lib, const char* name, F& out) {
    out = reinterpret_cast<F>(dlsym(lib, name));
    return out != nullptr;
}

CurlLibrary* open() {
    void* lib = nullptr;
    // The versioned name is tried first; the plain one is only a fallback.
    for (const char* name : {"libcurl.so.4", "libcurl.so"})
        if (!lib) lib = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static CurlLibrary api;
    // One missing function rejects the whole table, so callers need to test only the table
    // pointer.
    bool all = find(lib, "curl_global_init", api.global_init) && find(lib, "curl_easy_init", api.easy_init) &&
               find(lib, "curl_easy_setopt", api.easy_setopt) && find(lib, "curl_easy_getinfo", api.easy_getinfo) &&
               find(lib, "curl_easy_strerror", api.easy_strerror) && find(lib, "curl_easy_cleanup", api.easy_cleanup) &&
               find(lib, "curl_multi_init", api.multi_init) &&
               find(lib, "curl_multi_add_handle", api.multi_add_handle) &&
               find(lib, "curl_multi_remove_handle", api.multi_remove_handle) &&
               find(lib, "curl_multi_perform", api.multi_perform) &&
               find(lib, "curl_multi_info_read", api.multi_info_read) &&
               find(lib, "curl_multi_cleanup", api.multi_cleanup) && find(lib, "curl_slist_append", api.slist_append) &&
               find(lib, "curl_slist_free_all", api.slist_free_all);
    // Kept open once opened: its global state lives as long as the program.
    return all ? &api : nullptr;
}

}  // namespace

const CurlLibrary* curlLibrary() {
    static const CurlLibrary* api = open();
    return api;
}

}  // namespace engine
