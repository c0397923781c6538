// Eigenvalues, and optionally eigenvectors, of a complex upper Hessenberg
// matrix by the shifted complex QR algorithm (the EISPACK algorithms comqr and
// comqr2 in the revision that tests subdiagonal elements against sums of
// moduli), with the principal complex square root of its shifts (csroot).
// The budget is 60 * n QR steps for the whole call.
#include <algorithm>
#include <cmath>

#include "eigen/eigen_kernels.h"
#include "math_kernels.h"

namespace {

struct Matrix {
    double* a;
    int64_t nm;
    double& operator()(int64_t i, int64_t j) const { return a[(i - 1) * nm + (j - 1)]; }
};

double modulus(double a, double b) {
    return std::sqrt(a * a + b * b);
}

// The back substitution and the final multiplication of the vector kernel.
void complex_back_substitute(int64_t n, int64_t low, int64_t igh, const Matrix& HR,
                             const Matrix& HI, const double* wr, const double* wi, const Matrix& ZR,
                             const Matrix& ZI) {
    double norm = 0.0;
    for (int64_t i = 1; i <= n; ++i) {
        for (int64_t j = i; j <= n; ++j) {
            const double tr = std::fabs(HR(i, j)) + std::fabs(HI(i, j));
            if (tr > norm) norm = tr;
        }
    }
    if (n == 1 || norm == 0.0) return;
    for (int64_t en = n; en >= 2; --en) {
        const double xr = wr[en - 1], xi = wi[en - 1];
        HR(en, en) = 1.0;
        HI(en, en) = 0.0;
        for (int64_t i = en - 1; i >= 1; --i) {
            double zzr = 0.0, zzi = 0.0;
            for (int64_t j = i + 1; j <= en; ++j) {
                zzr = zzr + HR(i, j) * HR(j, en) - HI(i, j) * HI(j, en);
                zzi = zzi + HR(i, j) * HI(j, en) + HI(i, j) * HR(j, en);
            }
            double yr = xr - wr[i - 1];
            const double yi = xi - wi[i - 1];
            if (yr == 0.0 && yi == 0.0) {
                // Equal eigenvalues: perturb the zero denominator to the first
                // power-of-0.01 multiple of norm that no longer changes norm.
                yr = norm;
                do {
                    yr *= 0.01;
                } while (norm + yr > norm);
            }
            complex_divide(&HR(i, en), &HI(i, en), zzr, zzi, yr, yi);
            // Overflow control.
            const double tr = std::fabs(HR(i, en)) + std::fabs(HI(i, en));
            if (tr != 0.0 && !(tr + 1.0 / tr > tr)) {
                for (int64_t j = i; j <= en; ++j) {
                    HR(j, en) /= tr;
                    HI(j, en) /= tr;
                }
            }
        }
    }
    // Rows of the eigenvalues that balancing isolated. From row 2 on the
    // diagonal is part of the vector too: the back substitution set it to 1,
    // and the overflow control may have scaled it down with the rest of its
    // column (a double eigenvalue leaves about 1e-16 there), so it is copied
    // like the elements right of it. Row 1 keeps the 1 of the identity.
    for (int64_t i = 1; i <= n; ++i) {
        if (i >= low && i <= igh) continue;
        for (int64_t j = (i == 1 ? 2 : i); j <= n; ++j) {
            ZR(i, j) = HR(i, j);
            ZI(i, j) = HI(i, j);
        }
    }
    // Multiplication by the transformations gives the vectors of the full
    // matrix.
    for (int64_t j = n; j >= low + 1; --j) {
        const int64_t m = std::min(j, igh);
        for (int64_t i = low; i <= igh; ++i) {
            double zzr = 0.0, zzi = 0.0;
            for (int64_t k = low; k <= m; ++k) {
                zzr = zzr + ZR(i, k) * HR(k, j) - ZI(i, k) * HI(k, j);
                zzi = zzi + ZR(i, k) * HI(k, j) + ZI(i, k) * HR(k, j);
            }
            ZR(i, j) = zzr;
            ZI(i, j) = zzi;
        }
    }
}

template <bool Vectors>
void complex_qr(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ortr, double* orti,
                double* hr, double* hi, double* wr, double* wi, double* zr, double* zi,
                int64_t* ierr, int64_t budget_per_order) {
    *ierr = 0;
    if (n < 1) return;
    const Matrix HR{hr, nm}, HI{hi, nm}, ZR{zr, nm}, ZI{zi, nm};
    auto WR = [wr](int64_t i) -> double& { return wr[i - 1]; };
    auto WI = [wi](int64_t i) -> double& { return wi[i - 1]; };
    // The column ranges of the row operations and the first row of the column
    // operations: the vector kernel transforms the whole matrix.
    auto last_col = [n](int64_t en_or_igh) { return Vectors ? n : en_or_igh; };

    if (Vectors) {
        for (int64_t i = 1; i <= n; ++i) {
            for (int64_t j = 1; j <= n; ++j) {
                ZR(i, j) = 0.0;
                ZI(i, j) = 0.0;
            }
            ZR(i, i) = 1.0;
        }
        // Accumulate the transformations of the Hessenberg reduction.
        for (int64_t i = igh - 1; i >= low + 1; --i) {
            if (ortr[i - 1] == 0.0 && orti[i - 1] == 0.0) continue;
            if (HR(i, i - 1) == 0.0 && HI(i, i - 1) == 0.0) continue;
            // The negative of the reduction step's h.
            const double norm = HR(i, i - 1) * ortr[i - 1] + HI(i, i - 1) * orti[i - 1];
            for (int64_t k = i + 1; k <= igh; ++k) {
                ortr[k - 1] = HR(k, i - 1);
                orti[k - 1] = HI(k, i - 1);
            }
            for (int64_t j = i; j <= igh; ++j) {
                double sr = 0.0, si = 0.0;
                for (int64_t k = i; k <= igh; ++k) {
                    sr = sr + ortr[k - 1] * ZR(k, j) + orti[k - 1] * ZI(k, j);
                    si = si + ortr[k - 1] * ZI(k, j) - orti[k - 1] * ZR(k, j);
                }
                sr /= norm;
                si /= norm;
                for (int64_t k = i; k <= igh; ++k) {
                    ZR(k, j) = ZR(k, j) + sr * ortr[k - 1] - si * orti[k - 1];
                    ZI(k, j) = ZI(k, j) + sr * orti[k - 1] + si * ortr[k - 1];
                }
            }
        }
    }
    // Make the subdiagonal real.
    if (low != igh) {
        for (int64_t i = low + 1; i <= igh; ++i) {
            if (HI(i, i - 1) == 0.0) continue;
            const int64_t ll = std::min(i + 1, igh);
            const double norm = modulus(HR(i, i - 1), HI(i, i - 1));
            const double yr = HR(i, i - 1) / norm, yi = HI(i, i - 1) / norm;
            HR(i, i - 1) = norm;
            HI(i, i - 1) = 0.0;
            for (int64_t j = i; j <= last_col(igh); ++j) {
                const double si = yr * HI(i, j) - yi * HR(i, j);
                HR(i, j) = yr * HR(i, j) + yi * HI(i, j);
                HI(i, j) = si;
            }
            for (int64_t j = Vectors ? 1 : low; j <= ll; ++j) {
                const double si = yr * HI(j, i) + yi * HR(j, i);
                HR(j, i) = yr * HR(j, i) - yi * HI(j, i);
                HI(j, i) = si;
            }
            if (Vectors) {
                for (int64_t j = low; j <= igh; ++j) {
                    const double si = yr * ZI(j, i) + yi * ZR(j, i);
                    ZR(j, i) = yr * ZR(j, i) - yi * ZI(j, i);
                    ZI(j, i) = si;
                }
            }
        }
    }
    for (int64_t i = 1; i <= n; ++i) {
        if (i >= low && i <= igh) continue;
        WR(i) = HR(i, i);
        WI(i) = HI(i, i);
    }
    // As in the real kernel: an infinite element would make every
    // subdiagonal element look negligible, so such a matrix fails at once at
    // the first eigenvalue sought.
    double magnitude = 0.0;
    for (int64_t i = low; i <= igh; ++i) {
        for (int64_t j = std::max(low, i - 1); j <= igh; ++j) {
            magnitude += std::fabs(HR(i, j)) + std::fabs(HI(i, j));
        }
    }
    if (std::isinf(magnitude)) {
        *ierr = igh;
        return;
    }
    int64_t en = igh;
    double tr = 0.0, ti = 0.0;
    int64_t itn = budget_per_order * n;
    while (en >= low) {
        int64_t its = 0;
        const int64_t enm1 = en - 1;
        for (;;) {
            int64_t l = low;
            for (int64_t ll = en; ll >= low + 1; --ll) {
                const double tst1 = std::fabs(HR(ll - 1, ll - 1)) + std::fabs(HI(ll - 1, ll - 1)) +
                                    std::fabs(HR(ll, ll)) + std::fabs(HI(ll, ll));
                if (tst1 + std::fabs(HR(ll, ll - 1)) == tst1) {
                    l = ll;
                    break;
                }
            }
            if (l == en) {
                // A root found.
                if (Vectors) {
                    HR(en, en) += tr;
                    HI(en, en) += ti;
                    WR(en) = HR(en, en);
                    WI(en) = HI(en, en);
                } else {
                    WR(en) = HR(en, en) + tr;
                    WI(en) = HI(en, en) + ti;
                }
                break;
            }
            // Steps are charged as they are taken: the budget then runs out at
            // the same step as when each eigenvalue's count is charged on its
            // convergence, and a step that never converges still ends.
            if (itn == 0) {
                *ierr = en;
                return;
            }
            double sr, si;
            if (its == 10 || its == 20) {
                // The exceptional shift. With en - 2 left of the first column
                // the missing term counts as 0.
                sr = std::fabs(HR(en, enm1)) + (en - 2 >= 1 ? std::fabs(HR(enm1, en - 2)) : 0.0);
                si = 0.0;
            } else {
                sr = HR(en, en);
                si = HI(en, en);
                double xr = HR(enm1, en) * HR(en, enm1);
                double xi = HI(enm1, en) * HR(en, enm1);
                if (xr != 0.0 || xi != 0.0) {
                    const double yr = (HR(enm1, enm1) - sr) * 0.5;
                    const double yi = (HI(enm1, enm1) - si) * 0.5;
                    double zzr, zzi;
                    complex_sqrt_principal(&zzr, &zzi, yr * yr - yi * yi + xr, (yr + yr) * yi + xi);
                    if (!(yr * zzr + yi * zzi >= 0.0)) {
                        zzr = -zzr;
                        zzi = -zzi;
                    }
                    complex_divide(&xr, &xi, xr, xi, yr + zzr, yi + zzi);
                    sr -= xr;
                    si -= xi;
                }
            }
            for (int64_t i = low; i <= en; ++i) {
                HR(i, i) -= sr;
                HI(i, i) -= si;
            }
            tr += sr;
            ti += si;
            ++its;
            --itn;
            // Reduce to triangle (rows).
            for (int64_t i = l + 1; i <= en; ++i) {
                const double s = HR(i, i - 1);
                HR(i, i - 1) = 0.0;
                const double norm = modulus(modulus(HR(i - 1, i - 1), HI(i - 1, i - 1)), s);
                const double xr = HR(i - 1, i - 1) / norm;
                const double xi = HI(i - 1, i - 1) / norm;
                WR(i - 1) = xr;
                WI(i - 1) = xi;
                HR(i - 1, i - 1) = norm;
                HI(i - 1, i - 1) = 0.0;
                HI(i, i - 1) = s / norm;
                const double c = HI(i, i - 1);
                for (int64_t j = i; j <= last_col(en); ++j) {
                    const double yr = HR(i - 1, j), yi = HI(i - 1, j);
                    const double zzr = HR(i, j), zzi = HI(i, j);
                    HR(i - 1, j) = xr * yr + xi * yi + c * zzr;
                    HI(i - 1, j) = xr * yi - xi * yr + c * zzi;
                    HR(i, j) = xr * zzr - xi * zzi - c * yr;
                    HI(i, j) = xr * zzi + xi * zzr - c * yi;
                }
            }
            si = HI(en, en);
            if (si != 0.0) {
                const double norm = modulus(HR(en, en), si);
                sr = HR(en, en) / norm;
                si /= norm;
                HR(en, en) = norm;
                HI(en, en) = 0.0;
                if (Vectors) {
                    for (int64_t j = en + 1; j <= n; ++j) {
                        const double yr = HR(en, j), yi = HI(en, j);
                        HR(en, j) = sr * yr + si * yi;
                        HI(en, j) = sr * yi - si * yr;
                    }
                }
            }
            // Inverse operation (columns).
            for (int64_t j = l + 1; j <= en; ++j) {
                const double xr = WR(j - 1), xi = WI(j - 1);
                const double c = HI(j, j - 1);
                for (int64_t i = Vectors ? 1 : l; i <= j; ++i) {
                    const double yr = HR(i, j - 1);
                    double yi = 0.0;
                    const double zzr = HR(i, j), zzi = HI(i, j);
                    if (i != j) {
                        yi = HI(i, j - 1);
                        HI(i, j - 1) = xr * yi + xi * yr + c * zzi;
                    }
                    HR(i, j - 1) = xr * yr - xi * yi + c * zzr;
                    HR(i, j) = xr * zzr + xi * zzi - c * yr;
                    HI(i, j) = xr * zzi - xi * zzr - c * yi;
                }
                if (Vectors) {
                    for (int64_t i = low; i <= igh; ++i) {
                        const double yr = ZR(i, j - 1), yi = ZI(i, j - 1);
                        const double zzr = ZR(i, j), zzi = ZI(i, j);
                        ZR(i, j - 1) = xr * yr - xi * yi + c * zzr;
                        ZI(i, j - 1) = xr * yi + xi * yr + c * zzi;
                        ZR(i, j) = xr * zzr + xi * zzi - c * yr;
                        ZI(i, j) = xr * zzi - xi * zzr - c * yi;
                    }
                }
            }
            if (si != 0.0) {
                for (int64_t i = Vectors ? 1 : l; i <= en; ++i) {
                    const double yr = HR(i, en), yi = HI(i, en);
                    HR(i, en) = sr * yr - si * yi;
                    HI(i, en) = sr * yi + si * yr;
                }
                if (Vectors) {
                    for (int64_t i = low; i <= igh; ++i) {
                        const double yr = ZR(i, en), yi = ZI(i, en);
                        ZR(i, en) = sr * yr - si * yi;
                        ZI(i, en) = sr * yi + si * yr;
                    }
                }
            }
        }
        en = enm1;
    }
    if (Vectors) complex_back_substitute(n, low, igh, HR, HI, wr, wi, ZR, ZI);
}

} // namespace

void complex_sqrt_principal(double* yr, double* yi, double xr, double xi) {
    const double r = std::sqrt(xr * xr + xi * xi);
    double s = std::sqrt((std::fabs(xr) + r) * 0.5);
    // Both parts start at s, the real part for xr >= 0; a NaN argument meets
    // none of the branches below and leaves both parts NaN.
    *yr = s;
    *yi = s;
    if (xi < 0.0) s = -s;
    if (xr <= 0.0) *yi = s;
    if (xr < 0.0) *yr = (xi / *yi) * 0.5;
    if (xr > 0.0) *yi = (xi / *yr) * 0.5;
}

void complex_qr_eigenvalues(int64_t nm, int64_t n, int64_t low, int64_t igh, double* hr, double* hi,
                            double* wr, double* wi, int64_t* ierr, int64_t budget_per_order) {
    complex_qr<false>(nm, n, low, igh, nullptr, nullptr, hr, hi, wr, wi, nullptr, nullptr, ierr,
                      budget_per_order);
}

void complex_qr_eigenvectors(int64_t nm, int64_t n, int64_t low, int64_t igh, double* ortr,
                             double* orti, double* hr, double* hi, double* wr, double* wi,
                             double* zr, double* zi, int64_t* ierr, int64_t budget_per_order) {
    complex_qr<true>(nm, n, low, igh, ortr, orti, hr, hi, wr, wi, zr, zi, ierr, budget_per_order);
}
