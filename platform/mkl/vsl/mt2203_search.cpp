// The Dynamic Creator search behind the MT2203 family: for a member number,
// the first twist vector of its candidate sequence with a primitive
// characteristic polynomial, then tempering masks chosen bit by bit for the
// best equidistribution of the top bits.
//
// Primitivity: the minimal polynomial f of one output bit comes from
// Berlekamp-Massey over 2p bits; degree p is needed. As p and 2^p - 1 are
// prime, f is primitive iff x^(2^p) = x mod f and f has no linear factor.
// Most candidates have a small factor, so two sieves run first: f modulo
// products of all irreducible polynomials up to degree 12 (byte tables), and
// gcd(f, x^(2^d) - x) for d = 13 .. kSieveDegree along the squarings that
// the full test goes on with.
//
// Equidistribution: k(v) by the lattice method of Couture and L'Ecuyer over
// formal Laurent series in 1/t, each lattice vector held as a generator
// state positioned at its leading coefficient (t times a vector is one step
// of the generator), with Lenstra's reduction: k(v) is minus the largest
// degree of a reduced basis.
#include <algorithm>
#include <vector>

#include "generator.h"
#include "gf2_jump.h"
#include "mt2203.h"

namespace mkl::vsl {

namespace {

// The last degree of the squaring sieve, balancing its squarings over all
// candidates against the full tests of the candidates that pass it.
constexpr int kSieveDegree = 120;
// The seed of the state whose output gives the characteristic polynomial
// and the first lattice vector; any nonzero state serves.
constexpr uint32_t kProbeSeed = 4357;

uint64_t splitmix64(uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// A twister's state as a ring of n words; w[p] is the next word to
// regenerate, of which only the upper bits are live.
struct Twister {
    const TwisterShape* shape;
    TwisterParams par;
    uint32_t upper, lower;

    Twister(const TwisterShape& s, const TwisterParams& p)
        : shape(&s), par(p), upper(~0u << s.r), lower(~(~0u << s.r)) {}

    uint32_t temper(uint32_t y) const {
        y ^= y >> shape->u;
        y ^= (y << shape->s) & par.mask_b;
        y ^= (y << shape->t) & par.mask_c;
        return y ^ (y >> shape->l);
    }
};

struct Ring {
    std::vector<uint32_t> w;
    int p = 0;

    int at(int j) const { // ring index of the j-th word from p
        const int i = p + j;
        return i >= int(w.size()) ? i - int(w.size()) : i;
    }
    uint32_t next(const Twister& tw) const {
        const uint32_t y = (w[size_t(p)] & tw.upper) | (w[size_t(at(1))] & tw.lower);
        return w[size_t(at(tw.shape->m))] ^ (y >> 1) ^ ((y & 1u) ? tw.par.a : 0u);
    }
    uint32_t step(const Twister& tw) {
        const uint32_t x = next(tw);
        w[size_t(p)] = x;
        p = at(1);
        return x;
    }
    void xor_with(const Ring& o) {
        const int n = int(w.size());
        for (int j = 0; j < n; ++j) w[size_t(at(j))] ^= o.w[size_t(o.at(j))];
    }
    bool zero(const Twister& tw) const {
        if (w[size_t(p)] & tw.upper) return false;
        for (size_t j = 1; j < w.size(); ++j)
            if (w[size_t(at(int(j)))]) return false;
        return true;
    }
};

Ring probe_ring(const TwisterShape& s) {
    Ring r;
    r.w.resize(size_t(s.n));
    init_by_seed(r.w.data(), s.n, kProbeSeed);
    return r;
}

// Polynomials over GF(2) as bit-packed words (bit i: coefficient of x^i).
using Words = std::vector<uint64_t>;

int top_degree(const Words& a) {
    for (size_t i = a.size(); i-- > 0;)
        if (a[i]) return int(i * 64 + 63 - size_t(__builtin_clzll(a[i])));
    return -1;
}

// a ^= b * x^shift, b of degree db; a long enough.
void xor_shifted(Words& a, const Words& b, int db, int shift) {
    const size_t words = size_t(db) / 64 + 1, ws = size_t(shift) >> 6;
    const int bs = shift & 63;
    if (bs == 0) {
        for (size_t i = 0; i < words; ++i) a[i + ws] ^= b[i];
        return;
    }
    // The words whose upper part still lands inside a, then the rest.
    const size_t both = std::min(words, a.size() - ws - 1);
    size_t i = 0;
    for (; i < both; ++i) {
        a[i + ws] ^= b[i] << bs;
        a[i + ws + 1] ^= b[i] >> (64 - bs);
    }
    for (; i < words; ++i) a[i + ws] ^= b[i] << bs;
}

// The degree of a, known to be at most below (-1 for zero).
int degree_below(const Words& a, int below) {
    for (int i = below >> 6; i >= 0; --i)
        if (a[size_t(i)]) return i * 64 + 63 - __builtin_clzll(a[size_t(i)]);
    return -1;
}

Words gcd(Words a, Words b) {
    int da = top_degree(a), db = top_degree(b);
    while (db >= 0) {
        while (da >= db) {
            xor_shifted(a, b, db, da - db);
            da = degree_below(a, da);
        }
        std::swap(a, b);
        std::swap(da, db);
    }
    return a;
}

// Squaring modulo a fixed monic f of degree p. The square's bits from p up
// are reduced eight at a time, from the top, by a table of h(x) x^p mod f
// for the 256 bytes h; the bits a window leaves behind are masked at the
// end.
class SquareMod {
  public:
    explicit SquareMod(const Gf2Poly& f)
        : p_(f.degree), words_(size_t(f.degree) / 64 + 1), table_(256 * words_, 0) {
        // x^(p + j) mod f for j = 0 .. 7, then every byte as their sum.
        uint64_t* one = table_.data() + words_;
        std::copy(f.bits.begin(), f.bits.begin() + long(words_), one);
        one[size_t(p_) >> 6] ^= uint64_t{1} << (p_ & 63);
        for (int j = 1; j < 8; ++j) {
            const uint64_t* prev = row(1u << (j - 1));
            uint64_t* cur = table_.data() + (size_t(1) << j) * words_;
            uint64_t carry = 0;
            for (size_t k = 0; k < words_; ++k) {
                cur[k] = (prev[k] << 1) | carry;
                carry = prev[k] >> 63;
            }
            if ((cur[size_t(p_) >> 6] >> (p_ & 63)) & 1)
                for (size_t k = 0; k < words_; ++k) cur[k] ^= f.bits[k];
        }
        for (uint32_t h = 3; h < 256; ++h) {
            if (!(h & (h - 1))) continue;
            const uint64_t* a = row(h & (h - 1));
            const uint64_t* b = row(h & (0u - h));
            uint64_t* cur = table_.data() + h * words_;
            for (size_t k = 0; k < words_; ++k) cur[k] = a[k] ^ b[k];
        }
        top_mask_ = (uint64_t{1} << (p_ & 63)) - 1;
        sq_.assign(2 * words_ + 2, 0);
    }
    size_t words() const { return words_; }
    // r := r^2 mod f (r of degree below p, words() words).
    void square(Words& r) {
        for (size_t i = 0; i < words_; ++i) {
            sq_[2 * i] = spread32(uint32_t(r[i]));
            sq_[2 * i + 1] = spread32(uint32_t(r[i] >> 32));
        }
        sq_[2 * words_] = sq_[2 * words_ + 1] = 0;
        for (int i = p_ + (p_ - 2) / 8 * 8; i >= p_; i -= 8) {
            const size_t w = size_t(i) >> 6;
            const int off = i & 63;
            uint64_t h = sq_[w] >> off;
            if (off > 56) h |= sq_[w + 1] << (64 - off);
            h &= 0xFF;
            if (!h) continue;
            const uint64_t* t = row(uint32_t(h));
            const int sh = i - p_;
            uint64_t* dst = sq_.data() + (size_t(sh) >> 6);
            const int bs = sh & 63;
            if (bs == 0) {
                for (size_t k = 0; k < words_; ++k) dst[k] ^= t[k];
            } else {
                for (size_t k = 0; k < words_; ++k) {
                    dst[k] ^= t[k] << bs;
                    dst[k + 1] ^= t[k] >> (64 - bs);
                }
            }
        }
        std::copy(sq_.begin(), sq_.begin() + long(words_), r.begin());
        r[words_ - 1] &= top_mask_;
    }

  private:
    const uint64_t* row(uint32_t h) const { return table_.data() + h * words_; }

    int p_;
    size_t words_;
    Words table_;
    uint64_t top_mask_;
    Words sq_;
};

uint64_t clmul_low(uint64_t a, uint64_t b) {
    uint64_t r = 0;
    for (; b; b &= b - 1) r ^= a << __builtin_ctzll(b);
    return r;
}

int degree64(uint64_t a) {
    return a ? 63 - __builtin_clzll(a) : -1;
}

uint64_t mod64(uint64_t a, uint64_t m) {
    const int dm = degree64(m);
    for (int da = degree64(a); da >= dm; da = degree64(a)) a ^= m << (da - dm);
    return a;
}

uint64_t gcd64(uint64_t a, uint64_t b) {
    while (b) {
        a = mod64(a, b);
        std::swap(a, b);
    }
    return a;
}

// Products of the irreducible polynomials of degree 1 .. 12, each of degree
// at most 63, with their byte tables for reduction.
struct SmallFactorSieve {
    struct Group {
        uint64_t g;
        int degree;
        uint64_t table[256]; // (h * x^degree) mod g for a byte h
    };
    std::vector<Group> groups;

    SmallFactorSieve() {
        std::vector<uint64_t> irreducible;
        for (int d = 1; d <= 12; ++d)
            for (uint64_t f = uint64_t{1} << d; f < uint64_t{2} << d; ++f) {
                bool ok = true;
                for (uint64_t q : irreducible) {
                    if (2 * degree64(q) > d) break;
                    if (mod64(f, q) == 0) {
                        ok = false;
                        break;
                    }
                }
                if (ok) irreducible.push_back(f);
            }
        uint64_t prod = 1;
        for (uint64_t q : irreducible) {
            if (degree64(prod) + degree64(q) > 63) {
                add(prod);
                prod = 1;
            }
            prod = clmul_low(prod, q);
        }
        add(prod);
    }
    void add(uint64_t g) {
        Group gr{};
        gr.g = g;
        gr.degree = degree64(g);
        // x^(degree + k) mod g for k = 0 .. 7.
        uint64_t xpow[8];
        xpow[0] = g ^ (uint64_t{1} << gr.degree);
        for (int k = 1; k < 8; ++k) {
            xpow[k] = xpow[k - 1] << 1;
            if ((xpow[k] >> gr.degree) & 1) xpow[k] ^= g;
        }
        for (int h = 0; h < 256; ++h)
            for (int k = 0; k < 8; ++k)
                if ((h >> k) & 1) gr.table[h] ^= xpow[k];
        groups.push_back(gr);
    }
    // Whether f has a factor of degree at most 12.
    bool has_small_factor(const Gf2Poly& f) const {
        const size_t bytes = f.bits.size() * 8;
        for (const Group& gr : groups) {
            const int d = gr.degree;
            const uint64_t low = (uint64_t{1} << (d - 8)) - 1;
            uint64_t r = 0;
            for (size_t k = bytes; k-- > 0;) {
                const uint64_t byte = (f.bits[k >> 3] >> ((k & 7) * 8)) & 0xFF;
                r = (((r & low) << 8) | byte) ^ gr.table[r >> (d - 8)];
            }
            if (gcd64(mod64(r, gr.g), gr.g) != 1) return true;
        }
        return false;
    }
};

const SmallFactorSieve& small_factor_sieve() {
    static const SmallFactorSieve sieve;
    return sieve;
}

// The minimal polynomial of the top output bit, from 2p bits.
Gf2Poly output_polynomial(const TwisterShape& s, uint32_t a) {
    const Twister tw(s, {a, 0, 0});
    Ring r = probe_ring(s);
    std::vector<uint8_t> bits(size_t(2 * s.degree()));
    for (auto& b : bits) b = uint8_t(r.step(tw) >> 31);
    return minimal_polynomial(bits);
}

bool primitive(const TwisterShape& s, uint32_t a) {
    const int p = s.degree();
    const Gf2Poly f = output_polynomial(s, a);
    if (f.degree != p) return false;
    if (small_factor_sieve().has_small_factor(f)) return false;
    SquareMod sm(f);
    Words r(sm.words(), 0), xw(sm.words(), 0);
    r[0] = xw[0] = 2;
    Words fw = f.bits;
    for (int d = 1; d <= p; ++d) {
        sm.square(r);
        if (d > 12 && d <= kSieveDegree && 2 * d <= p) {
            Words t = r;
            t[0] ^= 2;
            if (top_degree(gcd(fw, t)) > 0) return false;
        }
    }
    return r == xw;
}

// One lattice vector of the equidistribution computation: its degree, and
// either a constant part (degree 0: the leading coefficient) with the state
// of its fractional part, or (negative degree) the state whose next output
// is its leading coefficient.
struct LatticeVector {
    Ring z;
    uint32_t c = 0;
    int degree = 0;
    bool zero = false;
};

int equidistribution(const TwisterShape& s, const TwisterParams& par, int v) {
    const Twister tw(s, par);
    const int p = s.degree();
    auto out = [&](const Ring& r) { return tw.temper(r.next(tw)) >> (32 - v); };
    // Steps a fractional state to its first nonzero output.
    auto settle = [&](LatticeVector& x) {
        while (!x.zero && out(x.z) == 0) {
            x.z.step(tw);
            if (--x.degree < -p - 1) x.zero = true;
        }
    };
    std::vector<LatticeVector> vec(size_t(v) + 1);
    for (int i = 0; i < v; ++i) {
        vec[size_t(i)].z.w.assign(size_t(s.n), 0);
        vec[size_t(i)].c = 1u << i;
    }
    LatticeVector& first = vec[size_t(v)];
    first.z = probe_ring(s);
    first.degree = -1;
    settle(first);
    auto lead = [&](const LatticeVector& x) { return x.degree == 0 ? x.c : out(x.z); };
    std::vector<int> order;
    for (;;) {
        order.clear();
        for (int i = 0; i <= v; ++i)
            if (!vec[size_t(i)].zero) order.push_back(i);
        std::stable_sort(order.begin(), order.end(), [&](int x, int y) {
            return vec[size_t(x)].degree < vec[size_t(y)].degree;
        });
        // Gaussian elimination of the leading coefficients from the lowest
        // degree up; the first dependent one is the highest of its relation.
        uint32_t pivot_value[32] = {};
        uint64_t pivot_combo[32] = {};
        int dependent = -1;
        uint64_t relation = 0;
        for (int idx : order) {
            uint32_t x = lead(vec[size_t(idx)]);
            uint64_t combo = uint64_t{1} << idx;
            while (x) {
                const int hb = 31 - __builtin_clz(x);
                if (!pivot_value[hb]) break;
                x ^= pivot_value[hb];
                combo ^= pivot_combo[hb];
            }
            if (!x) {
                dependent = idx;
                relation = combo;
                break;
            }
            const int hb = 31 - __builtin_clz(x);
            pivot_value[hb] = x;
            pivot_combo[hb] = combo;
        }
        if (dependent < 0) {
            int top = -p - 1;
            for (int idx : order) top = std::max(top, vec[size_t(idx)].degree);
            return -top;
        }
        LatticeVector& j = vec[size_t(dependent)];
        const bool was_constant = j.degree == 0;
        for (int i = 0; i <= v; ++i) {
            if (i == dependent || !((relation >> i) & 1)) continue;
            const LatticeVector& o = vec[size_t(i)];
            if (was_constant && o.degree < 0) {
                // t^-degree times o: its leading output becomes the constant
                // and its fractional part starts one step later.
                Ring moved = o.z;
                moved.step(tw);
                j.z.xor_with(moved);
            } else {
                j.z.xor_with(o.z);
            }
        }
        if (was_constant) {
            j.c = 0;
            j.degree = -1;
        }
        if (j.z.zero(tw)) {
            j.zero = true;
            continue;
        }
        if (!was_constant) {
            j.z.step(tw);
            --j.degree;
        }
        settle(j);
    }
}

// The output bits of position q and the mask bits that reach them: c_q,
// b_q, and b_(q-t) through the term c_q (y2 << t).
std::vector<std::pair<bool, int>> mask_bits_of(const TwisterShape& s, int q) {
    std::vector<std::pair<bool, int>> bits; // (is c, bit)
    if (q >= s.t) bits.emplace_back(true, q);
    if (q >= s.s) bits.emplace_back(false, q);
    if (q >= s.t && q - s.t >= s.s) bits.emplace_back(false, q - s.t);
    return bits;
}

TwisterParams temper_search(const TwisterShape& s, uint32_t id, uint32_t a) {
    TwisterParams par{a, 0, 0};
    uint32_t decided_b = 0, decided_c = 0;
    uint64_t rng = splitmix64(0x7E3A0000ull + id);
    for (int v = 1; v <= 32; ++v) {
        const int q = 32 - v;
        std::vector<std::pair<bool, int>> open;
        for (auto bit : mask_bits_of(s, q)) {
            const uint32_t& decided = bit.first ? decided_c : decided_b;
            if (!((decided >> bit.second) & 1)) open.push_back(bit);
        }
        if (open.empty()) continue;
        const uint32_t combos = 1u << open.size();
        rng = splitmix64(rng);
        const uint32_t flip = uint32_t(rng) & (combos - 1);
        int best_k = -1;
        TwisterParams best = par;
        for (uint32_t k = 0; k < combos; ++k) {
            const uint32_t combo = k ^ flip;
            TwisterParams trial = par;
            for (size_t i = 0; i < open.size(); ++i) {
                uint32_t& mask = open[i].first ? trial.mask_c : trial.mask_b;
                if ((combo >> i) & 1) mask |= 1u << open[i].second;
            }
            const int kv = equidistribution(s, trial, v);
            if (kv > best_k) {
                best_k = kv;
                best = trial;
            }
            if (kv == s.degree() / v) break; // the bound: nothing better
        }
        par = best;
        for (auto bit : open) (bit.first ? decided_c : decided_b) |= 1u << bit.second;
    }
    return par;
}

} // namespace

bool twister_primitive(const TwisterShape& shape, uint32_t a) {
    return primitive(shape, a);
}

int twister_equidistribution(const TwisterShape& shape, const TwisterParams& params, int v) {
    return equidistribution(shape, params, v);
}

bool twister_search(const TwisterShape& shape, uint32_t id, TwisterParams* out) {
    const uint32_t start = uint32_t(splitmix64(id)) & 0xFFFFu;
    for (uint32_t i = 0; i < 0x10000u; ++i) {
        // 40503 is odd: i -> low is a permutation of the 16-bit values.
        const uint32_t low = (start + i * 40503u) & 0xFFFFu;
        const uint32_t a = 0x80000000u | (id << 16) | low;
        if (primitive(shape, a)) {
            *out = temper_search(shape, id, a);
            return true;
        }
    }
    return false;
}

} // namespace mkl::vsl
