// libcurl, opened on first use rather than linked: most runs never make a
// transfer, and loading libcurl with its TLS, LDAP and SSH dependencies (and
// initialising OpenSSL) is a large share of the terminal program's start-up.
// Code that makes transfers takes the entry points from curl_library().
#pragma once

#include <curl/curl.h>

struct CurlLibrary {
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    curl_slist* (*slist_append)(curl_slist*, const char*);
    void (*slist_free_all)(curl_slist*);
    char* (*easy_escape)(CURL*, const char*, int);
    void (*free)(void*);
};

// The entry points, with curl_global_init done once per engine start; null
// when libcurl cannot be opened or lacks one of them (the caller reports
// error 737). Safe to call from any thread.
const CurlLibrary* curl_library();

// At engine shutdown: curl_global_cleanup when libcurl was initialised; a
// later curl_library() initialises it again. The library stays mapped.
void curl_library_release();
