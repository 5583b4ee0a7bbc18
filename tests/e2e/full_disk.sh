#!/usr/bin/env bash
# End to end, in a real terminal: menu item 5 to REPORT.OUT on a full disk (a small
# tmpfs filled up, so it needs root). The failure stands on row 13, where the completion
# line would, and no completion line is shown; the earlier REPORT.OUT stays as it was.
#
#   bash full_disk.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
END_PROMPT="      -press Q to quit program, any other key to return to the main menu-"
NOTICE="            Output Is Being Written to File Named  \`REPORT.OUT'"
EARLIER_REPORT=$'an earlier report\r\n'

if [[ $(id -u) != 0 ]]; then
  echo "skipped: mounting a small file system needs root"
  exit 77
fi
disk=$E2E_TMP/disk
mkdir "$disk"
mount -t tmpfs -o size=256k,mode=0755 ona-e2e-full "$disk" || {
  echo "skipped: no tmpfs could be mounted here"
  exit 77
}
trap 'tmux_stop; umount "$disk" 2>/dev/null; e2e_cleanup' EXIT

e2e_case "item 5 to REPORT.OUT on a full disk: the failure in place of the completion line"
dir=$disk/data
mkdir "$dir"
cp -R "$E2E_SAMPLE"/. "$dir"/
printf '%s' "$EARLIER_REPORT" >"$dir/REPORT.OUT"
# Whatever room is left is taken: the report's first write finds the disk full.
dd if=/dev/zero of="$disk/filler" bs=4096 status=none 2>/dev/null || true
[[ $(df --output=avail "$disk" | tail -n 1 | tr -d ' ') == 0 ]] || e2e_fail "the disk is not full"

tmux_start 80 25 "$dir" "$(e2e_program_command "$E2E_TMP/status")"
wait_for_line "$MENU_CHOICE"
send_keys 5
wait_for_text "OUTPUT OPTION MENU:"
send_keys 3
wait_for_screen "$(rows_file failed.txt 10="$NOTICE" \
  13="   REPORT.OUT was not written: No space left on device; an earlier REPORT.OUT is" \
  14="   left as it was." \
  23="$END_PROMPT")"
e2e_pass "rows 13 and 14 name the failure; no completion line, nothing of the progress line"
expect_file_content "$dir/REPORT.OUT" "$EARLIER_REPORT" "REPORT.OUT"
expect_files "$dir" REPORT.OUT
e2e_pass "the earlier REPORT.OUT is as it was, and nothing was left beside it"
send_keys q
expect_exit "$E2E_TMP/status" 0
e2e_finish full_disk
