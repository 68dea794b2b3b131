# Helpers for the end-to-end tests: a tmux server of our own, 80 x 25 panes, and
# waiting for texts on the screen.
#
# Set before sourcing: none. Defines SOCKET and the functions below.

SOCKET="brax-e2e-$$-$RANDOM"
T() { tmux -L "$SOCKET" "$@"; }

fail() {
  echo "FAIL: $*" >&2
  if [ -n "${LAST_SCREEN:-}" ]; then
    echo "--- screen ---" >&2
    echo "$LAST_SCREEN" >&2
  fi
  exit 1
}

cleanup_tmux() { T kill-server 2>/dev/null || true; }

# start_pane NAME FOLDER COMMAND...: a window of 80 x 25 running the command; the pane
# stays after the command ends so that its last screen can still be read.
start_pane() {
  local name=$1 folder=$2
  shift 2
  if ! T has-session 2>/dev/null; then
    T -f /dev/null new-session -d -s keep -x 80 -y 25 "sleep 100000"
    T set-option -g remain-on-exit on
    T set-option -g default-terminal "${E2E_TERM:-xterm-256color}"
  fi
  T new-window -d -n "$name" -c "$folder" "$@"
  T resize-window -t "$name" -x 80 -y 25 2>/dev/null || true
}

# screen_of NAME: the pane's text, also kept in LAST_SCREEN (which fail shows) when
# called outside a pipeline or $(...). It is written at once: echo would write it a
# line at a time, and a reader that has seen enough (head -1, grep -q) and left would
# end the writer by SIGPIPE, which pipefail and set -e turn into a silent failure.
screen_of() { LAST_SCREEN=$(T capture-pane -p -t "$1"); cat <<<"$LAST_SCREEN"; }
colours_of() { local c; c=$(T capture-pane -p -e -t "$1"); cat <<<"$c"; }

# wait_for NAME TEXT [SECONDS]: until TEXT shows in the pane.
wait_for() {
  local name=$1 text=$2 limit=${3:-10} i
  for ((i = 0; i < limit * 20; i++)); do
    LAST_SCREEN=$(T capture-pane -p -t "$name")
    [[ $LAST_SCREEN == *"$text"* ]] && return 0
    sleep 0.05
  done
  fail "\"$text\" did not show in $name"
}

# wait_dead NAME: until the pane's command has ended. tmux may learn that late or never:
# built with utempter it can miss a SIGCHLD, leaving the command a zombie and the pane
# alive or without a status (the exit status itself comes from a file, see with_status).
# So the command's own process is watched as well, and tmux is nudged to reap it.
wait_dead() {
  local name=$1 limit=${2:-10} i pid state
  pid=$(T display -p -t "$name" '#{pane_pid}' || true)
  for ((i = 0; i < limit * 20; i++)); do
    [ "$(T display -p -t "$name" '#{pane_dead}')" = 1 ] && return 0
    state=$(sed 's/.*) //; s/ .*//' "/proc/${pid:-0}/stat" 2>/dev/null || true)
    if [ -z "$state" ] || [ "$state" = Z ]; then
      kill -CHLD "$(T display -p '#{pid}')" 2>/dev/null || true
      return 0
    fi
    sleep 0.05
  done
  fail "$name did not end"
}

# with_status FILE COMMAND: the command line that runs the rest and writes its exit status.
with_status() { local file=$1; shift; echo "$*; echo \$? > $file"; }
# wait_status FILE: the exit status written by a with_status command line.
wait_status() {
  local file=$1 i
  for ((i = 0; i < 200; i++)); do
    if [ -s "$file" ]; then cat "$file"; return 0; fi
    sleep 0.05
  done
  fail "no exit status in $file"
}

keys() { local name=$1; shift; T send-keys -t "$name" "$@"; sleep 0.15; }
