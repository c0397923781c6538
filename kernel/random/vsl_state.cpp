// The process-wide stream, statuses as engine errors, seeds, generator
// names and the state vectors that carry saved streams to programs.
#include "random/vsl_state.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "error_numbers.h"
#include "errors.h"

std::mutex rnd_stream_mutex;

// The result is a reference, so a caller holding the mutex can replace the process-wide stream
// through it. The function does not lock by itself.
mkl::VSLStreamStatePtr& global_vsl_stream() {
    static mkl::VSLStreamStatePtr stream = nullptr;
    if (!stream) mkl::vslNewStream(&stream, mkl::VSL_BRNG_SFMT19937, clock_seed());
    return stream;
}

// Takes the mutex itself, so it must not be called by a thread that already holds it.
void global_stream_start() {
    std::lock_guard<std::mutex> hold(rnd_stream_mutex);
    global_vsl_stream();
}

// Statuses without a case of their own, zero included, become ERR_RNG_STATE_INVALID, so callers
// test for success first.
int vsl_status_to_error(int64_t status) {
    switch (status) {
    case mkl::VSL_RNG_ERROR_SKIPAHEAD_UNSUPPORTED:
        return ERR_SKIPAHEAD_UNSUPPORTED;
    case mkl::VSL_ERROR_MEM_FAILURE:
        return ERR_NO_MEMORY;
    case mkl::VSL_RNG_ERROR_QRNG_PERIOD_ELAPSED:
    case mkl::VSL_RNG_ERROR_NO_NUMBERS:
        return ERR_RNG_PERIOD_EXCEEDED;
    default:
        return ERR_RNG_STATE_INVALID;
    }
}

uint32_t clock_seed() {
    return uint32_t(uint64_t(time(nullptr)));
}

// The sign is tested before truncation: -0.5 takes the clock although it would truncate to 0,
// while 3.9 gives seed 3.
uint32_t variate_seed(double x) {
    return x < 0 ? clock_seed() : plain_seed(x);
}

namespace {

// Whole: the name and its end; Prefix: the entry's characters, the rest is
// the member number; FirstSix: six characters, so that "sobol" with its end
// must match whole while "nieder" begins every Niederreiter name.
enum class Match { Whole, Prefix, FirstSix };

struct NameEntry {
    const char* name;
    Match match;
    int brng;
};

const NameEntry kSfmt = {"sfmt19937", Match::Whole, mkl::VSL_BRNG_SFMT19937};
const NameEntry kMtFast = {"mt19937fast", Match::Whole, mkl::VSL_BRNG_SFMT19937};
const NameEntry kMt2203 = {"mt2203-", Match::Prefix, mkl::VSL_BRNG_MT2203};
const NameEntry kMrg = {"mrg32k3a", Match::Whole, mkl::VSL_BRNG_MRG32K3A};
const NameEntry kSobol = {"sobol", Match::FirstSix, mkl::VSL_BRNG_SOBOL};
const NameEntry kNieder = {"niederreiter", Match::FirstSix, mkl::VSL_BRNG_NIEDERR};
const NameEntry kWh = {"wh-", Match::Prefix, mkl::VSL_BRNG_WH};
const NameEntry kMt = {"mt19937", Match::Whole, mkl::VSL_BRNG_MT19937};

// The first matching entry wins. "sfmt19937" is found in this list but has no entry in kSetOrder.
const NameEntry* const kCreateOrder[] = {&kSfmt,  &kMtFast, &kMt2203, &kMrg,
                                         &kSobol, &kNieder, &kWh,     &kMt};
const NameEntry* const kSetOrder[] = {&kMtFast, &kMt2203, &kMrg, &kWh, &kMt, &kSobol, &kNieder};

// Compares at most n characters without regard to case. The cast to unsigned char is needed
// because std::tolower is undefined for negative values other than EOF.
bool equal_nocase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i])))
            return false;
        // The characters are equal here, so a zero ends both texts and nothing behind the
        // terminator is read.
        if (!a[i]) return true;
    }
    return true;
}

bool matches(const NameEntry& e, const char* name) {
    switch (e.match) {
    case Match::Whole:
        // The extra character is the terminator, which keeps "mt19937" from matching
        // "mt19937fast".
        return equal_nocase(name, e.name, std::strlen(e.name) + 1);
    case Match::Prefix:
        return equal_nocase(name, e.name, std::strlen(e.name));
    case Match::FirstSix:
        return equal_nocase(name, e.name, 6);
    }
    return false;
}

} // namespace

// When no name matches, out is left unwritten, so callers must look at the result first.
bool resolve_rng_name(const char* name, RngList list, RngChoice* out) {
    const NameEntry* const* order = list == RngList::CreateState ? kCreateOrder : kSetOrder;
    const size_t count =
        list == RngList::CreateState ? std::size(kCreateOrder) : std::size(kSetOrder);
    for (size_t i = 0; i < count; ++i) {
        const NameEntry& e = *order[i];
        if (!matches(e, name)) continue;
        out->family = e.match == Match::Prefix;
        out->quasi = e.brng == mkl::VSL_BRNG_SOBOL || e.brng == mkl::VSL_BRNG_NIEDERR;
        out->member = 0;
        out->brng = e.brng;
        if (out->family) {
            // The member number as a C library reading of a decimal integer
            // would give it, taken as a 32-bit signed integer.
            out->member =
                int32_t(uint32_t(uint64_t(std::strtoll(name + std::strlen(e.name), nullptr, 10))));
            // "mt2203-7" gives member 7 and the code VSL_BRNG_MT2203 + 7; a name that stops at the
            // dash gives member 0. The sum is unsigned because signed overflow would be undefined.
            out->brng = int(uint32_t(e.brng) + uint32_t(out->member));
        }
        return true;
    }
    return false;
}

int check_quasi_dimension(WorkspaceInfo* ws, int brng, uint32_t dimension) {
    // Subtracting 1 as unsigned turns 0 into 4294967295, so one comparison refuses both 0 and
    // anything above 40.
    if (brng == mkl::VSL_BRNG_SOBOL && dimension - 1u > 39u) {
        intrinsic_errorf(ws,
                         "Error: Sobol RNG supports between 1 and 40 dimensions.\n Dimension "
                         "parameter passed in was %d\n",
                         int32_t(dimension));
        return ERR_ARGUMENT_OUT_OF_RANGE;
    }
    if (brng == mkl::VSL_BRNG_NIEDERR && dimension - 1u > 317u) {
        intrinsic_errorf(ws,
                         "Error: Niederreiter RNG supports between 1 and 318 dimensions\n "
                         "dimension parameter passed in was %d\n",
                         int32_t(dimension));
        return ERR_ARGUMENT_OUT_OF_RANGE;
    }
    return 0;
}

// The slot is written after the save has succeeded; on any error the buffer is released and the
// slot keeps what it had.
int save_state_vector(const mkl::VslStream* stream, ValueDescriptor* slot, bool lock) {
    const int size = mkl::vslGetStreamSize(stream);
    // A size of zero or less stands for a failure and is itself passed on as the status.
    if (size <= 0) return vsl_status_to_error(size);
    // The stream's bytes are held in whole doubles: 12 bytes take 2 rows, and so do 16.
    const int64_t rows = (int64_t(size) + 4) / 8;
    auto* data = static_cast<double*>(calloc(size_t(rows), sizeof(double)));
    if (!data) return ERR_NO_MEMORY;
    int status;
    // The mutex is not recursive, so a caller that already holds it must pass lock as false.
    if (lock) {
        std::lock_guard<std::mutex> hold(rnd_stream_mutex);
        status = mkl::vslSaveStreamM(stream, reinterpret_cast<char*>(data));
    } else {
        status = mkl::vslSaveStreamM(stream, reinterpret_cast<char*>(data));
    }
    if (status) {
        free(data);
        return vsl_status_to_error(status);
    }
    value_set_matrix(slot, data, rows, 1);
    return 0;
}

int load_state_vector(const ValueDescriptor* v, mkl::VSLStreamStatePtr* out) {
    *out = nullptr;
    if (type_code(v) != MAT || !v->data || value_is_complex(v)) return ERR_RNG_STATE_INVALID;
    const uint64_t elements = uint64_t(v->rows) * uint64_t(v->cols);
    // The smaller of the shape's element count and the stored word count is used, so the length
    // given to the loader does not exceed either.
    const uint64_t words = elements < v->count ? elements : v->count;
    const int status =
        mkl::vslLoadStreamM(out, static_cast<const char*>(v->data), int64_t(words * 8));
    return status ? vsl_status_to_error(status) : 0;
}
