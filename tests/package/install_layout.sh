#!/usr/bin/env bash
# cmake --install into a fresh prefix, as a user would: the six programs and nothing
# else in bin/ (no debug file, in the prefix or as a program in the build's bin/), the
# installed programs still carry their settings block where brinst finds it, a manual
# page for each program and one for the class file, each rendering without a warning
# and telling every option of the program's --help, and the examples under share/doc.
#
# install_layout.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
source=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }

programs="brax brcheck brimport brinst brprint brroster"
[ "$(ls "$prefix/bin" | sort | tr '\n' ' ')" = "$programs " ] ||
  fail "bin/ holds: $(ls -A "$prefix/bin" | tr '\n' ' ')"
for p in $programs; do
  [ -x "$prefix/bin/$p" ] || fail "$p is not executable"
  [ "$("$prefix/bin/$p" --version)" = "$p 3.16" ] || fail "$p --version: $("$prefix/bin/$p" --version)"
done
found=$(find "$prefix" -name '*.debug')
[ -z "$found" ] || fail "debug files installed: $found"
found=$(find "$build/bin" -maxdepth 1 -type f -name '*.debug')
[ -z "$found" ] || fail "debug files beside the programs in the build: $found"
found=$(find "$build/bin" -type f -name '*.debug' -perm /111)
[ -z "$found" ] || fail "executable debug files in the build: $found"
python3 "$source/tests/e2e/check_config_block.py" \
  "$prefix/bin/brax" "$prefix/bin/brroster" "$prefix/bin/brcheck" "$prefix/bin/brinst" ||
  fail "an installed program lost its settings block"

[ "$(ls "$prefix/share/man/man1" | sort | tr '\n' ' ')" = "brax.1 brcheck.1 brimport.1 brinst.1 brprint.1 brroster.1 " ] ||
  fail "man1 holds: $(ls "$prefix/share/man/man1" | tr '\n' ' ')"
[ "$(ls "$prefix/share/man/man5")" = "brax-class.5" ] || fail "man5 holds: $(ls "$prefix/share/man/man5")"
for page in "$prefix"/share/man/man1/* "$prefix"/share/man/man5/*; do
  name=$(basename "$page")
  warnings=$(groff -ww -z -man "$page" 2>&1) || fail "$name: groff failed"
  [ -z "$warnings" ] || fail "$name: $warnings"
  if command -v man >/dev/null; then
    text=$(MANWIDTH=80 man -l --warnings "$page" 2>"$work/warnings") || fail "$name: man -l failed"
    [ ! -s "$work/warnings" ] || fail "$name: $(cat "$work/warnings")"
    # Every page has the sections a reader looks for.
    for section in NAME DESCRIPTION "SEE ALSO"; do
      grep -q "^$section" <<<"$text" || fail "$name has no $section"
    done
    [ "${name##*.}" = 5 ] || grep -q "^EXIT STATUS" <<<"$text" || fail "$name has no EXIT STATUS"
    # whatis and apropos read the NAME line through lexgrog.
    lexgrog "$page" | grep -qF "\"${name%.*} - " || fail "$name: lexgrog does not read its NAME line"
  fi
done

# Every option a program's --help names is on its page.
for p in $programs; do
  page=$prefix/share/man/man1/$p.1
  for option in $("$prefix/bin/$p" --help | grep -oE '(^|[][ ,(|=])--?[a-z][a-z0-9-]*' |
                  sed 's/^[][ ,(|=]//' | sort -u); do
    grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$page" || fail "$p.1 does not tell $option"
  done
done

for example in "$source"/examples/*.txt; do
  cmp -s "$example" "$prefix/share/doc/brax/examples/$(basename "$example")" ||
    fail "$(basename "$example") is not installed under share/doc/brax/examples"
done
echo "install layout: ok"
