#!/usr/bin/env bash
# Runs glyphon.exe under Wine on a display server of its own (Xvfb), with a copy of a font, drives
# the steps of a steps file through its window with xdotool, and compares with what the core gives
# for the same steps (glyphon_reference replay): the three views of a screenshot pixel for pixel
# (taken after the last step that changes the font, before the window is closed) and every font
# saved byte for byte. Exits non-zero on the first difference; the log, the screenshots and the
# views that differ stay in the work folder (shown/failure.png: the screen when a step failed).
#   glyphon_wine_test.sh <glyphon.exe> <window class> <win_probe.exe> <glyphon_reference>
#                        <font> <steps> <work folder>       (WINEPREFIX set by the caller)
set -euo pipefail

exe="$1" class="$2" probe="$3" reference="$4" font="$5" steps="$6" work="$7"
: "${WINEPREFIX:?WINEPREFIX must name the tests\' Wine prefix}"
export WINEDEBUG=-all
unset DISPLAY
# Wine's own dialogs in English whatever the user's language: the Save As dialog is found by title.
export LC_ALL=C.UTF-8

rm -rf "$work"
mkdir -p "$work/shown" "$work/expected"
log="$work/log.txt"
started=$SECONDS

say() { echo "[$((SECONDS - started)) s] $*" | tee -a "$log"; }
fail() {
    say "FAILED: $*"
    if [ -n "${DISPLAY:-}" ]; then
        import -window root "$work/shown/failure.png" 2>/dev/null || true
    fi
    say "kept in $work"
    exit 1
}

# A Windows path for a file under / (Wine's drive Z:).
winpath() { local p; p="$(realpath -m "$1")"; printf 'Z:%s' "${p//\//\\}"; }

# Waits up to $1 seconds for the command to succeed.
wait_for() {
    local deadline=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$deadline" ] || return 1
        sleep 0.1
    done
}

# ---- The display server and the program ---------------------------------------------------

xvfb_pid="" glyphon_pid=""
cleanup() {
    if [ -n "$glyphon_pid" ] && kill -0 "$glyphon_pid" 2>/dev/null; then
        wine "$probe" list >>"$log" 2>&1 || true
        kill "$glyphon_pid" 2>/dev/null || true
    fi
    wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT

# Xvfb picks a free display number itself and writes it to the descriptor given.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >>"$log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 10 test -s "$work/display" || fail "Xvfb did not start"
export DISPLAY=":$(head -n1 "$work/display")"

# The window works on copies; a save step's target exists beforehand in both places, so that the
# save asks before replacing it.
cp "$font" "$work/start.fnt"
while read -r step name _; do
    if [ "$step" = save-as ]; then
        cp "$font" "$work/$name"
        cp "$font" "$work/expected/$name"
    fi
done <"$steps"
"$reference" replay "$work/start.fnt" "$steps" "$work/expected" >>"$log" 2>&1 ||
    fail "the core's replay of $(basename "$steps") failed (see $log)"

say "starting glyphon.exe with $(basename "$font") on display $DISPLAY"
wine "$exe" "$(winpath "$work/start.fnt")" >>"$log" 2>&1 &
glyphon_pid=$!

client="$(wine "$probe" client "$class" 30000)" ||
    fail "no window of class $class appeared within 30 s"
# A console line of a Windows program ends in CR LF.
read -r left top width height <<<"${client//$'\r'/}"
say "client area at $left, $top, $width x $height"
[ "$width" = 550 ] && [ "$height" = 307 ] ||
    fail "the client area is $width x $height, not 550 x 307"

# The program's X windows: the main window first, then each window it opens (popup menus and
# tooltips among them).
windows() { xdotool search --onlyvisible --classname glyphon.exe 2>/dev/null | sort -n; }
wait_for 20 test -n "$(windows)" || fail "glyphon.exe has no visible X window"
main="$(windows | head -n1)"

# A visible window with a title besides the main window and $1 (a dialog or message box, not a
# menu or tooltip), waited for by the callers; its id goes to $dialog.
dialog=""
titled_window() {
    local id
    for id in $(windows); do
        if [ "$id" != "$main" ] && [ "$id" != "${1:-}" ] &&
            [ -n "$(xdotool getwindowname "$id" 2>/dev/null)" ]; then
            dialog="$id"
            return 0
        fi
    done
    return 1
}
only_main_window() { ! titled_window; }

# Keys go to the window that has the X input focus: without a window manager, give it.
focus() { timeout 5 xdotool windowfocus --sync "$1" || fail "cannot give window $1 the focus"; }

# ---- Screenshots --------------------------------------------------------------------------

checks=0
# Takes a screenshot (the last one of each check stays) and compares its views with the core's.
views_match() {
    "$reference" compare "$screen" "$left" "$top" "$work/expected" >"$work/compare.txt" 2>&1 &&
        return 0
    import -window root -depth 8 "$screen"
    "$reference" compare "$screen" "$left" "$top" "$work/expected" >"$work/compare.txt" 2>&1
}
# Polls for up to 10 s, as the window may still be painting.
check_views() {
    checks=$((checks + 1))
    screen="$work/shown/screen-$checks.ppm"
    import -window root -depth 8 "$screen"
    if ! wait_for 10 views_match; then
        tee -a "$log" <"$work/compare.txt"
        fail "the views differ from what the core renders (screenshot: $screen)"
    fi
    cat "$work/compare.txt" >>"$log"
    # The main window alone, for the README's picture.
    import -window "$main" "$work/shown/window-$checks.png"
    say "the three views match the core's rendering pixel for pixel"
}

# ---- The steps ----------------------------------------------------------------------------

# Moves the pointer to a point of a view, given in view coordinates.
move() { xdotool mousemove --sync "$((left + $1 + $3))" "$((top + $2 + $4))"; }
# The places of the views in the client area (the core's window layout).
sheet=(0 32) palette=(270 32) glyph=(294 32)

# The file dialog of Save As: the file name typed, then Enter.
save_as() {
    local target="$work/$1" before
    before="$(stat -c %Y.%s "$target")"
    focus "$main"
    # The menu titles have no mnemonics: Alt enters the menu bar at File, Down opens it, and A
    # is the mnemonic of Save As.
    xdotool key alt
    sleep 0.2
    xdotool key Down
    wait_for 10 eval '[ "$(windows | wc -l)" -gt 1 ]' || fail "the File menu did not open"
    xdotool key a
    wait_for 15 eval 'dialog="$(xdotool search --onlyvisible --name "^Save As\$" | head -n1)"; [ -n "$dialog" ]' ||
        fail "File > Save As opened no dialog titled Save As"
    focus "$dialog"
    xdotool type --delay 20 "$(winpath "$target")"
    xdotool key Return
    local file_dialog="$dialog"
    wait_for 15 titled_window "$file_dialog" ||
        fail "Save As onto an existing file asked nothing before replacing it"
    focus "$dialog"
    xdotool key y
    wait_for 15 only_main_window || fail "the dialogs of Save As did not close"
    wait_for 10 eval '[ "$(stat -c %Y.%s "$target")" != "$before" ] || ! cmp -s "$target" "$font"' ||
        fail "Save As did not write $1"
    say "saved $1 through the Save As dialog, replace question answered Yes"
}

close_no() {
    wine "$probe" close "$class" >>"$log" 2>&1 || fail "no window to close"
    wait_for 15 titled_window || fail "closing with unsaved changes asked nothing"
    focus "$dialog"
    xdotool key n
    wait_for 15 eval '! kill -0 "$glyphon_pid" 2>/dev/null' ||
        fail "glyphon.exe did not end after the save question was answered No"
    say "closed with unsaved changes, save question answered No: glyphon.exe ended"
}

closed=no
mapfile -t lines <"$steps"
for line in "${lines[@]}"; do
    line="${line%%#*}"
    read -r -a words <<<"$line"
    [ "${#words[@]}" -gt 0 ] || continue
    case "${words[0]}" in
    sheet-click)
        move "${sheet[@]}" "${words[1]}" "${words[2]}"
        xdotool click 1
        ;;
    palette-click)
        move "${palette[@]}" 8 "${words[1]}"
        xdotool click 1
        ;;
    glyph-drag)
        move "${glyph[@]}" "${words[1]}" "${words[2]}"
        xdotool mousedown 1
        for ((i = 3; i < ${#words[@]}; i += 2)); do
            # A short pause a point, so that no move is folded into the next one.
            sleep 0.05
            move "${glyph[@]}" "${words[i]}" "${words[i + 1]}"
        done
        sleep 0.05
        xdotool mouseup 1
        ;;
    glyph-ctrl-click)
        move "${glyph[@]}" "${words[1]}" "${words[2]}"
        xdotool keydown ctrl click 1 keyup ctrl
        ;;
    shortcut)
        keys="$("$reference" key "${words[1]}" ${words[2]:+"${words[2]}"})" ||
            fail "no shortcut for ${words[1]}"
        focus "$main"
        xdotool key "$keys"
        ;;
    arrow)
        focus "$main"
        xdotool key "${words[1]}"
        ;;
    save-as)
        save_as "${words[1]}"
        ;;
    close-no)
        # The views are compared before the window goes.
        check_views
        close_no
        closed=yes
        ;;
    *)
        fail "unknown step ${words[0]}"
        ;;
    esac
    say "done: $line"
done

if [ "$closed" = no ]; then
    check_views
    wine "$probe" close "$class" >>"$log" 2>&1 || fail "no window to close"
    wait_for 15 eval '! kill -0 "$glyphon_pid" 2>/dev/null' ||
        fail "glyphon.exe did not end when closed without a close-no step (a question open?)"
    say "closed without changes: glyphon.exe ended without a question"
fi

shopt -s nullglob
for saved in "$work"/expected/*.fnt; do
    name="$(basename "$saved")"
    cmp "$work/$name" "$saved" || fail "$name differs from the core's result ($saved)"
    say "$name is the core's result byte for byte ($(stat -c %s "$saved") bytes)"
done
say "passed"
