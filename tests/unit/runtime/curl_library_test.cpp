// libcurl is opened at its first use, not at start-up: the process has no
// libcurl mapped until curl_library() is called, and the entry points it
// hands out make real transfers (file:// URLs, so no network is needed).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "runtime/curl_library.h"

namespace {
size_t collect(char* data, size_t size, size_t count, void* out) {
    static_cast<std::string*>(out)->append(data, size * count);
    return size * count;
}

// The transfer's result and, on success, the body.
CURLcode fetch(const CurlLibrary* curl, const std::string& url, std::string* body) {
    CURL* h = curl->easy_init();
    if (!h) return CURLE_FAILED_INIT;
    curl->easy_setopt(h, CURLOPT_URL, url.c_str());
    curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
    curl->easy_setopt(h, CURLOPT_WRITEDATA, body);
    CURLcode r = curl->easy_perform(h);
    curl->easy_cleanup(h);
    return r;
}

bool libcurl_mapped() {
    void* h = dlopen("libcurl.so.4", RTLD_NOW | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

// One test, because the first half needs a process that has not opened
// libcurl yet.
TEST(CurlLibrary, OpenedAtFirstUseAndAgainAfterRelease) {
    EXPECT_FALSE(libcurl_mapped());
    const CurlLibrary* curl = curl_library();
    ASSERT_NE(curl, nullptr);
    EXPECT_TRUE(libcurl_mapped());

    std::string path = std::string(ORVIK_TEST_BINARY_DIR) + "/curl_fixture.txt";
    std::ofstream(path, std::ios::binary) << "line one\nline two\n";
    std::string body;
    EXPECT_EQ(fetch(curl, "file://" + path, &body), CURLE_OK);
    EXPECT_EQ(body, "line one\nline two\n");

    body.clear();
    CURLcode missing = fetch(curl, "file://" + path + ".none", &body);
    EXPECT_EQ(missing, CURLE_FILE_COULDNT_READ_FILE);
    EXPECT_STRNE(curl->easy_strerror(missing), "");

    // Engine shutdown releases it; a later engine start uses it again.
    curl_library_release();
    curl_library_release();
    const CurlLibrary* again = curl_library();
    ASSERT_EQ(again, curl);
    body.clear();
    EXPECT_EQ(fetch(again, "file://" + path, &body), CURLE_OK);
    EXPECT_EQ(body, "line one\nline two\n");
    curl_library_release();
}
} // namespace
