// Single numbers for the rejection and inversion methods: each call takes
// exactly the numbers it uses from the stream, so no method holds numbers
// back and a saved stream is the generator's position alone.
#pragma once

#include <cmath>
#include <memory>
#include <new>

#include "generator.h"
#include "mkl.h"
#include "mkl_vml.h"
#include "mkl_vsl.h"

namespace mkl::vsl {

// One stream's draws; the first failing status sticks and is returned by
// the method once its loop sees it.
//
// A generator whose uniforms are its 32-bit words converted (the Mersenne
// twisters) is read in blocks of words rather than through one virtual call
// per number. The block takes words from the stream ahead of the method, so
// the generator's state before the block is kept, and when the draws end
// (the destructor) the stream is put back to that state and moved on by the
// words actually used: the stream ends where number-by-number reading would
// leave it, and its numbers are the same ones.
//
// A long call of a method that takes normal numbers (the gamma variates)
// also has normal numbers made ahead, by the vector-math inverse normal on
// its threads: the same function of the same uniform as one at a time, so
// the same bits, whichever words the method then takes as normal numbers
// and whichever as uniforms. Normals::Every makes the normal number of
// every word of a block; Normals::Alternate, for methods that take a
// normal number and a uniform in turn, those of every second word from the
// word of the first normal number asked for, and when the method leaves
// that rhythm those of every word left in the block.
//
// On one thread the inverse normal runs on the calling thread either way,
// and a normal number made ahead for a word the method then takes as a
// uniform is time lost, so both plans become Normals::Stride: when a normal
// number is asked for a word that has none made, those of a short run of
// words from it are made, spaced as the last two normal numbers asked for
// were (every second word when the method takes a normal number and a
// uniform in turn, every third when it takes two uniforms between them),
// so that a method that leaves its rhythm loses one short run.
class OneAtATime {
  public:
    // expected: about how many numbers the call will take (a hint for the
    // size of the first block); normals: which normal numbers to make ahead.
    enum class Normals { None, Every, Alternate, Stride };
    explicit OneAtATime(VslStream* s, int64_t expected = 0, Normals normals = Normals::None)
        : stream(s), plan_(normals) {
        Generator& g = *s->gen;
        if (!g.uniforms_from_words() || g.body_bytes() > kMaxSavedBytes) return;
        // Every word's normal number made ahead pays only when the inverse
        // normal runs on several threads: the methods that ask for it take
        // some words as uniforms (a gamma number about every second, a
        // negative binomial two of three), whose normal numbers are never
        // used.
        if (plan_ != Normals::None && mkl_get_max_threads() <= 1) plan_ = Normals::Stride;
        buffered_ = true;
        words_ = small_;
        capacity_ = kSmall;
        if ((plan_ == Normals::Every || plan_ == Normals::Alternate) && expected >= kLong) {
            big_.reset(new (std::nothrow) uint32_t[kBig]);
            normals_.reset(new (std::nothrow) double[kBig]);
            if (big_ && normals_) {
                words_ = big_.get();
                capacity_ = kBig;
            } else {
                normals_.reset();
            }
        }
        if (!normals_ && plan_ != Normals::Stride) plan_ = Normals::None;
        const int64_t first = 2 * expected < 16 ? 16 : 2 * expected;
        next_block_ = first > capacity_ ? capacity_ : int(first);
    }
    ~OneAtATime() { give_back(); }
    OneAtATime(const OneAtATime&) = delete;
    OneAtATime& operator=(const OneAtATime&) = delete;

    VslStream* stream;
    int status = VSL_STATUS_OK;

    // On (0, 1): logarithms and the inverse normal stay finite.
    double open() {
        if (buffered_) return to_open(word());
        double u = 0.5;
        if (int st = stream->gen->open_uniform(&u, 1)) status = st;
        return u;
    }
    // On [0, 1).
    double closed_open() {
        if (buffered_) return double(word()) * 0x1p-32;
        double u = 0.0;
        if (int st = stream->gen->uniform(&u, 1)) status = st;
        return u;
    }
    // The words of the block not yet taken, at most want of them, left in
    // place until take(k) takes the first k (a new block is read when this
    // one is used up); 0 where the generator is not read in blocks or has
    // failed. For methods that make their candidates several at a time.
    int peek(const uint32_t** w, int want) {
        if (!buffered_ || (at_ == size_ && !refill())) return 0;
        *w = words_ + at_;
        return size_ - at_ < want ? size_ - at_ : want;
    }
    void take(int k) { at_ += k; }
    // The open uniform of a word, as open() makes it.
    static double open_of(uint32_t w) { return to_open(w); }

    // A standard normal number by inversion of one uniform.
    double normal() {
        if (plan_ == Normals::Every && buffered_ && (at_ < size_ || refill()))
            return normals_[at_++];
        if (plan_ == Normals::Alternate && buffered_ && (at_ < size_ || refill())) {
            if (!alternate_valid_ || ((at_ - alternate_from_) % alternate_stride_))
                make_alternate();
            return normals_[(at_++ - alternate_from_) / alternate_stride_];
        }
        if (plan_ == Normals::Stride && buffered_ && (at_ < size_ || refill())) return strided();
        const double u = open();
        double z;
        vdCdfNormInv(1, &u, &z);
        return z;
    }

  private:
    static constexpr int kSmall = 4096;
    static constexpr int kBig = 1 << 16;
    static constexpr int64_t kLong = 1 << 14;
    static constexpr int64_t kMaxSavedBytes = 4096;
    static constexpr int kRun = 128;
    static constexpr int kSpacedRun = 16;
    static constexpr int kMaxStride = 4;

    static double to_open(uint32_t w) { return (double(w) + 0.5) * 0x1p-32; }

    uint32_t word() {
        if (at_ == size_ && !refill()) return fallback_word();
        return words_[at_++];
    }

    // The next block, with the state before it saved; false when the
    // generator failed (the stream is then back at the block's start and
    // the numbers come one by one from there).
    bool refill() {
        Generator& g = *stream->gen;
        g.save_body(saved_);
        const int k = next_block_;
        if (g.words(words_, k)) {
            g.load_body(saved_);
            buffered_ = false;
            size_ = at_ = 0;
            return false;
        }
        if (plan_ == Normals::Every) {
            for (int i = 0; i < k; ++i) normals_[i] = to_open(words_[i]);
            vdCdfNormInv(k, normals_.get(), normals_.get());
        }
        alternate_valid_ = false;
        run_count_ = 0;
        last_normal_ = -1;
        size_ = k;
        at_ = 0;
        next_block_ = next_block_ * 2 > capacity_ ? capacity_ : next_block_ * 2;
        return true;
    }

    // The normal numbers of the words at_, at_ + 2, ... of the block; once
    // the method has left that rhythm in a block, those of every word left.
    void make_alternate() {
        alternate_stride_ = alternate_valid_ ? 1 : 2;
        const int count = (size_ - at_ + alternate_stride_ - 1) / alternate_stride_;
        for (int j = 0; j < count; ++j) normals_[j] = to_open(words_[at_ + alternate_stride_ * j]);
        vdCdfNormInv(count, normals_.get(), normals_.get());
        alternate_from_ = at_;
        alternate_valid_ = true;
    }

    // The normal number of word at_, from the run made ahead or from a new
    // run of words from at_, spaced as the last two asked for. A run is as
    // long as the last one was useful: twice its length (up to kRun, or
    // kSpacedRun when its words are spaced) when all of it was taken, half
    // as long again as the part taken when the method left its rhythm
    // before its end.
    double strided() {
        // The method in its rhythm asks for the run's next number.
        if (at_ == run_next_ && run_next_index_ < run_count_) {
            last_normal_ = at_++;
            run_next_ += run_stride_;
            ++run_used_;
            return run_[run_next_index_++];
        }
        const int k = at_ - run_from_;
        const int previous = last_normal_;
        last_normal_ = at_;
        if (k >= 0 && k % run_stride_ == 0 && k / run_stride_ < run_count_) {
            run_next_ = at_++ + run_stride_;
            run_next_index_ = k / run_stride_ + 1;
            ++run_used_;
            return run_[k / run_stride_];
        }
        if (run_used_ >= run_length_)
            run_length_ = 2 * run_length_;
        else if (run_used_ < run_count_)
            run_length_ = run_used_ + run_used_ / 2 < 2 ? 2 : run_used_ + run_used_ / 2;
        // A run that was used beyond its first number had the method's
        // rhythm, which one irregular gap (a rejected candidate, a count that
        // took more words) does not change: its spacing is kept. Otherwise
        // the spacing of the last two numbers asked for.
        const int gap = at_ - previous;
        if (run_used_ < 2) run_stride_ = previous >= 0 && gap >= 1 && gap <= kMaxStride ? gap : 2;
        // A spaced run ends at the method's first irregular gap, which comes
        // every few tens of numbers: those runs are kept short.
        const int cap = run_stride_ == 1 ? kRun : kSpacedRun;
        if (run_length_ > cap) run_length_ = cap;
        run_count_ = (size_ - at_ + run_stride_ - 1) / run_stride_;
        if (run_count_ > run_length_) run_count_ = run_length_;
        run_used_ = 1;
        for (int j = 0; j < run_count_; ++j) run_[j] = to_open(words_[at_ + run_stride_ * j]);
        vdCdfNormInv(run_count_, run_, run_);
        run_from_ = at_++;
        run_next_ = run_from_ + run_stride_;
        run_next_index_ = 1;
        return run_[0];
    }

    // After a failed block: the word by itself, with its status.
    uint32_t fallback_word() {
        uint32_t w = 0;
        if (int st = stream->gen->words(&w, 1)) status = st;
        return w;
    }

    // Puts back the words of the block that were not used.
    void give_back() {
        if (!buffered_ || at_ == size_) return;
        Generator& g = *stream->gen;
        g.load_body(saved_);
        if (at_ > 0) g.words(words_, at_);
        size_ = at_ = 0;
    }

    Normals plan_;
    int run_from_ = 0, run_stride_ = 2, run_count_ = 0, last_normal_ = -1;
    int run_next_ = -1, run_next_index_ = 0; // the word and place of the run's next number
    int run_length_ = 16, run_used_ = 16;
    double run_[kRun];
    bool alternate_valid_ = false;
    int alternate_from_ = 0;
    int alternate_stride_ = 2;
    bool buffered_ = false;
    int next_block_ = 0;
    int capacity_ = 0;
    int size_ = 0, at_ = 0;
    uint32_t* words_ = nullptr;
    std::unique_ptr<uint32_t[]> big_;
    std::unique_ptr<double[]> normals_;
    uint32_t small_[kSmall];
    alignas(8) unsigned char saved_[kMaxSavedBytes];
};

// A standard gamma number of shape alpha > 0 by Marsaglia and Tsang's
// squeeze on a normal number (alpha >= 1), and for alpha < 1 a gamma number
// of shape alpha + 1 times u^(1/alpha). The constants of a shape are made
// once for a call.
struct GammaShape {
    explicit GammaShape(double alpha)
        : below_one(alpha < 1.0), power(1.0 / alpha),
          d((below_one ? alpha + 1.0 : alpha) - 1.0 / 3.0), c(1.0 / std::sqrt(9.0 * d)) {}
    bool below_one;
    double power; // 1 / alpha
    double d, c;  // of alpha, or of alpha + 1 below shape 1
};

inline double standard_gamma(OneAtATime& src, const GammaShape& shape) {
    const double d = shape.d, c = shape.c;
    double g = 0.0;
    while (src.status == VSL_STATUS_OK) {
        const double z = src.normal();
        double v = 1.0 + c * z;
        if (v <= 0.0) continue;
        v = v * v * v;
        const double u = src.open();
        const double z2 = z * z;
        if (u < 1.0 - 0.0331 * z2 * z2 || std::log(u) < 0.5 * z2 + d * (1.0 - v + std::log(v))) {
            g = d * v;
            break;
        }
    }
    if (!shape.below_one) return g;
    return g * std::pow(src.open(), shape.power);
}

// n standard gamma numbers of a shape of at least 1, emit(x) for each: the
// candidates of up to kPairs at a time from the words of the block, a
// normal number and a uniform each as standard_gamma takes them, the
// normal numbers by one call of the inverse normal; then the same squeeze
// in order, and only the words of the candidates looked at taken from the
// stream. A candidate with v <= 0 takes one word, so the candidates after
// it are made again from there; one whose words straddle two blocks, and a
// generator read number by number, go through standard_gamma.
template <class Emit>
void standard_gamma_runs(OneAtATime& src, const GammaShape& shape, int n, Emit emit) {
    constexpr int kPairs = 256;
    const double d = shape.d, c = shape.c;
    double zs[kPairs], us[kPairs];
    int done = 0;
    while (done < n && src.status == VSL_STATUS_OK) {
        const uint32_t* words = nullptr;
        const int pairs = src.peek(&words, 2 * kPairs) / 2;
        if (pairs == 0) {
            const double x = standard_gamma(src, shape);
            if (src.status != VSL_STATUS_OK) return;
            emit(x);
            ++done;
            continue;
        }
        for (int j = 0; j < pairs; ++j) {
            zs[j] = OneAtATime::open_of(words[2 * j]);
            us[j] = OneAtATime::open_of(words[2 * j + 1]);
        }
        vdCdfNormInv(pairs, zs, zs);
        int taken = 0;
        for (int j = 0; j < pairs && done < n; ++j) {
            const double z = zs[j];
            double v = 1.0 + c * z;
            if (v <= 0.0) {
                taken = 2 * j + 1;
                break;
            }
            taken = 2 * j + 2;
            v = v * v * v;
            const double u = us[j];
            const double z2 = z * z;
            if (u < 1.0 - 0.0331 * z2 * z2 ||
                std::log(u) < 0.5 * z2 + d * (1.0 - v + std::log(v))) {
                emit(d * v);
                ++done;
            }
        }
        src.take(taken);
    }
}

inline double standard_gamma(OneAtATime& src, double alpha) {
    return standard_gamma(src, GammaShape(alpha));
}

} // namespace mkl::vsl
