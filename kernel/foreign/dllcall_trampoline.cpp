// The trampoline of foreign calls: one call form per parameter count, 1 to
// 100, chosen through a table. Each form calls through a variadic prototype
// whose arguments are all pointers, so the compiler passes them exactly as a
// fixed-parameter call would (System V x86-64: six in registers, the rest on
// the stack) and sets the vector-register count %al to 0, which makes the
// call equally sound for variadic functions.
#include "foreign/dllcall_trampoline.h"

#include <array>
#include <cstddef>
#include <utility>

namespace {
using Variadic = int32_t (*)(void*, ...);
using CallForm = int32_t (*)(void*, void* const*);

template <size_t First, size_t... Rest>
int32_t call_with(void* function, void* const* args, std::index_sequence<First, Rest...>) {
    return reinterpret_cast<Variadic>(function)(args[First], args[Rest]...);
}

template <size_t N> int32_t call_form(void* function, void* const* args) {
    return call_with(function, args, std::make_index_sequence<N>{});
}

template <size_t... N>
constexpr std::array<CallForm, sizeof...(N)> forms(std::index_sequence<N...>) {
    return {&call_form<N + 1>...};
}

constexpr std::array<CallForm, DLLCALL_MAX_PARAMETERS> CALL_FORMS =
    forms(std::make_index_sequence<DLLCALL_MAX_PARAMETERS>{});
} // namespace

extern "C" int32_t dllcall_trampoline(void* function, void* const* args, int64_t count) {
    if (count < 1 || count > DLLCALL_MAX_PARAMETERS) return 1;
    return CALL_FORMS[size_t(count - 1)](function, args);
}
