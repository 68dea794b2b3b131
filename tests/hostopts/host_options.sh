#!/usr/bin/env bash
# The host options of each program, run as a user runs them, without a terminal:
# -h is --help, an unknown option is a one-line usage error with exit code 2 that
# touches nothing, and after "--" a dash starts a name (the program then goes on to
# want its terminal, which the test has none of: exit 1).
#
# host_options.sh PROGRAM...   (full paths)
set -uo pipefail
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

for exe in "$@"; do
  name=$(basename "$exe")
  work=$(mktemp -d)
  cd "$work" || exit 1

  help=$("$exe" --help 2>&1)
  out=$("$exe" -h 2>&1)
  rc=$?
  [ "$rc" = 0 ] || fail "$name -h: exit $rc"
  [ "$out" = "$help" ] || fail "$name -h differs from --help"
  [ -n "$help" ] || fail "$name --help says nothing"

  # ARGS | the message on standard error
  while IFS='|' read -r args message; do
    read -ra argv <<<"$args"
    "$exe" "${argv[@]}" </dev/null >stdout 2>stderr
    rc=$?
    [ "$rc" = 2 ] || fail "$name $args: exit $rc, not 2"
    [ ! -s stdout ] || fail "$name $args: wrote to standard output"
    [ "$(cat stderr)" = "$name: $message (see $name --help)" ] ||
      fail "$name $args: said '$(cat stderr)'"
  done <<'CASES'
--bogus|unknown option --bogus
-x class.txt|unknown option -x
class.txt -oreport.txt|unknown option -oreport.txt
--helpme|unknown option --helpme
-H|unknown option -H
CASES
  [ -z "$(ls -A | grep -v '^std')" ] || fail "$name: a refused command line left files: $(ls -A)"

  # Past the options: the same names go on to the terminal check.
  for args in "-- --bogus" "- " "-- -h"; do
    read -ra argv <<<"$args"
    "$exe" "${argv[@]}" </dev/null >stdout 2>stderr
    rc=$?
    [ "$rc" = 1 ] || fail "$name $args: exit $rc, not 1 (stderr: $(cat stderr))"
    grep -q "unknown option\|Usage" stderr stdout && fail "$name $args: read as an option"
  done
  cd / && rm -rf "$work"
done
[ "$failed" = 0 ] && echo "host options: ok"
exit "$failed"
