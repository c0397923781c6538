# Shared by the benchmark scripts (sourced, not run): finds or installs the
# peers from Debian and sets the one environment that Orvik and the peers run
# in.
#
# The NumPy peer is Debian's own interpreter, the one python3-numpy installs
# into, whatever python3 comes first on PATH.
python=/usr/bin/python3
lua=lua5.4
luajit=luajit

# Installs whatever peer is missing: GNU Octave, R, NumPy, SciPy, pandas,
# Lua 5.4, LuaJIT.
install_peers() {
  local need=() sudo=()
  command -v octave-cli >/dev/null || need+=(octave)
  command -v Rscript >/dev/null || need+=(r-base-core)
  Rscript -e 'library(mvtnorm)' >/dev/null 2>&1 || need+=(r-cran-mvtnorm)
  "$python" -c 'import numpy' 2>/dev/null || need+=(python3-numpy)
  "$python" -c 'import scipy' 2>/dev/null || need+=(python3-scipy)
  "$python" -c 'import statsmodels' 2>/dev/null || need+=(python3-statsmodels)
  "$python" -c 'import pandas' 2>/dev/null || need+=(python3-pandas)
  command -v "$lua" >/dev/null || need+=(lua5.4)
  command -v "$luajit" >/dev/null || need+=(luajit)
  [[ ${#need[@]} -gt 0 ]] || return 0
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
}

# bench_environment THREADS: one environment for every program timed, Orvik's
# and the peers'. OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE, where the shell sets
# them, go for all alike: a core type below the machine's own slows OpenBLAS
# down, and a user's machine runs without them. Every BLAS runs THREADS
# threads, through OpenBLAS's setting and OpenMP's.
bench_environment() {
  local unset=()
  [[ -z ${OPENBLAS_CORETYPE+x} ]] || unset+=(OPENBLAS_CORETYPE)
  [[ -z ${OPENBLAS_L2_SIZE+x} ]] || unset+=(OPENBLAS_L2_SIZE)
  [[ ${#unset[@]} -eq 0 ]] || echo "note: Orvik and the peers run with ${unset[*]} unset"
  unset OPENBLAS_CORETYPE OPENBLAS_L2_SIZE
  export OPENBLAS_NUM_THREADS=$1 OMP_NUM_THREADS=$1
}
