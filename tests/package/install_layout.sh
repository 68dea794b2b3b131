#!/usr/bin/env bash
# cmake --install into a fresh prefix, as a user would: the suite's programs and
# nothing else in bin/ (no debug file, in the prefix or as a program in the build's
# bin/), the installed programs still carry their settings block where brinst finds
# it, a manual page for each program and one for the class file, compressed as
# Debian's policy asks, each rendering without a warning and telling every option of
# the program's --help, and the examples under share/doc.
#
# Every program that the build puts in its bin/ is installed, or one the tests use.
#
# install_layout.sh BUILD_DIR SOURCE_DIR "PROGRAMS" "PROGRAMS WITH A SETTINGS BLOCK" \
#                   "THE TESTS' PROGRAMS"
set -euo pipefail
build=$1
source=$2
read -ra programs <<<"$3"
read -ra block_programs <<<"$4"
read -ra test_programs <<<"${5:-}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >"$work/install.log" || { cat "$work/install.log"; fail "cmake --install failed"; }

[ "$(ls -A "$prefix/bin" | sort)" = "$(printf '%s\n' "${programs[@]}" | sort)" ] ||
  fail "bin/ holds: $(ls -A "$prefix/bin" | tr '\n' ' '), not ${programs[*]}"
built=$(find "$build/bin" -maxdepth 1 -type f -perm /111 -printf '%f\n' | sort)
[ "$built" = "$(printf '%s\n' "${programs[@]}" "${test_programs[@]}" | sort)" ] ||
  fail "the build's bin/ holds $(tr '\n' ' ' <<<"$built")but installs only ${programs[*]} (brax_add_program makes a program that the install holds)"
for p in "${programs[@]}"; do
  [ -x "$prefix/bin/$p" ] || fail "$p is not executable"
  [ "$("$prefix/bin/$p" --version)" = "$p 3.16" ] || fail "$p --version: $("$prefix/bin/$p" --version)"
done
found=$(find "$prefix" -name '*.debug')
[ -z "$found" ] || fail "debug files installed: $found"
found=$(find "$build/bin" -maxdepth 1 -type f -name '*.debug')
[ -z "$found" ] || fail "debug files beside the programs in the build: $found"
found=$(find "$build/bin" -type f -name '*.debug' -perm /111)
[ -z "$found" ] || fail "executable debug files in the build: $found"
python3 "$source/tests/e2e/check_config_block.py" "${block_programs[@]/#/$prefix/bin/}" ||
  fail "an installed program lost its settings block"

# The pages of man/ and no others, each as gzip -9n makes it; a page for each program.
installed_pages=$(cd "$prefix/share/man" && ls -A man*/* | sort)
expected_pages=$(cd "$source/man" && for page in *; do echo "man${page##*.}/$page.gz"; done | sort)
[ "$installed_pages" = "$expected_pages" ] || fail "the pages installed: $installed_pages"
for page in "$source"/man/*; do
  gzip -9n -c "$page" | cmp -s - "$prefix/share/man/man${page##*.}/$(basename "$page").gz" ||
    fail "$(basename "$page") is not installed as gzip -9n compresses it"
done
for p in "${programs[@]}"; do
  [ -f "$prefix/share/man/man1/$p.1.gz" ] || fail "$p has no manual page"
done
for page in "$prefix"/share/man/man*/*; do
  name=$(basename "$page" .gz)
  warnings=$(zcat "$page" | groff -ww -z -man 2>&1) || fail "$name: groff failed"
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
for p in "${programs[@]}"; do
  page=$work/$p.1
  zcat "$prefix/share/man/man1/$p.1.gz" >"$page"
  for option in $("$prefix/bin/$p" --help | grep -oE '(^|[][ ,(|=])--?[a-z][a-z0-9-]*' |
                  sed 's/^[][ ,(|=]//' | sort -u); do
    grep -qF -- "$(sed 's/-/\\-/g' <<<"$option")" "$page" || fail "$p.1 does not tell $option"
  done
done

for example in "$source"/examples/*.txt; do
  cmp -s "$example" "$prefix/share/doc/brax/examples/$(basename "$example")" ||
    fail "$(basename "$example") is not installed under share/doc/brax/examples"
done
doc=$prefix/share/doc/brax
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' "$doc/copyright" ||
  fail "no machine-readable copyright file in share/doc/brax"
zcat "$doc/changelog.gz" | head -n 1 | grep -q "^brax ($(cut -d' ' -f2 <<<"$("$prefix/bin/brax" --version)")) " ||
  fail "the changelog's newest entry is not this version's"
echo "install layout: ok"
