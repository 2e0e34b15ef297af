#!/bin/sh
# expect_usage_error.sh PROGRAM ARGS...: passes when PROGRAM exits with 2 and prints its usage
# line on stderr, and nothing on stdout.
program=$1
shift
err_file=$(mktemp)
out=$("$program" "$@" 2>"$err_file")
status=$?
err=$(cat "$err_file")
rm -f "$err_file"
printf '%s\n' "$err"
[ "$status" -eq 2 ] || { echo "exit status $status, not 2"; exit 1; }
[ -z "$out" ] || { echo "unexpected output: $out"; exit 1; }
printf '%s\n' "$err" | grep -q '^usage: ' || { echo "no usage line"; exit 1; }
