// Read-only mappings of text files that end in a zero byte, so that the
// compiler's scanners can run over a file's text as over a C string.
#pragma once

#include <cstddef>
#include <cstdint>

struct mappedFile {
    char path[1024];        // the file to map (input)
    uint64_t size;          // the file's size in bytes
    void* mapping;          // the reserved range: the file's pages, then a zero page
    uint64_t mapped_length; // the file's size rounded up to whole pages
    void* extra_page;       // the zero page after the file's pages
    uint64_t extra_length;  // its length
    uint32_t status;        // 0 success, 1 cannot be opened, 2 cannot be mapped, 5 no zero page
};

constexpr uint32_t MAP_STATUS_OPEN = 1;
constexpr uint32_t MAP_STATUS_MAP = 2;
constexpr uint32_t MAP_STATUS_EXTRA_PAGE = 5;

// The text's address, followed by at least one zero byte; null with the
// status set.
const char* map_text_file(mappedFile* f);
// Unmaps what map_text_file mapped and clears the addresses and lengths.
void mapped_file_release(mappedFile* f);
