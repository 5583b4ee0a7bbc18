#!/usr/bin/env bash
# End to end, in a real terminal: the state dialog of menu item 3 over a detail file of
# 59 states, listed in columns a page of 57 at a time. A letter typed at the first
# page's pause begins the abbreviation, the prompt in the pause's place; any other key
# shows the next page; a refused abbreviation gets an empty line and then the notice,
# on a full page and on a short one.
#
#   bash state_pages.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

MENU_CHOICE="         ║   CHOICE:  (select item #)                              ║"
PAUSE="     - - page 1 of 2: press any key for more states - -"
PROMPT="     SELECT STATE ABBREVIATION ?"
IMPROPER="             * * * Improper Selection * * *"
HEADINGS="    ST -- STATE               ST -- STATE               ST -- STATE"
AK_ROW="    AK -- Alaska              MT -- Montana             WV -- West Virginia"

# The sample's ten states, then 49 more: 59 in all, two pages.
MORE_STATES=(AL:Alabama AK:Alaska AZ:Arizona AR:Arkansas CA:California CO:Colorado
  CT:Connecticut DE:Delaware "DC:District of Col" FL:Florida GA:Georgia HI:Hawaii ID:Idaho
  KS:Kansas LA:Louisiana ME:Maine MD:Maryland MA:Massachusetts MS:Mississippi MO:Missouri
  MT:Montana NE:Nebraska NV:Nevada "NH:New Hampshire" "NJ:New Jersey" "NM:New Mexico"
  "NC:North Carolina" "ND:North Dakota" OK:Oklahoma OR:Oregon "RI:Rhode Island"
  "SC:South Carolina" "SD:South Dakota" TN:Tennessee TX:Texas UT:Utah VT:Vermont
  VA:Virginia WA:Washington "WV:West Virginia" WY:Wyoming "PR:Puerto Rico" GU:Guam
  "VI:Virgin Islands" "AS:American Samoa" "MP:Northern Mariana" ON:Ontario QC:Quebec
  "BC:British Columbia")

# start_dialog <name>: the program on a copy of the sample with the 59 states, item 3,
# and the first page at its pause.
start_dialog() {
  local dir state
  dir=$(e2e_sample_copy "$1")
  for state in "${MORE_STATES[@]}"; do
    printf 'AREA %s %-19s\r\n' "${state%%:*}" "${state#*:}"
  done >>"$dir/DETAIL.TR"
  tmux_new_server
  tmux_start 80 25 "$dir" "$(e2e_program_command "$E2E_TMP/$1.status")"
  wait_for_line "$MENU_CHOICE"
  send_keys 3
  wait_for_first_page
}

wait_for_first_page() {
  wait_for_row 24 "$PAUSE"
  [[ $(screen_row 2) == "$HEADINGS" ]] || e2e_fail "the first page has no headings on row 2"
  [[ $(screen_row 15) == "$AK_ROW" ]] ||
    e2e_fail "row 15 of the first page is '$(screen_row 15)'"
}

letter_begins_the_answer() {
  e2e_case "a letter at the page's pause begins the answer"
  start_dialog letter
  send_text a
  wait_for_row 24 "$PROMPT a"
  [[ $(screen_row 15) == "$AK_ROW" ]] ||
    e2e_fail "the first page is no longer in view with the prompt"
  [[ $(cursor_position) == 23,34 ]] || e2e_fail "the cursor is at $(cursor_position), not after the a"
  e2e_pass "the prompt took the pause's place on row 24 with the a after it, the page in view"
  send_text k
  send_keys Enter
  wait_for_text "OUTPUT OPTION MENU:"
  e2e_pass "ak was taken as AK, a state of the first page"
  send_keys 4
  expect_exit "$E2E_TMP/letter.status" 0
}

improper_on_a_full_page() {
  e2e_case "a refused answer begun at the pause: an empty line, then the notice"
  start_dialog full_page
  send_text q
  wait_for_row 24 "$PROMPT q"
  send_text q
  send_keys Enter
  # The prompt stood on row 24: the empty line and the notice scroll the page by two.
  wait_for_row 24 "$IMPROPER"
  [[ $(screen_row 22) == "$PROMPT qq" && -z $(screen_row 23) && -z $(screen_row 25) ]] ||
    e2e_fail "the typed line, an empty line and the notice are not on rows 22 to 24"
  e2e_pass "the notice stands under an empty line"
  wait_for_first_page
  e2e_pass "the list starts again at its first page"
  send_text ny
  send_keys Enter
  wait_for_text "OUTPUT OPTION MENU:"
  send_keys 4
  expect_exit "$E2E_TMP/full_page.status" 0
}

other_keys_page_on() {
  e2e_case "a blank at the pause shows the next page; a refusal there has its empty line"
  start_dialog next_page
  send_keys Space
  wait_for_row 6 "$PROMPT"
  [[ $(screen_row 4) == "    QC -- Quebec              BC -- British Columbi" ]] ||
    e2e_fail "the second page's row 4 is '$(screen_row 4)'"
  e2e_pass "the second page holds the last two states"
  send_text wz
  send_keys Enter
  wait_for_row 8 "$IMPROPER"
  [[ $(screen_row 6) == "$PROMPT wz" && -z $(screen_row 7) ]] ||
    e2e_fail "no empty line between the typed line and the notice"
  e2e_pass "the notice stands under an empty line"
  wait_for_first_page
  send_keys 7 # not a letter: the next page again
  wait_for_row 6 "$PROMPT"
  send_text bc
  send_keys Enter
  wait_for_text "OUTPUT OPTION MENU:"
  e2e_pass "a digit paged on too, and bc chose a state of the second page"
  send_keys 4
  expect_exit "$E2E_TMP/next_page.status" 0
}

e2e_section letter_begins_the_answer
e2e_section improper_on_a_full_page
e2e_section other_keys_page_on
e2e_finish state_pages
