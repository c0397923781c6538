#!/usr/bin/env bash
# wqmview in batch mode (-q, or a print or conversion command) has no one to
# answer a message box: a file that is not a picture, is empty or does not
# exist, an export that cannot be written and a print without a printer end
# the program with the error on standard error and exit status 1, and write
# nothing. Usage: viewer_batch.sh WQMVIEW WORKDIR
set -u
viewer=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work/home"
export HOME=$work/home QT_QPA_PLATFORM=offscreen
/usr/bin/python3 "$here/make_pictures.py" "$work" || exit 1
cd "$work"
: >empty.wqm
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# expect STATUS ERROR-TEXT ARGS...: the run ends within 30 s with STATUS and
# its standard error holds ERROR-TEXT (none expected when it is empty).
expect() {
    local want=$1 text=$2
    shift 2
    rm -f out.jpg out.eps
    timeout 30 "$viewer" "$@" >stdout.log 2>stderr.log
    local got=$?
    ((got == want)) || fail "wqmview $* ended with status $got, expected $want"
    if [[ -n $text ]]; then
        grep -qF -- "$text" stderr.log || fail "wqmview $*: no \"$text\" on standard error"
    fi
}

for args in "-c=1 -cf=out -q" "-c=2 -cf=out -q" "-c=1 -cf=out" "-p -q"; do
    # shellcheck disable=SC2086
    expect 1 "wqmview: $work/not_a_picture.wqm: File is not a recognized WQM graphic format." \
        not_a_picture.wqm $args
    [[ ! -e out.jpg && ! -e out.eps ]] || fail "a conversion of no picture wrote a file ($args)"
    # shellcheck disable=SC2086
    expect 1 "wqmview: $work/empty.wqm: Error opening file." empty.wqm $args
    # shellcheck disable=SC2086
    expect 1 "wqmview: $work/missing.wqm: Error opening file." missing.wqm $args
done

expect 1 "wqmview: Export failed for file: $work/no/such/folder/out.jpg" \
    cross.wqm -c=1 "-cf=$work/no/such/folder/out" -q
expect 1 "wqmview: Export failed for file: $work/no/such/folder/out.eps" \
    cross.wqm -c=2 "-cf=$work/no/such/folder/out" -q

# A print without a printer says so (the test machine has none; one with a
# printer would print, so the case is left out there).
if ! lpstat -a >/dev/null 2>&1 || [[ -z $(lpstat -a 2>/dev/null) ]]; then
    expect 1 "wqmview: no printer is available: nothing was printed" cross.wqm -p -q
fi

# What works still ends with 0 and writes its file.
expect 0 "" cross.wqm -c=1 -cf=out -q
[[ -s out.jpg ]] || fail "the conversion of a picture wrote no out.jpg"

((failures == 0)) || exit 1
echo "all batch runs as expected"
