#pragma once
// libcurl, opened on first use rather than linked: the library and the TLS, name-lookup and
// authentication libraries it brings take several megabytes of memory and some start-up time, which a
// game that never reaches the network does not need. Null when it cannot be opened.
#include <curl/curl.h>

namespace engine {

struct CurlLibrary {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    const char* (*easy_strerror)(CURLcode);
    void (*easy_cleanup)(CURL*);
    CURLM* (*multi_init)();
    CURLMcode (*multi_add_handle)(CURLM*, CURL*);
    CURLMcode (*multi_remove_handle)(CURLM*, CURL*);
    CURLMcode (*multi_perform)(CURLM*, int*);
    CURLMsg* (*multi_info_read)(CURLM*, int*);
    CURLMcode (*multi_cleanup)(CURLM*);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
};

// Opened once for the whole program, on the first call; later calls give the same answer.
const CurlLibrary* curlLibrary();

}  // namespace engine
