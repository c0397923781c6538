// __httpget: an HTTP or HTTPS download into memory or into a file, with the
// library's error text instead of an engine error when the transfer fails.
// Certificates and host names are checked unless the caller turns checking
// off (then a warning names the host every time), only http and https are
// followed (never from https to http), and hung transfers time out.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "dynarray.h"
#include "error_numbers.h"
#include "errors.h"
#include "import/import_handlers.h"
#include "opcodes.h"
#include "runtime/curl_library.h"

namespace {

// State shared with the write callback during an in-memory transfer. The flag records that an
// append failed, which libcurl's own result code could not tell from other write errors.
struct BodySink {
    DynamicString body;
    bool failed;
};

// Appends the received bytes; 0 (libcurl then aborts) when they cannot be kept.
size_t http_write_callback(char* data, size_t size, size_t count, void* target) {
    auto* sink = static_cast<BodySink*>(target);
    const size_t n = size * count;
    // An empty piece skips the append and returns 0, which equals its size, so libcurl does not
    // take it for an error.
    if (n && dynamic_str_add_n(&sink->body, data, n)) {
        sink->failed = true;
        return 0;
    }
    return n;
}

// The host part of a URL, for the warning of an unchecked transfer.
std::string url_host(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    size_t end = url.find_first_of("/?#", start);
    std::string authority = url.substr(start, end == std::string::npos ? end : end - start);
    // Drops any user name and password, so they do not reach the warning: "user:pw@host:8080"
    // becomes "host:8080", and the port goes below.
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);
    // An IPv6 host contains colons itself, so it is cut after its bracket and not at the first
    // colon. Without a closing bracket, npos + 1 wraps to 0 and the result is empty.
    if (!authority.empty() && authority[0] == '[')
        return authority.substr(0, authority.find(']') + 1);
    return authority.substr(0, authority.find(':'));
}

bool starts_with_https(const std::string& url) {
    return url.size() >= 8 && strncasecmp(url.c_str(), "https://", 8) == 0;
}

} // namespace

// Takes a URL, an optional file path and an optional switch for certificate checks. It leaves two
// values, in the slots marker and marker + 1: the body text, or the path when a file was asked
// for, and then the HTTP response code. The return value is the new stack top.
int intrinsic_httpget(WorkspaceInfo* ws, ExecContext* ctx, ValueDescriptor* stack,
                      tbbAddressHash* hash, int top) {
    if (top - int(ctx->frame->top) < 1)
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    const int nargs = count_marked_args(1, 3, HTTPGET, ctx->frame->top, stack, top);
    if (nargs < 0) {
        report_arg_count_error(1, 3, HTTPGET, ws, stack, top);
        return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    }
    const int marker = top - nargs;
    for (int i = marker + 1; i <= top; ++i)
        if (stack[i].type & tw::TARGET)
            return raise_error(ws, stack, hash, top, ERR_BAD_EXPRESSION);
    if (ws->local_slot_limit <= marker + 1)
        return raise_error(ws, stack, hash, top, ERR_EXEC_STACK_TOO_DEEP);
    int err = 0;
    const char* url_text = value_text_first_checked(ws, &stack[marker + 1], &err);
    if (err || !url_text) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
    const std::string url(url_text);
    std::string path;
    if (nargs >= 2) {
        const char* p = value_text_first_checked(ws, &stack[marker + 2], &err);
        if (err || !p) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        path = p;
    }
    long verify = 1;
    if (nargs == 3) {
        const double x = value_get_scalar(&stack[marker + 3], &err);
        if (err) return raise_error(ws, stack, hash, top, ERR_TYPE_MISMATCH);
        // NaN and infinities keep the checks on, as does leaving the argument out. Rounding
        // decides the rest: 0.5 becomes 1 and keeps them on, while 0.4 and negative numbers turn
        // them off.
        verify = std::isfinite(x) ? long(std::round(x)) : 1;
    }
    // An empty path means the same as none: the body is kept in memory.
    const bool to_file = !path.empty();
    FILE* out = nullptr;
    // Opened ahead of the transfer, so a path that cannot be created is reported without any
    // request being sent.
    if (to_file && !(out = std::fopen(path.c_str(), "wb")))
        return raise_error(ws, stack, hash, top, ERR_CANNOT_CREATE_FILE);
    const CurlLibrary* curl = curl_library();
    CURL* h = curl ? curl->easy_init() : nullptr;
    if (!h) {
        if (out) std::fclose(out);
        return report_arg_errorf(ctx, HTTPGET, &stack[marker + 1], nargs, 0, stack, hash, top,
                                 ERR_CURL, "unable to start a transfer");
    }
    curl->easy_setopt(h, CURLOPT_URL, url.c_str());
    curl->easy_setopt(h, CURLOPT_VERBOSE, 0L);
    curl->easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl->easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR,
                      starts_with_https(url) ? "https" : "http,https");
    curl->easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl->easy_setopt(h, CURLOPT_MAXREDIRS, 100L);
    // Connecting may take 30 seconds, and a transfer slower than 1 byte per second for 60 seconds
    // is aborted. There is no limit on the total time, so a large download that keeps moving can
    // finish.
    curl->easy_setopt(h, CURLOPT_CONNECTTIMEOUT, 30L);
    curl->easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl->easy_setopt(h, CURLOPT_LOW_SPEED_TIME, 60L);
    if (verify > 0) {
        curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 makes libcurl compare the host name with the certificate; VERIFYPEER alone
        // checks only the chain.
        curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
        // With an empty setting, libcurl's default certificate store stays in use.
        if (ws->ca_bundle[0]) curl->easy_setopt(h, CURLOPT_CAINFO, ws->ca_bundle);
    } else {
        curl->easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 0L);
        curl->easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 0L);
        intrinsic_warningf(ws, "'__httpget' : certificate checks are off for host '%s'\n",
                           url_host(url).c_str());
    }
    BodySink sink{};
    if (to_file) {
        // No write callback is set here: libcurl's default one writes to the FILE passed as
        // WRITEDATA.
        curl->easy_setopt(h, CURLOPT_WRITEDATA, out);
    } else {
        dynamic_str_init_n(&sink.body, 256);
        curl->easy_setopt(h, CURLOPT_WRITEFUNCTION, http_write_callback);
        curl->easy_setopt(h, CURLOPT_WRITEDATA, &sink);
    }
    const CURLcode code = curl->easy_perform(h);
    // Stays 0 when no response arrived. A status such as 404 is no transfer error, since
    // CURLOPT_FAILONERROR is not set: its body is delivered like any other, and the caller has to
    // look at the code.
    long response = 0;
    curl->easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);
    if (out) std::fclose(out);
    ValueDescriptor result{};
    int rc = 0;
    // Tested before the transfer code, because a callback that gives up also makes libcurl report
    // an error, and lack of memory would then come back as an ordinary text.
    if (sink.failed) {
        rc = ERR_NO_MEMORY;
    } else if (code != CURLE_OK) {
        rc = value_set_string_copy(&result, curl->easy_strerror(code));
    } else if (!to_file) {
        const uint64_t length = sink.body.length;
        char* text = dynamic_str_squeeze_ptr(&sink.body);
        if (text)
            value_set_string(&result, text, int64_t(length + 1));
        else
            rc = ERR_NO_MEMORY;
    }
    dynamic_str_free(&sink.body);
    curl->easy_cleanup(h);
    if (!rc && to_file) rc = value_set_string_copy(&result, path.c_str());
    if (rc) return raise_error(ws, stack, hash, top, rc);
    // The arguments are released before the results are stored, since the response code reuses the
    // slot of the URL argument.
    for (int i = marker + 1; i <= top; ++i) value_release_typed(ws, &stack[i]);
    stack[marker] = result;
    value_set_scalar(&stack[marker + 1], double(response));
    return marker + 1;
}
