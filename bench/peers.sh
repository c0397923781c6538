# Shared by the benchmark scripts (sourced, not run): finds or installs the
# peers from Debian and runs them in the environment they expect.
#
# The NumPy peer is Debian's own interpreter, the one python3-numpy installs
# into, whatever python3 comes first on PATH.
python=/usr/bin/python3

# Installs whatever peer is missing: GNU Octave, R, NumPy.
install_peers() {
  local need=() sudo=()
  command -v octave-cli >/dev/null || need+=(octave)
  command -v Rscript >/dev/null || need+=(r-base-core)
  "$python" -c 'import numpy' 2>/dev/null || need+=(python3-numpy)
  [[ ${#need[@]} -gt 0 ]] || return 0
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${need[@]}"
}

# OPENBLAS_CORETYPE and OPENBLAS_L2_SIZE tune OpenBLAS for Orvik's own runs;
# the peers run without them, as they would on a user's machine.
peer() { env -u OPENBLAS_CORETYPE -u OPENBLAS_L2_SIZE "$@"; }

# Says once which of the two settings the peers run without.
note_peer_environment() {
  local unset=()
  [[ -z ${OPENBLAS_CORETYPE+x} ]] || unset+=(OPENBLAS_CORETYPE)
  [[ -z ${OPENBLAS_L2_SIZE+x} ]] || unset+=(OPENBLAS_L2_SIZE)
  [[ ${#unset[@]} -eq 0 ]] || echo "note: the peers run with ${unset[*]} unset"
}
