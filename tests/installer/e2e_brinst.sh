#!/usr/bin/env bash
# End to end: brinst in a real terminal, started from another folder, records new
# colours and a printer code in the copies of the built executables beside it, which
# then start in those colours; programs it may not write end the run with the reason
# and a non-zero exit code; a killed recording, alone or beside a second one, leaves
# every executable either unchanged or fully patched.
#
# e2e_brinst.sh BIN_DIR PROGRAM...
set -euo pipefail
bin=$1
shift
programs=("$@")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/tmux_helpers.sh"

# A short folder name, so that the messages showing it fit on their rows.
work=$(mktemp -d /tmp/bi.XXXX)
trap 'cleanup_tmux; rm -rf "$work"' EXIT

# A folder holding copies of the executables, BRCHECK left out when asked.
fill_folder() {
  local folder=$1 skip=${2:-}
  rm -rf "$folder"
  mkdir -p "$folder"
  for p in "${programs[@]}"; do
    [ "$p" = "$skip" ] && continue
    cp -p "$bin/$p" "$folder/$p"
  done
}

# The offset of the one configuration block in a file (found by its colour bytes'
# neighbour, the marker, which this script reads from brinst's own block).
marker=$(printf 'C%sRNER=' 'O')
block_of() { # FILE -> the 86 bytes behind the marker, in hex
  python3 - "$1" "$marker" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
at = data.find(sys.argv[2].encode())
assert at >= 0 and data.find(sys.argv[2].encode(), at + 1) < 0
print(data[at + 7:at + 93].hex())
EOF
}

# --- 1. Record colours and a code, started from a folder without the suite ------------
folder=$work/s
fill_folder "$folder" brcheck
mkdir -p "$work/elsewhere"
start_pane rec "$work/elsewhere" "$(with_status "$work/rc.rec" "$folder/brinst")"
wait_for rec "Main Menu"
wait_for rec "Printer Control Symbols"
keys rec S
wait_for rec "Color Configuration Menu"
keys rec F4          # Plain text: green (2) -> cyan (3)
keys rec F10         # Frame: brown (6) -> light grey (7)
keys rec Escape
wait_for rec "Or you can:"
keys rec P
wait_for rec "Printer Configuration Menu"
keys rec End
keys rec , 9 Enter   # Elite Start 27,77 -> 27,77,9
keys rec Escape
keys rec R
wait_for rec "That's it."
screen=$(screen_of rec)
status=$(wait_status "$work/rc.rec")
# brcheck was not there to be recorded.
[ "$status" = 1 ] || fail "brinst ended with $status, not 1, with a program missing"
for p in "${programs[@]}"; do
  [ "$p" = brcheck ] && continue
  dos=$(echo "$p" | tr a-z A-Z).EXE
  grep -qF "$dos successfully reconfigured" <<<"$screen" || fail "no success message for $dos"
done
dos_folder=$(echo "C:$folder" | tr a-z/ 'A-Z\\')
grep -qF "BRCHECK.EXE not on $dos_folder --Can't find it." <<<"$screen" ||
  { echo "$screen"; fail "no missing-file message for BRCHECK.EXE"; }

expected_block=$(python3 - <<'EOF'
codes = [[27, 83, 0], [27, 84], [15], [18], [27, 77, 9], [27, 80], [], [], [12]]
out = bytes([3, 7, 0x60, 7, 0x87])
for c in codes:
    out += bytes([len(c)] + c + [255] * (8 - len(c)))
print(out.hex())
EOF
)
for p in "${programs[@]}"; do
  [ "$p" = brcheck ] && continue
  [ "$(block_of "$folder/$p")" = "$expected_block" ] || fail "$p holds another block"
  [ -x "$folder/$p" ] || fail "$p lost its execute permission"
done
echo "recorded: ok"

# --- 2. The programs start in the new colours -------------------------------------------
# Cyan foreground (BIOS 3) in the 16 ANSI colours or the exact CGA colour.
cyan='(\[[0-9;]*36[;m]|38;2;0;170;170)'
start_pane again "$folder" "$(with_status "$work/rc.again" ./brinst)"
wait_for again "Main Menu"
colours=$(colours_of again)
grep -qE "$cyan" <<<"$colours" || fail "brinst does not show the new plain colour"
keys again P
wait_for again "Printer Configuration Menu"
wait_for again "27,77,9"
keys again Escape
keys again Escape
[ "$(wait_status "$work/rc.again")" = 0 ] || fail "brinst did not end with 0"
for p in brax brroster; do
  [[ " ${programs[*]} " == *" $p "* ]] || continue
  start_pane "run-$p" "$folder" "exec ./$p"
  # The first screen may be slow to come on a busy machine: look for up to 10 s.
  for ((i = 0; i < 200; i++)); do
    grep -qE "$cyan" <<<"$(colours_of "run-$p")" && break
    sleep 0.05
  done
  grep -qE "$cyan" <<<"$(colours_of "run-$p")" || fail "$p does not start in the new plain colour"
  T kill-window -t "run-$p"
done
echo "new colours: ok"

# --- 3. SIGKILL while recording --------------------------------------------------------
# All four files, so that a kill can fall between two of them: a program not built
# yet is stood in for by a copy of brinst, which carries the same block.
for p in brax brcheck brroster; do
  if [[ " ${programs[*]} " != *" $p "* ]]; then
    cp -p "$bin/brinst" "$work/$p"
    programs+=("$p")
  fi
done
source_of() { if [ -e "$bin/$1" ]; then echo "$bin/$1"; else echo "$work/$1"; fi; }
fill_folder() {
  rm -rf "$1"
  mkdir -p "$1"
  for p in "${programs[@]}"; do cp -p "$(source_of "$p")" "$1/$p"; done
}
# Reference: what a whole recording of this change gives.
ref=$work/ref
fill_folder "$ref"
start_pane refrun "$ref" "exec ./brinst"
wait_for refrun "Main Menu"
keys refrun S
keys refrun F4
keys refrun Escape
keys refrun R
wait_for refrun "That's it."
wait_dead refrun

mixed=0 unchanged=0 patched=0 midwrite=0
for delay in 0 0.002 0.004 0.005 0.006 0.007 0.008 0.009 0.01 0.011 0.012 0.013 0.014 0.016 \
  0.018 0.02 0.025 0.03 0.04 0.06 0.1; do
  kill_dir=$work/kill
  fill_folder "$kill_dir"
  start_pane k "$kill_dir" "exec ./brinst"
  wait_for k "Main Menu"
  keys k S
  keys k F4
  keys k Escape
  wait_for k "Or you can:"
  pid=$(T display -p -t k '#{pane_pid}')
  T send-keys -t k R
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  wait_dead k
  T kill-window -t k
  # A copy left beside a file shows that the kill came while that file was written.
  if compgen -G "$kill_dir/.*.brinst-*" >/dev/null; then midwrite=$((midwrite + 1)); fi
  states=""
  for p in "${programs[@]}"; do
    if cmp -s "$kill_dir/$p" "$(source_of "$p")"; then
      states+="u"
    elif cmp -s "$kill_dir/$p" "$ref/$p"; then
      states+="p"
    else
      fail "after a kill at ${delay}s $p is neither unchanged nor fully patched"
    fi
    "$kill_dir/$p" --version >/dev/null || fail "$p no longer starts after a kill at ${delay}s"
    [ -x "$kill_dir/$p" ] || fail "$p lost its permissions"
  done
  case $states in
    *u*p* | *p*u*) mixed=$((mixed + 1)) ;;
    *p*) patched=$((patched + 1)) ;;
    *) unchanged=$((unchanged + 1)) ;;
  esac
  # The patched brinst still starts on the terminal.
  start_pane s "$kill_dir" "exec ./brinst"
  wait_for s "Main Menu"
  T kill-window -t s
done
echo "killed runs: $unchanged unchanged, $mixed part-way, $patched complete," \
  "$midwrite of them while a file was being written: ok"

# --- 4. Programs that may not be written -------------------------------------------------
# As an unprivileged user on a suite that root installed, and where the host allows it
# on a read-only mount. Either way the file and the reason come before the run-time
# report, the exit code is that report's, and nothing changes.
record_colour() { # PANE: one colour changed, then R
  wait_for "$1" "Main Menu"
  keys "$1" S
  keys "$1" F4
  keys "$1" Escape
  wait_for "$1" "Or you can:"
  keys "$1" R
}
locked=$work/locked
fill_folder "$locked"
chmod 755 "$work" "$locked"
unwritable_case() { # NAME REASON COMMAND...
  local name=$1 reason=$2
  shift 2
  start_pane "$name" "$locked" "$(with_status "$work/rc.$name" "$(printf '%q ' "$@")")"
  record_colour "$name"
  local status
  status=$(wait_status "$work/rc.$name")
  wait_for "$name" "Runtime error 5"
  local screen
  screen=$(screen_of "$name")
  grep -qF "Can't write $locked/brax: $reason" <<<"$screen" ||
    fail "$name: no line naming the file and the reason"
  grep -qF "Runtime error 5" <<<"$screen" || fail "$name: no run-time error report"
  [ "$(grep -nF "Can't write" <<<"$screen" | cut -d: -f1)" -lt \
    "$(grep -nF "Runtime error 5" <<<"$screen" | cut -d: -f1)" ] ||
    fail "$name: the reason does not come first"
  [ "$status" = 5 ] || fail "$name: brinst ended with $status, not 5"
  for p in "${programs[@]}"; do
    cmp -s "$locked/$p" "$(source_of "$p")" || fail "$name: $p was changed"
  done
  ! compgen -G "$locked/.*.brinst-*" >/dev/null || fail "$name: a copy was left behind"
  echo "$name: ok"
}
as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups)
if "${as_nobody[@]}" true 2>/dev/null; then
  unwritable_case nobody "Permission denied" "${as_nobody[@]}" ./brinst
else
  echo "unprivileged user: setpriv cannot change the user here, not tried"
fi
if unshare -m sh -c "mount --bind '$locked' '$locked' && mount -o remount,ro,bind '$locked'" \
  2>/dev/null; then
  unwritable_case readonly "Read-only file system" unshare -m sh -c \
    "mount --bind '$locked' '$locked' && mount -o remount,ro,bind '$locked' && cd '$locked' && exec ./brinst"
else
  echo "read-only mount: not allowed here, not tried"
fi

# --- 5. Two installers at once, one of them killed --------------------------------------
# The second waits for the first (or the first for it); whichever is killed, every
# program is one whole recording or the other and still starts, and the survivor
# reports each program recorded.
refB=$work/refB
fill_folder "$refB"
start_pane refb "$refB" "exec ./brinst"
wait_for refb "Main Menu"
keys refb S
keys refb F3         # Plain text: green (2) -> blue (1)
keys refb Escape
keys refb R
wait_for refb "That's it."
both_states=""
# R goes to A first: killing A hits the one that records first (at a time after the
# keys), killing B the one that waits and then records over A's programs (at a time
# after A ended).
for run in "A 0" "A 0.003" "A 0.01" "A 0.03" "B 0" "B 0.01" "B 0.02" "B 0.04"; do
  read -r victim delay <<<"$run"
  survivor=$([ "$victim" = A ] && echo B || echo A)
  pair=$work/pair
  fill_folder "$pair"
  rm -f "$work/rc.A" "$work/rc.B"
  start_pane A "$pair" "$(with_status "$work/rc.A" ./brinst)"
  start_pane B "$pair" "$(with_status "$work/rc.B" ./brinst)"
  for w in A B; do wait_for "$w" "Main Menu"; keys "$w" S; done
  keys A F4
  keys B F3
  for w in A B; do keys "$w" Escape; wait_for "$w" "Or you can:"; done
  # The victim's own process, not the shell that writes its status.
  pid=$(pgrep -P "$(T display -p -t "$victim" '#{pane_pid}')" brinst)
  T send-keys -t A R \; send-keys -t B R
  [ "$victim" = A ] || wait_status "$work/rc.A" >/dev/null
  sleep "$delay"
  kill -KILL "$pid" 2>/dev/null || true
  status=$(wait_status "$work/rc.$survivor")
  # The status can come before tmux has drawn the last screen.
  wait_for "$survivor" "That's it."
  screen=$(screen_of "$survivor")
  [ "$status" = 0 ] || fail "the surviving installer ended with $status after a kill at ${delay}s"
  for p in "${programs[@]}"; do
    dos=$(echo "$p" | tr a-z A-Z).EXE
    grep -qF "$dos successfully reconfigured" <<<"$screen" ||
      fail "the survivor did not record $dos after a kill at ${delay}s"
  done
  T kill-window -t A
  T kill-window -t B
  states=""
  for p in "${programs[@]}"; do
    if cmp -s "$pair/$p" "$ref/$p"; then
      states+="A"
    elif cmp -s "$pair/$p" "$refB/$p"; then
      states+="B"
    elif cmp -s "$pair/$p" "$(source_of "$p")"; then
      states+="-"
    else
      fail "after two installers and a kill of $victim at ${delay}s $p is no whole recording"
    fi
    block_of "$pair/$p" >/dev/null || fail "$p lost its block"
    "$pair/$p" --version >/dev/null || fail "$p no longer starts after a kill at ${delay}s"
  done
  # The survivor recorded every program after the victim or before it, so none is
  # left as it was.
  [[ $states != *-* ]] || fail "a program is unchanged although $survivor recorded it"
  both_states+=" $victim:$states"
done
echo "two installers, one killed: who was killed and what each program holds (A, B):" \
  "$both_states: ok"
# The next run that records removes what a killed run left beside the programs.
[ -e "$pair/.brax.brinst-Kd8e2x" ] || cp "$pair/brax" "$pair/.brax.brinst-Kd8e2x"
start_pane tidy "$pair" "$(with_status "$work/rc.tidy" ./brinst)"
record_colour tidy
[ "$(wait_status "$work/rc.tidy")" = 0 ] || fail "the tidying run did not end with 0"
! compgen -G "$pair/.*.brinst-*" >/dev/null || fail "copies of killed runs are still there"
echo "copies of killed runs removed: ok"
