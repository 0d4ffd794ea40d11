#!/bin/bash
# End to end, under scripts/with-x-session: the real zenquill in a trayer panel against the dev
# backend. Choosing "Quit Zenquill" from the tray menu (More, then Quit, by XTest) ends the
# process, also with the activity window open, and the quit's usage event reached the backend on
# the way out.
#   tray-quit.sh BUILD_DIR
set -u
B=$1
H=$(mktemp -d)
trap 'kill $AP $TP $BP 2>/dev/null; wait 2>/dev/null; rm -rf "$H"' EXIT
export HOME=$H XDG_CONFIG_HOME=$H/config XDG_DATA_HOME=$H/data XDG_STATE_HOME=$H/state XDG_CACHE_HOME=$H/cache
mkdir -p "$XDG_CONFIG_HOME/Zenquill"
cat > "$XDG_CONFIG_HOME/Zenquill/preferences.json" <<J
{"values": {"ZQEnvironment": {"type":"string","value":"dev"}, "hasSeenOnboarding": {"type":"bool","value":true},
 "zq.hasSeenPostOnboardingTooltip": {"type":"bool","value":true}}}
J
fail() { echo "FAIL: $*"; echo "---- app output"; cat "$H/app.log"; exit 1; }

"$B/tools/dev-backend/zenquill-dev-backend" --port 4000 > "$H/backend.log" 2>&1 &
BP=$!
trayer --edge top --align right --widthtype request --height 24 --SetDockType true --transparent false \
  > "$H/trayer.log" 2>&1 &
TP=$!
for _ in $(seq 50); do grep -q "listening on" "$H/backend.log" && break; kill -0 $BP 2>/dev/null || break; sleep 0.1; done
if ! grep -q "listening on" "$H/backend.log"; then
  # The dev environment's port is fixed; another session's backend holds it.
  grep -q "cannot listen" "$H/backend.log" && { echo "SKIP: port 4000 is in use"; exit 77; }
  fail "the dev backend did not start: $(cat "$H/backend.log")"
fi
"$B/app/main/zenquill" > "$H/app.log" 2>&1 &
AP=$!
for _ in $(seq 50); do grep -q "App initialization completed" "$H/app.log" && break; sleep 0.1; done
# Windows the window manager manages (the icon is not one of them: the panel holds it).
managed() { xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*' | xargs -r printf '%d\n'; }
# A person who has seen onboarding gets the activity window at launch; the quit below happens with it
# open.
ACTIVITY=""
for _ in $(seq 100); do
  for w in $(xdotool search --onlyvisible --classname zenquill 2>/dev/null); do
    managed | grep -qx "$w" && ACTIVITY=$w
  done
  [ -n "$ACTIVITY" ] && break
  sleep 0.1
done
[ -n "$ACTIVITY" ] || fail "no activity window at launch"
sleep 1
# The icon is our one visible window embedded in the panel.
ICON=""
for _ in $(seq 50); do
  for w in $(xdotool search --onlyvisible --classname zenquill 2>/dev/null); do
    managed | grep -qx "$w" || ICON=$w
  done
  [ -n "$ICON" ] && break
  sleep 0.1
done
[ -n "$ICON" ] || fail "no icon in the tray"
eval "$(xdotool getwindowgeometry --shell "$ICON")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
sleep 0.5
# The last visible row of the menu is "More"; its submenu ends with "Quit Zenquill".
xdotool key Up
sleep 0.2
xdotool key Right
sleep 0.3
xdotool key Up
sleep 0.2
xdotool key Return
for _ in $(seq 50); do kill -0 $AP 2>/dev/null || break; sleep 0.1; done
kill -0 $AP 2>/dev/null && fail "zenquill still runs"
curl -s http://localhost:4000/dev/activity > "$H/activity.json" || fail "backend not answering"
grep -q '"action_menu_quit_pressed"' "$H/activity.json" || fail "no quit event at the backend: $(cat "$H/activity.json")"
echo "PASS: quit from the tray menu, its event reached the backend"
