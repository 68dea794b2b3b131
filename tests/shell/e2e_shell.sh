#!/usr/bin/env bash
# End to end: the shell step in a real terminal. The child shell sees PROMPT marked
# with an asterisk, EXIT brings back the screen cell for cell, our own PROMPT stays
# as it was, and a shell that cannot be started sounds the alert.
#
# e2e_shell.sh PROBE
set -euo pipefail
probe=$1
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../installer/tmux_helpers.sh"
work=$(mktemp -d /tmp/bs.XXXX)
trap 'cleanup_tmux; rm -rf "$work"' EXIT
cp "$probe" "$work/probe"

message="To return to BRAX, type EXIT and press <Enter>"

# step_out NAME: Z, the message, a command that shows the child's PROMPT and COMSPEC,
# and exit.
step_out() {
  local name=$1 expect=$2
  keys "$name" Z
  wait_for "$name" "$message"
  local first
  first=$(screen_of "$name" | head -1)
  [ "$first" = "$(printf '%17s' '')$message" ] || fail "message line is \"$first\""
  keys "$name" -l 'echo "P=[$PROMPT] C=[${COMSPEC-unset}]"'
  keys "$name" Enter
  wait_for "$name" "P=[$expect] C=[unset]"
  keys "$name" -l exit
  keys "$name" Enter
  wait_for "$name" "Z  step out to the shell"
}

# --- With PROMPT set --------------------------------------------------------------------
start_pane p "$work" "$(with_status "$work/rc.p" \
  "env -u COMSPEC PROMPT='\$p\$g' SHELL=/bin/sh PS1='sh\$ ' ./probe")"
wait_for p "Z  step out to the shell"
before=$(colours_of p)
step_out p '*$p$g'
sleep 0.3
after=$(colours_of p)
[ "$before" = "$after" ] || { diff <(echo "$before") <(echo "$after") >&2; fail "the menu did not come back"; }
# Our own PROMPT is unchanged: the second step out marks it once, not twice.
step_out p '*$p$g'
[ "$before" = "$(colours_of p)" ] || fail "the menu did not come back the second time"
keys p Q
[ "$(wait_status "$work/rc.p")" = 0 ] || fail "the probe did not end with 0"
echo "marked prompt and menu back: ok"

# --- Without PROMPT -----------------------------------------------------------------------
start_pane n "$work" "$(with_status "$work/rc.n" \
  "env -u COMSPEC -u PROMPT SHELL=/bin/sh PS1='sh\$ ' ./probe")"
wait_for n "Z  step out to the shell"
step_out n '*$n$g'
keys n Q
wait_status "$work/rc.n" >/dev/null
echo "default prompt: ok"

# --- A shell that cannot be started -------------------------------------------------------
start_pane f "$work" "$(with_status "$work/rc.f" \
  "env -u COMSPEC SHELL=/no/such/shell ./probe")"
wait_for f "Z  step out to the shell"
before=$(colours_of f)
T set-option -w -t f monitor-bell on
keys f Z
sleep 1.5   # the alert takes about 1.9 seconds from its start
wait_for f "Z  step out to the shell"
sleep 0.6
[ "$(T display -p -t f '#{window_bell_flag}')" = 1 ] || fail "no alert"
[ "$before" = "$(colours_of f)" ] || fail "the menu did not come back after the failed start"
keys f Q
[ "$(wait_status "$work/rc.f")" = 0 ] || fail "the probe did not end with 0"
echo "failed start sounds the alert: ok"
