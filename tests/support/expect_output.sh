#!/bin/sh
# expect_output.sh STATUS STDOUT STDERR PROGRAM ARGS...: runs PROGRAM and passes when it exits
# with STATUS and each of its two outputs is as described:
#   empty        nothing at all
#   line:ERE     exactly one line, which matches the extended regular expression ERE
#   first:ERE    a first line that matches ERE, and any lines after it
#   has:ERE      some line that matches ERE
status=$1 want_out=$2 want_err=$3
shift 3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$@" >"$dir/out" 2>"$dir/err"
got=$?
failed=0

check() {  # check NAME FILE WANT
  lines=$(wc -l <"$2")
  case $3 in
    empty) [ ! -s "$2" ] ;;
    line:*) [ "$lines" -eq 1 ] && [ "$(wc -c <"$2")" -eq "$(head -n 1 "$2" | wc -c)" ] &&
      grep -Eq -- "${3#line:}" "$2" ;;
    first:*) head -n 1 "$2" | grep -Eq -- "${3#first:}" ;;
    has:*) grep -Eq -- "${3#has:}" "$2" ;;
    *) echo "expect_output.sh: unknown expectation $3"; return 1 ;;
  esac || { echo "$1 is not $3:"; cat "$2"; failed=1; }
}

[ "$got" -eq "$status" ] || { echo "exit status $got, not $status"; failed=1; }
check stdout "$dir/out" "$want_out"
check stderr "$dir/err" "$want_err"
[ "$failed" -eq 0 ] && printf 'exit status %s; stdout:\n%s\nstderr:\n%s\n' "$got" "$(cat "$dir/out")" "$(cat "$dir/err")"
exit "$failed"
