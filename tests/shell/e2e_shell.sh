#!/usr/bin/env bash
# End to end: the shell step in a real terminal. The child shell sees PROMPT marked
# with an asterisk, EXIT brings back the screen cell for cell, our own PROMPT stays
# as it was, and a COMSPEC naming a missing program sounds the alert.
#
# e2e_shell.sh PROBE [BRAX CLASS_FILE]: the probe (a small program that steps out as
# the grading program's main menu does) and, when given, brax itself.
set -euo pipefail
probe=$1
brax=${2:-}
class=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../installer/tmux_helpers.sh"
work=$(mktemp -d /tmp/bs.XXXX)
trap 'cleanup_tmux; rm -rf "$work"' EXIT
cp "$probe" "$work/probe"
if [ -n "$brax" ]; then
  cp "$brax" "$work/brax"
  cp "$class" "$work/class.txt"
fi

message="To return to BRAX, type EXIT and press <Enter>"

# step_out NAME: Z, the message, a command that shows the child's PROMPT and COMSPEC,
# and exit.
step_out() {
  local name=$1 expect=$2
  keys "$name" Z
  wait_for "$name" "$message"
  local first=${LAST_SCREEN%%$'\n'*}
  [ "$first" = "$(printf '%17s' '')$message" ] || fail "message line is \"$first\""
  # Typed only at the shell's prompt: what is typed before the program hands the
  # terminal over is type-ahead, which never reaches the shell.
  wait_for "$name" 'sh$'
  keys "$name" -l 'echo "P=[$PROMPT] C=[${COMSPEC-unset}]"'
  keys "$name" Enter
  wait_for "$name" "P=[$expect] C=[unset]"
  # A command in the child shell starts with no signal ignored or blocked.
  keys "$name" -l 'grep -E "^Sig(Ign|Blk)" /proc/self/status | tr -d "\t\n"; echo'
  keys "$name" Enter
  wait_for "$name" "SigBlk:"
  [[ $LAST_SCREEN == *"SigBlk:0000000000000000SigIgn:0000000000000000"* ]] ||
    fail "the child's command does not start with every signal at its default"
  keys "$name" -l exit
  keys "$name" Enter
  wait_for "$name" "$ready"
}

# check PROGRAM READY: the whole story for one program; READY is a text of its menu.
check() {
  local cmd=$1
  ready=$2
  # --- With PROMPT set
  start_pane p "$work" "$(with_status "$work/rc.p" \
    "env -u COMSPEC PROMPT='\$p\$g' SHELL=/bin/sh PS1='sh\$ ' $cmd")"
  wait_for p "$ready"
  sleep 0.3
  local before after
  before=$(colours_of p)
  step_out p '*$p$g'
  sleep 0.3
  after=$(colours_of p)
  [ "$before" = "$after" ] ||
    { diff <(echo "$before") <(echo "$after") >&2; fail "$cmd: the menu did not come back"; }
  # Our own PROMPT is unchanged: the second step out marks it once, not twice.
  step_out p '*$p$g'
  sleep 0.3
  [ "$before" = "$(colours_of p)" ] || fail "$cmd: the menu did not come back the second time"
  keys p Q
  [ "$(wait_status "$work/rc.p")" = 0 ] || fail "$cmd did not end with 0"
  T kill-window -t p
  echo "$cmd: marked prompt and menu back: ok"

  # --- Without PROMPT
  start_pane n "$work" "$(with_status "$work/rc.n" \
    "env -u COMSPEC -u PROMPT SHELL=/bin/sh PS1='sh\$ ' $cmd")"
  wait_for n "$ready"
  step_out n '*$n$g'
  keys n Q
  wait_status "$work/rc.n" >/dev/null
  T kill-window -t n
  echo "$cmd: default prompt: ok"

  # --- A COMSPEC that names a missing program
  start_pane f "$work" "$(with_status "$work/rc.f" \
    "env COMSPEC='C:\\NO\\SUCH.EXE' SHELL=/bin/sh $cmd")"
  wait_for f "$ready"
  sleep 0.3
  before=$(colours_of f)
  T set-option -w -t f monitor-bell on
  keys f Z
  sleep 1.5   # the alert takes about 1.9 seconds from its start
  wait_for f "$ready"
  sleep 0.6
  [ "$(T display -p -t f '#{window_bell_flag}')" = 1 ] || fail "$cmd: no alert"
  [ "$before" = "$(colours_of f)" ] || fail "$cmd: the menu did not come back after the failed start"
  keys f Q
  [ "$(wait_status "$work/rc.f")" = 0 ] || fail "$cmd did not end with 0"
  T kill-window -t f
  rm -f "$work"/rc.*
  echo "$cmd: failed start sounds the alert: ok"
}

check ./probe "Z  step out to the shell"
if [ -n "$brax" ]; then
  check "./brax class.txt" "Weight scores &/or omit some"
fi
