#!/bin/bash
# Under scripts/with-x-session: the real zenquill-installer, run from the distribution folder the
# build assembles (copied to a folder whose name has a space), in a temporary home that holds an
# Applications folder. The first run installs, writes the autostart entry, starts the real
# zenquill and verifies it by process id; a second run stops that copy, replaces the bundle and
# starts it again. Both exit 0 with a complete log; a run with no bundle beside it exits 1.
#   installer-x11.sh BUILD_DIR
set -u
B=$1
T=$(mktemp -d)
STARTED=()
cleanup() {
  for p in "${STARTED[@]}"; do kill "$p" 2>/dev/null; done
  rm -rf "$T"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  for f in "$T"/run*.out "$XDG_STATE_HOME/Zenquill/ZenquillInstaller.log"; do echo "---- $f"; cat "$f"; done
  exit 1
}

export HOME=$T/home XDG_CONFIG_HOME=$T/home/.config XDG_DATA_HOME=$T/home/.local/share
export XDG_STATE_HOME=$T/home/.local/state XDG_CACHE_HOME=$T/home/.cache XDG_RUNTIME_DIR=$T/run
export ZQ_INSTALLER_SYSTEM_PREFIX=$T/opt
mkdir -p "$HOME/Applications" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Zenquill"
chmod 700 "$XDG_RUNTIME_DIR"
# No onboarding window and no backend calls that matter: the program only has to run.
cat > "$XDG_CONFIG_HOME/Zenquill/preferences.json" <<J
{"values": {"hasSeenOnboarding": {"type":"bool","value":true},
 "zq.hasSeenPostOnboardingTooltip": {"type":"bool","value":true}}}
J
DIST="$T/Zenquill Installer"
cp -a "$B/distribution" "$DIST" || fail "no distribution folder in $B"
# The bundle's program ships without its debug information, which stays in the build folder under
# the name the program carries in its debug link.
SECTIONS=$(readelf -S --wide "$DIST/Zenquill.app/bin/zenquill") || fail "the bundle's program is no ELF file"
grep -qE '\.debug_|\.symtab' <<<"$SECTIONS" && fail "the bundle's program is not stripped"
LINK=$(readelf --string-dump=.gnu_debuglink "$DIST/Zenquill.app/bin/zenquill" 2>/dev/null | awk '/\[ *0\]/ {print $3}')
[ "$LINK" = zenquill.debug ] || fail "the bundle's program names no debug file (debug link: '$LINK')"
readelf -S --wide "$B/distribution-debug/$LINK" | grep -q '\.debug_info' || fail "no debug information in $B/distribution-debug/$LINK"
APP=$HOME/Applications/Zenquill.app
PROGRAM=$APP/bin/zenquill
LOG=$XDG_STATE_HOME/Zenquill/ZenquillInstaller.log

# Processes of this user running the installed program.
running_installed() {
  local link pid
  for link in $(find /proc -mindepth 2 -maxdepth 2 -path '/proc/[0-9]*/exe' -lname "$PROGRAM" 2>/dev/null); do
    pid=${link#/proc/}
    pid=${pid%/exe}
    [ "$(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null)" = Z ] || echo "$pid"
  done
}

run_installer() {  # run_installer N
  "$DIST/zenquill-installer" > "$T/run$1.out" 2>&1
  local status=$?
  [ $status -eq 0 ] || fail "run $1 exited with $status"
  grep -q "^Application launched successfully$" "$T/run$1.out" || fail "run $1 did not report the launch"
  grep -q "^Exiting installer now$" "$T/run$1.out" || fail "run $1 did not exit through its end"
  # The log's last record is the last one the run made.
  tail -1 "$LOG" | grep -q "] loadLaunchAgent() autostart entry in place at .*; the desktop starts Zenquill from it at login, nothing is loaded now$" || fail "run $1: log incomplete"
}

# Without a bundle beside it the installer fails, says so by its status, and its last record is
# in the log.
mkdir -p "$T/empty"
cp "$DIST/zenquill-installer" "$T/empty/"
"$T/empty/zenquill-installer" > "$T/run0.out" 2>&1
[ $? -eq 1 ] || fail "a run without a payload did not exit with 1"
grep -q "^Installation failed: Zenquill.app payload could not be located.$" "$T/run0.out" || fail "run 0 output"
tail -1 "$LOG" | grep -q "] copyApplication() failed: payload not found$" || fail "run 0: log incomplete"

run_installer 1
PIDS=$(running_installed)
[ "$(echo "$PIDS" | wc -w)" -eq 1 ] || fail "expected one running zenquill after run 1, found: $PIDS"
PID1=$PIDS
STARTED+=("$PID1")
grep -q "verifyZenquillLaunch() found 1 Zenquill process(es) running" "$LOG" || fail "run 1 not verified"
grep -qFx "Exec=$PROGRAM" "$XDG_CONFIG_HOME/autostart/ai.zenquill.mac.desktop" || fail "autostart entry: $(cat "$XDG_CONFIG_HOME/autostart/ai.zenquill.mac.desktop")"
cmp -s "$DIST/Zenquill.app/bin/zenquill" "$PROGRAM" || fail "installed program differs from the payload"
# The distribution carries the icon; the person's icon theme gets it under the entries' Icon name.
ICON=$XDG_DATA_HOME/icons/hicolor/scalable/apps/ai.zenquill.mac.svg
cmp -s "$DIST/Zenquill.app/share/icons/hicolor/scalable/apps/ai.zenquill.mac.svg" "$ICON" || fail "no icon at $ICON"
for entry in "$XDG_CONFIG_HOME/autostart/ai.zenquill.mac.desktop" "$XDG_DATA_HOME/applications/ai.zenquill.mac.desktop"; do
  grep -qFx "Icon=ai.zenquill.mac" "$entry" || fail "no Icon in $entry"
  desktop-file-validate "$entry" > "$T/validate.out" 2>&1 || fail "$entry is not valid: $(cat "$T/validate.out")"
done

run_installer 2
grep -q "terminateRunningZenquillInstances() requesting terminate PID $PID1$" "$LOG" || fail "run 2 did not stop $PID1"
grep -q "force terminate" "$LOG" && fail "run 2 had to kill the first copy"
[ -d "/proc/$PID1" ] && [ "$(awk '{print $3}' "/proc/$PID1/stat")" != Z ] && fail "the first copy still runs"
PIDS=$(running_installed)
[ "$(echo "$PIDS" | wc -w)" -eq 1 ] || fail "expected one running zenquill after run 2, found: $PIDS"
PID2=$PIDS
STARTED+=("$PID2")
[ "$PID2" != "$PID1" ] || fail "run 2 did not start a new copy"
ls -A "$HOME/Applications" | grep -qv '^Zenquill.app$' && fail "left over beside the bundle: $(ls -A "$HOME/Applications")"
echo "PASS: installed, started $PID1; reinstalled, stopped it and started $PID2"
