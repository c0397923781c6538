// Maps a text file read-only with a zero page after its last page. The range
// is reserved whole as anonymous zero pages first and the file is placed over
// its start, so the byte after the text is always a zero that belongs to this
// process alone (no temporary file that another user could plant), and no
// other mapping is touched.
#include "files/mapfile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr uint64_t PAGE = 4096;

} // namespace

const char* map_text_file(mappedFile* f) {
    f->size = 0;
    f->mapping = f->extra_page = nullptr;
    f->mapped_length = f->extra_length = 0;
    f->status = 0;
    const int fd = open(f->path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        f->status = MAP_STATUS_OPEN;
        return nullptr;
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || st.st_size < 0) {
        close(fd);
        f->status = MAP_STATUS_MAP;
        return nullptr;
    }
    const uint64_t size = uint64_t(st.st_size);
    const uint64_t length = (size + PAGE - 1) / PAGE * PAGE;
    void* range = mmap(nullptr, length + PAGE, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (range == MAP_FAILED) {
        close(fd);
        f->status = MAP_STATUS_EXTRA_PAGE;
        return nullptr;
    }
    if (length && mmap(range, length, PROT_READ, MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        munmap(range, length + PAGE);
        close(fd);
        f->status = MAP_STATUS_MAP;
        return nullptr;
    }
    close(fd);
    f->size = size;
    f->mapping = range;
    f->mapped_length = length;
    f->extra_page = static_cast<char*>(range) + length;
    f->extra_length = PAGE;
    return static_cast<const char*>(range);
}

void mapped_file_release(mappedFile* f) {
    if (f->mapping) munmap(f->mapping, f->mapped_length + f->extra_length);
    f->mapping = f->extra_page = nullptr;
    f->mapped_length = f->extra_length = 0;
}
