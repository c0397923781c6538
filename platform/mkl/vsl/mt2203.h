// The MT2203 family: 6024 Mersenne twisters of period 2^2203 - 1, each with
// its own twist vector and tempering masks, found by a Dynamic Creator search
// (Matsumoto and Nishimura): the member number sits in the upper half of the
// twist vector, so that no two members share a characteristic polynomial;
// candidates are sieved for small factors and then tested for a primitive
// characteristic polynomial, and the tempering masks are chosen bit by bit
// for the best equidistribution. The search is a pure function of the member
// number; a table made offline holds its results, and a member the table
// lacks runs the same search on first use.
#pragma once

#include <cstdint>
#include <optional>

namespace mkl::vsl {

// The shape of a 32-bit twister: n words of state of which the oldest keeps
// only its upper 32 - r bits (degree p = 32n - r), the middle word m, and the
// tempering shifts u, s, t, l.
struct TwisterShape {
    int n, m, r, u, s, t, l;
    int degree() const { return 32 * n - r; }
};

// MT2203: 69 words with 5 unused bits (p = 2203, a Mersenne exponent, so an
// irreducible characteristic polynomial is primitive), the middle word near
// the half of the state, and the tempering shifts of the 32-bit twisters.
constexpr TwisterShape kMt2203Shape = {69, 34, 5, 12, 7, 15, 18};
constexpr uint32_t kMt2203Members = 6024;

// The twist vector a and the tempering masks b and c of one member.
struct TwisterParams {
    uint32_t a, mask_b, mask_c;
};

// The Dynamic Creator search for member id (below 2^15) of a shape whose
// degree is a Mersenne exponent: the first candidate a = 2^31 + id * 2^16 +
// low, low running through a permutation of 0 .. 65535 fixed by id, whose
// characteristic polynomial is primitive, then the masks. The top bit of a
// must be set: without it the top bits of the words follow a recurrence of
// their own and the polynomial is reducible. False when no candidate is
// primitive.
bool twister_search(const TwisterShape& shape, uint32_t id, TwisterParams* out);
// Whether the twister with vector a has a primitive characteristic
// polynomial (the shape's degree a Mersenne exponent).
bool twister_primitive(const TwisterShape& shape, uint32_t a);
// k(v): the largest k such that the top v bits (1 <= v <= 32) of k
// successive tempered outputs are equidistributed over a period, for a
// twister with a primitive characteristic polynomial.
int twister_equidistribution(const TwisterShape& shape, const TwisterParams& params, int v);

// The parameters of an MT2203 member (below kMt2203Members): from the table,
// else searched once per process (under a mutex) and cached.
TwisterParams mt2203_params(uint32_t member);
// The tabled parameters of a member; none for a member the table lacks.
std::optional<TwisterParams> mt2203_tabled(uint32_t member);
// The number of tabled members.
int mt2203_tabled_count();

} // namespace mkl::vsl
