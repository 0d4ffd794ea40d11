#!/bin/bash
# End to end, under scripts/with-x-session: the real zenquill with a temporary home against the dev
# backend and the Qt test editor. Super+Shift+C (Fast Polish) on a selected phrase writes the
# backend's polish in place of the phrase and records one history row; the application's output
# never holds the phrase or its rewrite.
#   fast-polish.sh BUILD_DIR SCREENSHOT_DIR
set -u
B=$1
SHOTS=$2
HERE=$(cd "$(dirname "$0")" && pwd)
H=$(mktemp -d)
trap 'kill $AP $EP $BP 2>/dev/null; wait 2>/dev/null; rm -rf "$H"' EXIT
export HOME=$H XDG_CONFIG_HOME=$H/config XDG_DATA_HOME=$H/data XDG_STATE_HOME=$H/state XDG_CACHE_HOME=$H/cache
mkdir -p "$XDG_CONFIG_HOME/Zenquill" "$SHOTS"
cat > "$XDG_CONFIG_HOME/Zenquill/preferences.json" <<J
{"values": {"ZQEnvironment": {"type":"string","value":"dev"}, "hasSeenOnboarding": {"type":"bool","value":true},
 "zq.hasSeenPostOnboardingTooltip": {"type":"bool","value":true}}}
J
fail() { echo "FAIL: $*"; echo "---- app output"; cat "$H/app.log"; exit 1; }

"$B/tools/dev-backend/zenquill-dev-backend" --port 4000 > "$H/backend.log" 2>&1 &
BP=$!
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
PHRASE="there friend"
"$B/tests/integration/hosts/zq_test_qt_editor" --single "Hello $PHRASE, this is some text" --select 6,12 \
  > "$H/editor.log" 2>&1 &
EP=$!
sleep 1.5
kill -0 $BP 2>/dev/null || fail "the dev backend did not start: $(cat "$H/backend.log")"
"$B/app/main/zenquill" > "$H/app.log" 2>&1 &
AP=$!
for _ in $(seq 50); do grep -q "Successfully registered Fast Polish hotkey" "$H/app.log" && break; sleep 0.1; done
xdotool search --name "Qt test editor" windowactivate --sync 2>/dev/null
sleep 0.3
xdotool key super+shift+c
for _ in $(seq 50); do grep -q "stage=apply-complete" "$H/app.log" && break; sleep 0.1; done
sleep 0.5
/usr/bin/python3 "$HERE/field_text.py" --screenshot "$SHOTS/e2e-fast-polish.png"
grep -q "stage=apply-complete success=1" "$H/app.log" || fail "no successful apply"
DB="$XDG_DATA_HOME/Zenquill/rewrites.sqlite"
ROW=$(sqlite3 "$DB" "select hostAppId || '|' || entryPoint || '|' || captureSource || '|' || originalText from rewrites")
[ "$ROW" = "ZqTestQtEditor|auto|primary|$PHRASE" ] || fail "history row: $ROW"
REWRITE=$(sqlite3 "$DB" "select rewrittenText from rewrites")
[ -n "$REWRITE" ] && [ "$REWRITE" != "$PHRASE" ] || fail "rewrite unchanged"
FIELD=$(/usr/bin/python3 "$HERE/field_text.py" ZqTestQtEditor) || fail "field not readable"
[ "$FIELD" = "Hello $REWRITE, this is some text" ] || fail "field holds '$FIELD'"
grep -qF "$PHRASE" "$H/app.log" && fail "the phrase was logged"
grep -qF "$REWRITE" "$H/app.log" && fail "the rewrite was logged"
echo "PASS: field rewritten, one history row, no user text in the output"
