#!/usr/bin/env bash
# The Debian package as a user gets it: cpack makes brax_*.deb from the build, Debian's
# checker (lintian) finds no error and no warning in it, its control fields name the
# maintainer, the computed library dependencies, the font and the spooler's client;
# unpacked into a fresh root, the programs answer, every manual page renders, brinst
# recolours the installed copies, after which brax starts in the new colours, and a
# report it prints becomes a PDF page through the installed brprint.
#
# package_deb.sh BUILD_DIR SOURCE_DIR "PROGRAMS WITH A SETTINGS BLOCK"
set -euo pipefail
build=$1
source=$2
read -ra block_programs <<<"$3"
here=$(cd "$(dirname "$0")" && pwd)
source "$source/tests/installer/tmux_helpers.sh"
work=$(mktemp -d /tmp/pk.XXXX)
trap 'cleanup_tmux; rm -rf "$work"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/brax_*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "no brax_*.deb: $(ls "$work/out")"
deb=${debs[0]}

# An override would be in usr/share/lintian/overrides/brax, each with its reason beside
# it; lintian then prints no tag for it.
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
  { cat "$work/lintian.log"; fail "lintian failed"; }
! grep -E '^[EW]: ' "$work/lintian.log" || fail "lintian reports the lines above"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = brax ] || fail "Package: $(field Package)"
[ "$(field Section)" = education ] || fail "Section: $(field Section)"
maintainer=$(sed -n 's/^BRAX_MAINTAINER:STRING=//p' "$build/CMakeCache.txt")
[ "$(field Maintainer)" = "$maintainer" ] || fail "Maintainer: $(field Maintainer), not $maintainer"
depends=$(field Depends)
grep -q "\bfonts-dejavu-core\b" <<<"$depends" || fail "Depends lacks the font: $depends"
[ "$(field Recommends)" = cups-client ] || fail "Recommends: $(field Recommends)"
listing=$(dpkg-deb -c "$deb")
grep -q '\.debug$' <<<"$listing" && fail "the package holds debug files"

root=$work/root
dpkg -x "$deb" "$root"
bin=$root/usr/bin

# Computed dependencies: the package of every shared library an installed program
# needs itself is named, with a version.
owner() { # LIBRARY PATH -> its package
  local path=$1 candidate
  for candidate in "$path" "$(realpath "$path")" "${path#/usr}" "/usr$path"; do
    dpkg -S "$candidate" 2>/dev/null | sed -n '1s/:.*//p' | grep . && return 0
  done
  return 1
}
for p in "$bin"/*; do
  loaded=$(ldd "$p")
  for needed in $(readelf -d "$p" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p'); do
    # A library is "NAME => PATH (address)"; the dynamic loader itself is "PATH (address)".
    library=$(sed -n -e "s|^[[:space:]]*$needed => \(/[^ ]*\) .*|\1|p" \
                     -e "s|^[[:space:]]*\(/[^ ]*/$needed\) (.*|\1|p" <<<"$loaded" | head -n 1)
    [ -n "$library" ] || fail "$(basename "$p") needs $needed, which is not found"
    package=$(owner "$library") || fail "no package holds $library"
    grep -qF ", $package (>= " <<<", $depends" ||
      fail "$(basename "$p") needs $needed, but Depends does not name $package: $depends"
  done
done
for p in "$bin"/*; do
  [ "$("$p" --version)" = "$(basename "$p") 3.16" ] || fail "installed $(basename "$p") --version"
  [ -f "$root/usr/share/man/man1/$(basename "$p").1.gz" ] || fail "$(basename "$p") has no manual page"
done
for page in "$root"/usr/share/man/man*/*; do
  out=$(MANWIDTH=80 man -l --warnings "$page" 2>"$work/warnings")
  [ ! -s "$work/warnings" ] && [ -n "$out" ] || fail "$(basename "$page"): $(cat "$work/warnings")"
done
class=$root/usr/share/doc/brax/examples/biology.txt
[ -f "$class" ] || fail "no examples in the package"

# brinst on the installed copies: Plain text green -> cyan, recorded.
start_pane rec "$bin" "$(with_status "$work/rc.rec" env BRAX_PRINTER= ./brinst)"
wait_for rec "Main Menu"
keys rec S
wait_for rec "Color Configuration Menu"
keys rec F4
keys rec Escape
wait_for rec "Or you can:"
keys rec R
wait_for rec "That's it."
screen=$(screen_of rec)
[ "$(wait_status "$work/rc.rec")" = 0 ] || fail "brinst ended with $(cat "$work/rc.rec")"
for p in "${block_programs[@]^^}"; do
  grep -qF "$p.EXE successfully reconfigured" <<<"$screen" || fail "no success line for $p.EXE"
done

# brax, the installed copy, started from an unrelated folder on the installed example,
# prints the unweighted table, and the installed brprint puts it on a page with the
# font the package depends on.
cyan='(\[[0-9;]*36[;m]|38;2;0;170;170)'
mkdir "$work/elsewhere"
start_pane run "$work/elsewhere" \
  "$(with_status "$work/rc.run" env BRAX_PRINTER= "$bin/brax" "$class" -o report.txt)"
wait_for run "Main Menu"
grep -qE "$cyan" <<<"$(colours_of run)" || fail "the installed brax does not start in the new colour"
keys run u
wait_for run "(Print will go to REPORT.TXT)"
keys run p
wait_for run "Main Menu"
keys run q
[ "$(wait_status "$work/rc.run")" = 0 ] || fail "brax ended with $(cat "$work/rc.run")"
"$bin/brprint" "$work/elsewhere/report.txt" -o "$work/report.pdf" || fail "brprint failed"
pdffonts "$work/report.pdf" | grep -q DejaVuSansMono || fail "the PDF is not drawn in DejaVu Sans Mono"
pdftotext "$work/report.pdf" - | grep -q "Biology 101" || fail "the PDF lacks the class title"
echo "package $(basename "$deb"): ok"
