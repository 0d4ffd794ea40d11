#!/bin/bash
# Under scripts/with-x-session: the way to the "Keyboard Shortcuts" window in the real programs.
# Ctrl+, in the onboarding window of a first start opens it; after the real zenquill-installer has
# installed and started Zenquill, Ctrl+, in the activity window opens it, and the application menu
# entry the installer wrote (valid by desktop-file-validate) starts a second copy through its
# "Keyboard Shortcuts" action, which hands the request to the first copy and ends: the window
# opens again in the first copy.
#   keyboard-shortcuts-x11.sh BUILD_DIR
set -u
B=$1
T=$(mktemp -d)
PIDS=()
alive() { [ -d "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
# The copies this test started are gone before it ends: the next test may grab the same chords.
cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
  for p in "${PIDS[@]}"; do
    for _ in $(seq 50); do alive "$p" || break; sleep 0.1; done
    alive "$p" && kill -KILL "$p" 2>/dev/null
  done
  wait 2>/dev/null
  rm -rf "$T"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$T"/*.out; do echo "---- $f"; cat "$f"; done
  exit 1
}

use_home() {  # use_home NAME [hasSeenOnboarding]
  export HOME=$T/$1 XDG_CONFIG_HOME=$T/$1/.config XDG_DATA_HOME=$T/$1/.local/share
  export XDG_STATE_HOME=$T/$1/.local/state XDG_CACHE_HOME=$T/$1/.cache XDG_RUNTIME_DIR=$T/$1/run
  mkdir -p "$HOME/Applications" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Zenquill"
  chmod 700 "$XDG_RUNTIME_DIR"
  if [ -n "${2:-}" ]; then
    cat > "$XDG_CONFIG_HOME/Zenquill/preferences.json" <<J
{"values": {"hasSeenOnboarding": {"type":"bool","value":true},
 "zq.hasSeenPostOnboardingTooltip": {"type":"bool","value":true}}}
J
  fi
}

# The first visible window of process $1 named exactly $2, waited for.
window_of() {
  local w
  for _ in $(seq 100); do
    w=$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
no_window_of() {
  for _ in $(seq 50); do
    [ -z "$(xdotool search --all --onlyvisible --pid "$1" --name "^$2\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}
# Puts window $1 in front and presses Ctrl+, in it.
press_settings_key() {
  for _ in $(seq 30); do
    xdotool windowactivate --sync "$1" 2>/dev/null
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && break
    sleep 0.1
  done
  xdotool key --clearmodifiers ctrl+comma
}

# 1. A first start: onboarding opens, and Ctrl+, there opens the shortcuts.
use_home first
"$B/app/main/zenquill" > "$T/onboarding.out" 2>&1 &
PIDS+=($!)
ONBOARDING=$(window_of "$!" "Zenquill") || fail "no onboarding window"
press_settings_key "$ONBOARDING"
window_of "${PIDS[0]}" "Keyboard Shortcuts" > /dev/null || fail "Ctrl+, in onboarding opened no Keyboard Shortcuts window"
kill "${PIDS[0]}"
wait "${PIDS[0]}" 2>/dev/null

# 2. Installed by the real installer, which writes the application menu entry.
use_home installed seen
DIST="$T/Zenquill Installer"
cp -a "$B/distribution" "$DIST" || fail "no distribution folder in $B"
PROGRAM=$HOME/Applications/Zenquill.app/bin/zenquill
"$DIST/zenquill-installer" > "$T/installer.out" 2>&1 || fail "the installer failed"
FIRST=$(pgrep -u "$(id -u)" -f "^$PROGRAM\$" | head -1)
[ -n "$FIRST" ] || fail "the installer started no zenquill"
PIDS+=("$FIRST")
ENTRY=$XDG_DATA_HOME/applications/ai.zenquill.mac.desktop
[ -f "$ENTRY" ] || fail "no application menu entry at $ENTRY"
desktop-file-validate "$ENTRY" > "$T/validate.out" 2>&1 || fail "the entry is not valid: $(cat "$T/validate.out")"

ACTIVITY=$(window_of "$FIRST" "Activity") || fail "no activity window"
press_settings_key "$ACTIVITY"
SHORTCUTS=$(window_of "$FIRST" "Keyboard Shortcuts") || fail "Ctrl+, in the activity window opened nothing"
# Closed by the window manager (openbox: Alt+F4), then asked for from the application menu.
xdotool windowactivate --sync "$SHORTCUTS" 2>/dev/null
xdotool key --clearmodifiers alt+F4
no_window_of "$FIRST" "Keyboard Shortcuts" || fail "the Keyboard Shortcuts window did not close"

# The action's Exec line (the installed path holds no blank, so splitting at blanks is enough).
ACTION_EXEC=$(awk '/^\[Desktop Action KeyboardShortcuts\]/{a=1} a && /^Exec=/{sub(/^Exec=/,""); print; exit}' "$ENTRY")
[ -n "$ACTION_EXEC" ] || fail "the entry has no Keyboard Shortcuts action: $(cat "$ENTRY")"
read -r -a ARGV <<< "$ACTION_EXEC"
timeout 20 "${ARGV[@]}" > "$T/second.out" 2>&1
STATUS=$?
[ $STATUS -eq 0 ] || fail "the second copy exited with $STATUS"
window_of "$FIRST" "Keyboard Shortcuts" > /dev/null || fail "the action opened no window in the first copy"
[ "$(pgrep -u "$(id -u)" -f "^$PROGRAM( |\$)" | wc -l)" -eq 1 ] || fail "more than one copy runs"
echo "PASS"
