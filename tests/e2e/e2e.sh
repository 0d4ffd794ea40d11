#!/bin/bash
# End to end, under scripts/with-x-session: the real zenquill with a temporary home against the dev
# backend on port 4000 and one of our test editors. One run per case; the cases are listed in
# CMakeLists.txt beside this file:
#   fast_qt            Super+Shift+C on a selected phrase: the polish replaces it, one history row
#   review_qt          Super+Shift+X with a text and an image on the clipboard: the review window shows
#   review_gtk         the rewrite without taking the focus; Super+Alt+Return writes it and records the
#   review_gtk_auto    row; the clipboard holds the text and the image again (GTK also with the write
#                      strategy "automatic" stored for the editor)
#   rate_limited_qt    the backend answers 429: the window says so, the field keeps its text
#   caret_qt           no selection: the no-selection panel shows and closes by itself
#   port_taken         a second backend on the same port fails saying so
#   onboarding_qt      a first launch: onboarding opens; Continue through the first steps and the set-up
#                      check, then each of the three practice texts is selected and polished with
#                      Super+Shift+X through the review window; each ends as the backend's rewrite (the
#                      history row of its apply) and Continue is enabled after the third
# On the multi-line field of each editor (ml_*_qt, ml_*_gtk, ml_*_gtk4; the phrase on a line of its own
# between two others), where a Return typed over the selection would add a line:
#   ml_review          Super+Shift+X, Super+Alt+Return: the whole field is exactly the rewrite in place
#   ml_review_held     the same with both chords held 600 ms
#   ml_fast_held       Super+Shift+C held 600 ms: written in place
#   ml_clicked         the person clicks at the end of the field during the review, then applies: the
#                      rewrite goes where the phrase is (its text is still there), not at the caret;
#                      GTK 4, whose selection cannot be set from outside, refuses and says so
#   ml_edited          the person types at the start of the field during the review, then applies: the
#                      phrase moved, nothing is written, the window says so
#   ml_second          Super+Shift+X during the apply: ignored, one write, one history row
# On the Qt editor's rich multi-line field whose accessibility reports the caret inside the selection, so
# the capture distrusts the selection and copies it (apart_*_qt; the same text and phrase):
#   apart_review       Super+Shift+X, Super+Alt+Return: written in place, the field exactly the rewrite
#   apart_fast         Super+Shift+C: written in place
#   apart_clicked      a click at the end of the field during the review: the selection moved, nothing is
#                      written, the window says to select it again
#   apart_edited       typing at the start of the field during the review: nothing is written
# The same rich field reporting neither a selection nor a caret (silent_*_qt), so the capture copies
# and the apply copies the host's selection once more before it writes:
#   silent_review      Super+Shift+X, Super+Alt+Return: written in place, the field exactly the rewrite
#   silent_fast        Super+Shift+C: written in place
#   silent_clicked     a click at the end of the field during the review: no selection any more, nothing
#                      is written (never at the new caret), the window says to select it again
# "Use Clipboard" (clip_*): the caret on the empty middle line of a multi-line field, the phrase on the
# clipboard; Super+Shift+X shows the no-selection panel and its "Use Clipboard" button is clicked with
# the pointer:
#   clip_review        Super+Alt+Return: the rewrite lands at the caret, nothing else changes
#   clip_clicked       a click at the end of the field during the review: the caret moved, nothing is
#                      written, the window says so
# Each compares the whole field, the clipboard and the history, and checks the output for user text.
# In every case the application's output holds neither the phrase nor its rewrite.
#   e2e.sh CASE BUILD_DIR SCREENSHOT_DIR
set -u
CASE=$1
B=$2
SHOTS=$3
HERE=$(cd "$(dirname "$0")" && pwd)
PORT=4000
# The backend's polish of PHRASE: one space, "teh" corrected, capitalised, a full stop added.
TEXT="Hello teh  quick fox, this is some text"
PHRASE="teh  quick fox"
POLISH="The quick fox."
SELECT=6,14
RATE_LIMITED="Zenquill is receiving too many requests."
# Every wait polls this often, up to its own limit.
POLL=0.1

H=$(mktemp -d)
AP="" EP="" BP="" CP=""
trap 'kill $AP $EP $BP $CP 2>/dev/null; wait 2>/dev/null; rm -rf "$H"' EXIT
export HOME=$H XDG_CONFIG_HOME=$H/config XDG_DATA_HOME=$H/data XDG_STATE_HOME=$H/state XDG_CACHE_HOME=$H/cache
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
mkdir -p "$XDG_CONFIG_HOME/Zenquill" "$SHOTS"
touch "$H/app.log"

fail() {
  echo "FAIL ($CASE): $*"
  echo "---- app output"
  cat "$H/app.log"
  exit 1
}
probe() { /usr/bin/python3 "$HERE/probe.py" "$@"; }
# wait_for SECONDS COMMAND...: true once COMMAND succeeds, false when the time is up.
wait_for() {
  local deadline
  deadline=$(($(date +%s%N) + ${1%.*} * 1000000000))
  shift
  until "$@"; do
    [ "$(date +%s%N)" -lt $deadline ] || return 1
    sleep $POLL
  done
}
logged() { grep -qF -- "$1" "$H/app.log"; }
clipboard_holds() { [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$1" ]; }
# Windows of the application that the window manager manages and that are on screen, apart from
# those it showed at launch (the activity window): the cases look at the windows their key brings.
LAUNCH_WINDOWS=""
all_our_windows() {
  local id
  for id in $(xprop -root _NET_CLIENT_LIST | grep -o '0x[0-9a-f]*'); do
    xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $AP\$" || continue
    xwininfo -id "$id" 2>/dev/null | grep -q "IsViewable" && echo "$id"
  done
}
our_windows() { all_our_windows | grep -vxF -e "${LAUNCH_WINDOWS:-none}"; }
has_window() { [ -n "$(our_windows)" ]; }
has_no_window() { [ -z "$(our_windows)" ]; }
active_window() { printf '%d' "$(xprop -root _NET_ACTIVE_WINDOW | grep -o '0x[0-9a-f]*')"; }
launch_window_in_front() { [ "$(active_window)" = "$(printf '%d' "$(all_our_windows | head -1)")" ]; }
editor_in_front() { [ "$(active_window)" = "$EDITOR_WINDOW" ]; }
shows() { probe texts "$AP" | grep -qF -- "$1"; }
no_user_text_logged() {
  logged "$PHRASE" && fail "the phrase was logged"
  logged "$POLISH" && fail "the rewrite was logged"
  return 0
}

start_backend() {
  "$B/tools/dev-backend/zenquill-dev-backend" --port $PORT > "$H/backend.log" 2>&1 &
  BP=$!
  wait_for 5 grep -q "listening" "$H/backend.log" && return
  # The dev environment's port is fixed; another session's backend holds it.
  grep -q "already in use" "$H/backend.log" && { echo "SKIP: port $PORT is in use"; exit 77; }
  fail "the dev backend did not start: $(cat "$H/backend.log")"
}

# --- the case table ---------------------------------------------------------------------------------
EDITOR=qt KEY=fast CLIPBOARD=no STRATEGY="" FAULT="" SELECTION=$SELECT MULTI=no HOLD=no APART=no SILENT=no
# How the text was taken (the history's captureSource), and what the person's clipboard held.
SOURCE=primary PERSONS_CLIPBOARD="owner text"
case "$CASE" in
  apart_* | silent_*)
    # The rich field: its selection reported a unit late (apart), or not at all (silent).
    MULTI=yes CLIPBOARD=yes
    [ "${CASE%%_*}" = apart ] && APART=yes || SILENT=yes
    EDITOR=${CASE##*_}
    SCENARIO=${CASE#*_}
    SCENARIO=${SCENARIO%_*}
    case "$SCENARIO" in
      review | fast | clicked | edited) KEY=$SCENARIO ;;
      *) echo "unknown case $CASE"; exit 2 ;;
    esac
    ;;
  clip_*)
    MULTI=yes KEY=useclip SOURCE=existing-clipboard PERSONS_CLIPBOARD=$PHRASE
    EDITOR=${CASE##*_}
    SCENARIO=${CASE#clip_}
    SCENARIO=${SCENARIO%_*}
    case "$SCENARIO" in
      review) ;;
      clicked) KEY=useclip_clicked ;;
      *) echo "unknown case $CASE"; exit 2 ;;
    esac
    ;;
  ml_*)
    MULTI=yes CLIPBOARD=yes
    EDITOR=${CASE##*_}
    SCENARIO=${CASE#ml_}
    SCENARIO=${SCENARIO%_*}
    case "$SCENARIO" in
      review) KEY=review ;;
      review_held) KEY=review HOLD=yes ;;
      fast_held) KEY=fast HOLD=yes ;;
      clicked | edited | second) KEY=$SCENARIO ;;
      *) echo "unknown case $CASE"; exit 2 ;;
    esac
    ;;
  fast_qt) ;;
  review_qt) KEY=review CLIPBOARD=yes ;;
  review_gtk) EDITOR=gtk KEY=review CLIPBOARD=yes ;;
  review_gtk_auto) EDITOR=gtk KEY=review CLIPBOARD=yes STRATEGY=automatic ;;
  rate_limited_qt) KEY=review FAULT=429 ;;
  caret_qt) KEY=caret SELECTION=6,0 ;;
  port_taken)
    start_backend
    "$B/tools/dev-backend/zenquill-dev-backend" --port $PORT > "$H/second.log" 2>&1
    rc=$?
    [ $rc -ne 0 ] || fail "a second backend on port $PORT exited with 0"
    grep -q "$PORT: the port is already in use" "$H/second.log" || fail "the second backend did not say the port is taken: $(cat "$H/second.log")"
    echo "PASS: a taken port fails: $(cat "$H/second.log")"
    exit 0
    ;;
  onboarding_qt)
    cat > "$XDG_CONFIG_HOME/Zenquill/preferences.json" <<J
{"values": {"ZQEnvironment": {"type":"string","value":"dev"}}}
J
    start_backend
    "$B/app/main/zenquill" > "$H/app.log" 2>&1 &
    AP=$!
    wait_for 10 logged "Successfully registered Fast Polish hotkey" || fail "the hot keys were not registered"
    wait_for 10 logged "Checking Onboarding Status: hasSeenOnboarding = false" || fail "onboarding was not checked"
    wait_for 10 shows "Step 1 of 5" || fail "onboarding did not open: $(probe texts $AP)"
    press_button() { wait_for 5 probe press $AP "$1" || fail "cannot press $1: $(probe texts $AP)"; }
    press_button Continue
    wait_for 5 shows "Step 2 of 5" || fail "not at step 2"
    wait_for 5 probe enabled $AP Continue || fail "step 2 did not see the accessibility switch on"
    press_button Continue
    wait_for 5 shows "Step 3 of 5" || fail "not at step 3"
    for answer in 1 2 3 4; do
      press_button Yes
      sleep 0.3
    done
    wait_for 5 probe enabled $AP Continue || fail "the set-up check did not enable Continue"
    press_button Continue
    wait_for 5 shows "Step 4 of 5" || fail "not at step 4"
    DB="$XDG_DATA_HOME/Zenquill/rewrites.sqlite"
    # Checks that wait_for runs again and again (arguments are expanded once, functions each time).
    logged_at_least() { [ "$(grep -cF -- "$2" "$H/app.log")" -ge "$1" ]; }
    history_count_is() { [ "$(sqlite3 "$DB" 'select count(*) from rewrites' 2>/dev/null)" = "$1" ]; }
    practice_holds() { [ "$(probe field $AP)" = "$1" ]; }
    for example in 1 2 3; do
      sleep 0.5
      probe field $AP > /dev/null || fail "the practice text is not readable"
      xdotool key ctrl+a
      sleep 0.3
      xdotool key super+shift+x
      wait_for 30 logged_at_least $example "stage=review-present" ||
        fail "no review window for practice $example"
      sleep 0.5
      xdotool key super+alt+Return
      wait_for 20 logged_at_least $example "stage=apply-complete success=1" ||
        fail "practice $example was not applied"
      wait_for 5 history_count_is $example ||
        fail "no history row for practice $example"
      rewrite=$(sqlite3 "$DB" 'select rewrittenText from rewrites order by rowid desc limit 1')
      wait_for 5 practice_holds "$rewrite" ||
        fail "practice $example does not hold the backend's rewrite: [$(probe field $AP)] vs [$rewrite]"
      probe screenshot "$SHOTS/e2e-$CASE-$example.png"
      [ $example -lt 3 ] && press_button Next
    done
    wait_for 5 probe enabled $AP Continue || fail "Continue stayed disabled after the third practice"
    echo "PASS ($CASE)"
    exit 0
    ;;
  *) echo "unknown case $CASE"; exit 2 ;;
esac

# The multi-line text: the phrase on a line between two others.
MTEXT=$'First line\nHello teh  quick fox, this is some text\nLast line'
FIELD_ARGS=(--single "$TEXT" --select "$SELECTION")
FIELD_NAME=""
ORIGINAL=$TEXT
EXPECTED="Hello $POLISH, this is some text"
if [ "$MULTI" = yes ]; then
  # "First line\n" and "Hello " come before the phrase.
  FIELD_ARGS=(--multi "$MTEXT" --focus multi --select 17,14)
  FIELD_NAME=multi
  ORIGINAL=$MTEXT
  EXPECTED=$'First line\nHello '"$POLISH"$', this is some text\nLast line'
fi
[ "$APART" = yes ] && FIELD_ARGS+=(--caret-apart)
[ "$SILENT" = yes ] && FIELD_ARGS+=(--selection-unreported)
if [ "$SOURCE" = existing-clipboard ]; then
  # The caret at the start of the empty middle line.
  ORIGINAL=$'First line\n\nLast line'
  FIELD_ARGS=(--multi "$ORIGINAL" --focus multi --select 11,0)
  EXPECTED=$'First line\n'"$POLISH"$'\nLast line'
fi
case "$EDITOR" in
  qt)
    EDITOR_ID=ZqTestQtEditor EDITOR_TITLE="Qt test editor"
    "$B/tests/integration/hosts/zq_test_qt_editor" "${FIELD_ARGS[@]}" > "$H/editor.log" 2>&1 &
    ;;
  gtk)
    EDITOR_ID=ai.zenquill.test.GtkEditor EDITOR_TITLE="GTK test editor"
    /usr/bin/python3 "$HERE/../integration/hosts/gtk-editor.py" "${FIELD_ARGS[@]}" > "$H/editor.log" 2>&1 &
    ;;
  gtk4)
    EDITOR_ID=ai.zenquill.test.Gtk4Editor EDITOR_TITLE="GTK 4 test editor"
    /usr/bin/python3 "$HERE/../integration/hosts/gtk4-editor.py" "${FIELD_ARGS[@]}" > "$H/editor.log" 2>&1 &
    ;;
  *) echo "unknown editor $EDITOR"; exit 2 ;;
esac
EP=$!
if [ -n "$STRATEGY" ]; then
  cat > "$XDG_CONFIG_HOME/Zenquill/ai.zenquill.bundleid-config.json" <<J
{"version": "1.3", "lastModified": "2026-01-01T00:00:00Z", "bundleIDs": {"$EDITOR_ID": {"bundleId": "$EDITOR_ID",
 "appName": "$EDITOR_TITLE", "dateDiscovered": "2026-01-01T00:00:00Z", "lastUsed": "2026-01-01T00:00:00Z",
 "writeStrategyOverride": "$STRATEGY"}}}
J
fi
cat > "$XDG_CONFIG_HOME/Zenquill/preferences.json" <<J
{"values": {"ZQEnvironment": {"type":"string","value":"dev"}, "hasSeenOnboarding": {"type":"bool","value":true},
 "zq.hasSeenPostOnboardingTooltip": {"type":"bool","value":true}}}
J
start_backend
if [ "$FAULT" = 429 ]; then
  curl -sf -X POST "http://127.0.0.1:$PORT/dev/fail-next" -d '{"status": 429, "body": "string", "path": "/api/rewrite"}' \
    > /dev/null || fail "the fault was not armed"
fi
# A GTK 4 editor takes long to come up on a busy machine.
wait_for 30 grep -q ready "$H/editor.log" || fail "the editor did not start: $(cat "$H/editor.log")"
if [ "$CLIPBOARD" = yes ]; then
  "$B/tests/integration/hosts/zq_test_clipboard_owner" > "$H/owner.log" 2>&1 &
  CP=$!
  wait_for 5 grep -q ready "$H/owner.log" || fail "the clipboard owner did not start"
elif [ "$SOURCE" = existing-clipboard ]; then
  # The text to polish is on the clipboard (xclip serves it while it runs).
  printf '%s' "$PHRASE" | xclip -selection clipboard -quiet > /dev/null 2>&1 &
  CP=$!
  wait_for 5 clipboard_holds "$PHRASE" || fail "the phrase is not on the clipboard"
fi
"$B/app/main/zenquill" > "$H/app.log" 2>&1 &
AP=$!
wait_for 10 logged "Successfully registered Fast Polish hotkey" || fail "the hot keys were not registered"
# A person who has seen onboarding gets the activity window at launch, in front; the test then puts
# its editor in front, as the person would, and leaves the activity window open behind it.
wait_for 10 logged "Checking Onboarding Status" || fail "the launch follow-up did not run"
wait_for 10 has_window || fail "no activity window at launch"
wait_for 3 launch_window_in_front || fail "the activity window is not in front at launch"
LAUNCH_WINDOWS=$(all_our_windows)
EDITOR_WINDOW=$(xdotool search --onlyvisible --pid $EP --name "$EDITOR_TITLE" | head -1)
[ -n "$EDITOR_WINDOW" ] || fail "no editor window"
# The multi-line rows click into the field: it sits in a corner, clear of our centred windows.
[ "$MULTI" = yes ] && xdotool windowmove --sync "$EDITOR_WINDOW" 0 0 2>/dev/null
xdotool windowactivate --sync "$EDITOR_WINDOW" 2>/dev/null
wait_for 3 editor_in_front || fail "the editor is not in front"
# The pointer rests in a corner, away from where our windows appear (hovering keeps them open).
xdotool mousemove 1 1
DB="$XDG_DATA_HOME/Zenquill/rewrites.sqlite"
history_rows() { sqlite3 "$DB" "select hostAppId || '|' || entryPoint || '|' || captureSource || '|' || rewrittenText from rewrites" 2>/dev/null; }
# Predicates that wait_for polls (an argument like "$(...)" would be read once, at the call).
has_history_row() { [ -n "$(history_rows)" ]; }
field_text() { probe field $EP $FIELD_NAME; }
expect_written() {
  wait_for 10 logged "stage=apply-complete" || fail "nothing was applied"
  logged "stage=apply-complete success=1" || fail "the apply failed"
  local field
  field=$(field_text) || fail "the field is not readable"
  [ "$field" = "$EXPECTED" ] || fail "the field holds '$field'"
  wait_for 3 has_history_row || fail "no history row"
  [ "$(history_rows)" = "$EDITOR_ID|auto|$SOURCE|$POLISH" ] || fail "history: $(history_rows)"
  # A capture through the copy or the clipboard was written where it was taken: the host's
  # selection (or caret) was as it had been at the capture.
  if [ "$APART" = yes ]; then
    logged "selectionUnreadable check=caret" || fail "the capture trusted the selection"
    logged "stage=apply-place origin=hostSelection selection=unchanged" || fail "the place was not checked"
  elif [ "$SILENT" = yes ]; then
    logged "stage=apply-place origin=hostSelection selection=unreported" || fail "the field reported a selection"
    logged "stage=apply-check origin=hostSelection copy=same" || fail "the host's selection was not copied again"
  elif [ "$SOURCE" = existing-clipboard ]; then
    logged "stage=apply-place origin=clipboard selection=unchanged" || fail "the caret was not checked"
  fi
}
# A chord as a person presses it: at once, or held down a moment.
press() {
  if [ "$HOLD" = yes ]; then
    xdotool keydown "$1"
    sleep 0.6
    xdotool keyup "$1"
  else
    xdotool key "$1"
  fi
}
clipboard_text() { xclip -selection clipboard -o 2>/dev/null; }
# A plain paste leaves the rewrite on the clipboard; every other write gives the person's back.
expect_clipboard_after_write() {
  if logged "strategy=plainPaste"; then
    [ "$(clipboard_text)" = "$POLISH" ] || fail "the clipboard holds '$(clipboard_text)'"
  else
    wait_for 3 clipboard_holds "$PERSONS_CLIPBOARD" || fail "the clipboard holds '$(clipboard_text)'"
  fi
}
# The apply was refused because the place moved: the window says to select again (or to put the caret
# back), and nothing of the person's changed.
expect_refused_place() {
  wait_for 10 logged "stage=apply-refused" || fail "the apply was not refused"
  logged "stage=apply-refused reason=selectionChanged" || fail "refused for another reason"
  local says="Select it again and polish"
  [ "$SOURCE" = existing-clipboard ] && says="use the clipboard again"
  wait_for 5 shows "$says" || fail "the window does not say why: $(probe texts $AP)"
  local field
  field=$(field_text) || fail "the field is not readable"
  [ "$field" = "$1" ] || fail "the field holds '$field'"
  [ -z "$(history_rows)" ] || fail "a history row without a write"
  [ "$(clipboard_text)" = "$PERSONS_CLIPBOARD" ] || fail "the clipboard holds '$(clipboard_text)'"
}
# Clicks the showing button of ours named $1 with the pointer, as a person would.
click_our_button() {
  wait_for 5 probe center "$AP" "$1" > /dev/null || fail "no '$1' button: $(probe texts $AP)"
  local x y
  read -r x y < <(probe center "$AP" "$1")
  xdotool mousemove "$x" "$y" click 1
  sleep 0.2
  xdotool mousemove 1 1
}
# The activity window steps aside for the review window, so the texts read after it are the review
# window's.
activity_stepped_aside() {
  wait_for 3 logged "Hiding Activity window reason=diffOverlay" || fail "the activity window stayed for the review window"
}
open_review() {
  press super+shift+x
  wait_for 10 has_window || fail "no review window on screen"
  activity_stepped_aside
  wait_for 10 shows "The" || fail "the review window does not show the rewrite: $(probe texts $AP)"
  [ "$(active_window)" = "$EDITOR_WINDOW" ] || fail "the review window took the focus"
}
# A click in the empty lower part of the editor's multi-line field: the caret goes to its end.
click_in_field() {
  local x y w h
  eval "$(xdotool getwindowgeometry --shell "$EDITOR_WINDOW" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 60)) click 1
  sleep 0.3
  xdotool mousemove 1 1
}

case "$KEY" in
  fast)
    press super+shift+c
    expect_written
    [ "$MULTI" = yes ] && expect_clipboard_after_write
    probe screenshot "$SHOTS/e2e-$CASE.png"
    ;;
  clicked)
    open_review
    click_in_field
    xdotool key super+alt+Return
    if [ "$EDITOR" = gtk4 ] || [ "$APART" = yes ] || [ "$SILENT" = yes ]; then
      # GTK 4 cannot have a selection set from outside, and a copied selection has no place the
      # field vouches for: the place cannot be taken again, so nothing is written and the window
      # says so.
      expect_refused_place "$ORIGINAL"
      if [ "$SILENT" = yes ]; then
        logged "stage=apply-check origin=hostSelection copy=nothing" || fail "the host's selection was not copied again"
      fi
    else
      expect_written
      expect_clipboard_after_write
      logged "stage=apply-reselect" || fail "the captured place was not selected again"
      wait_for 3 has_no_window || fail "the review window stayed open"
    fi
    probe screenshot "$SHOTS/e2e-$CASE.png"
    ;;
  edited)
    open_review
    click_in_field
    xdotool key ctrl+Home
    xdotool type X
    sleep 0.3
    xdotool key super+alt+Return
    expect_refused_place "X$ORIGINAL"
    probe screenshot "$SHOTS/e2e-$CASE.png"
    ;;
  useclip | useclip_clicked)
    press super+shift+x
    wait_for 10 logged "noSelection=show" || fail "no no-selection panel"
    # A person reads the panel first; a click within the activation guard's 0.35 s is dropped.
    sleep 0.6
    click_our_button "Use Clipboard"
    wait_for 5 logged "ui=noSelection action=useClipboard" || fail "the click did not reach the button"
    wait_for 10 logged "stage=review-present" || fail "no review of the clipboard's text"
    wait_for 10 shows "The" || fail "the review window does not show the rewrite: $(probe texts $AP)"
    wait_for 3 editor_in_front || fail "the editor is not in front for the apply"
    if [ "$KEY" = useclip_clicked ]; then
      click_in_field
      xdotool key super+alt+Return
      expect_refused_place "$ORIGINAL"
    else
      xdotool key super+alt+Return
      expect_written
      expect_clipboard_after_write
      wait_for 3 has_no_window || fail "the review window stayed open"
    fi
    probe screenshot "$SHOTS/e2e-$CASE.png"
    ;;
  second)
    open_review
    xdotool key super+alt+Return
    xdotool key super+shift+x
    expect_written
    expect_clipboard_after_write
    wait_for 3 has_no_window || fail "a window is on screen after the apply"
    sleep 1
    has_no_window || fail "the second chord opened a window"
    [ "$(history_rows | wc -l)" = 1 ] || fail "history: $(history_rows)"
    ;;
  review)
    press super+shift+x
    wait_for 10 has_window || fail "no review window on screen"
    activity_stepped_aside
    if [ "$FAULT" = 429 ]; then
      wait_for 10 shows "$RATE_LIMITED" || fail "the window does not say '$RATE_LIMITED': $(probe texts $AP)"
    else
      wait_for 10 shows "The" || fail "the review window does not show the rewrite: $(probe texts $AP)"
    fi
    [ "$(active_window)" = "$EDITOR_WINDOW" ] || fail "the review window took the focus"
    probe screenshot "$SHOTS/e2e-$CASE.png"
    if [ "$FAULT" = 429 ]; then
      field=$(probe field $EP) || fail "the field is not readable"
      [ "$field" = "$TEXT" ] || fail "the field changed to '$field'"
      [ -z "$(history_rows)" ] || fail "a history row after a failure"
    elif [ "$MULTI" = yes ]; then
      press super+alt+Return
      expect_written
      expect_clipboard_after_write
      wait_for 3 has_no_window || fail "the review window stayed open"
    else
      xdotool key super+alt+Return
      expect_written
      if [ "$STRATEGY" = automatic ]; then
        # Written through accessibility: the person's clipboard, text and image, is back.
        logged "route=nativeText stage=axChain-success" || fail "the native chain did not write"
        wait_for 3 clipboard_holds "owner text" ||
          fail "the clipboard holds '$(xclip -selection clipboard -o 2>/dev/null)'"
        probe clipboard-targets | grep -qx image/png || fail "the image is gone from the clipboard"
      else
        # A newly seen application is written by plain paste, which leaves the rewrite on the clipboard.
        logged "route=configOverride strategy=plainPaste" || fail "not written by plain paste"
        [ "$(xclip -selection clipboard -o 2>/dev/null)" = "$POLISH" ] ||
          fail "the clipboard holds '$(xclip -selection clipboard -o 2>/dev/null)'"
      fi
      wait_for 3 has_no_window || fail "the review window stayed open"
    fi
    ;;
  caret)
    xdotool key super+shift+x
    wait_for 10 logged "noSelection=show" || fail "no no-selection panel"
    wait_for 3 has_window || fail "the no-selection panel is not on screen"
    probe screenshot "$SHOTS/e2e-$CASE.png"
    wait_for 6 logged "noSelection=close" || fail "the no-selection panel did not close by itself"
    wait_for 2 has_no_window || fail "the no-selection panel is still on screen"
    field=$(probe field $EP) || fail "the field is not readable"
    [ "$field" = "$TEXT" ] || fail "the field changed to '$field'"
    ;;
esac
no_user_text_logged
echo "PASS ($CASE)"
