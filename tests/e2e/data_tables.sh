#!/usr/bin/env bash
# End to end: the data kept as tables, with the real binary on the real file system.
# export with a relative -C and OUTDIR; import into a release of its own, its files and
# their .bak copies, the permission bits kept, the reports the same; an import the check
# finds an error in puts the earlier release back; a fault leaves every file as it was;
# a data file that is a link is written through it; a spreadsheet form that unzip reads.
#
#   bash data_tables.sh <path-to-ona-tariff> <path-to-sample-dir>
source "$(dirname "${BASH_SOURCE[0]}")/lib/tmux.bash"
e2e_init "$@"

source "$(dirname "${BASH_SOURCE[0]}")/lib/commands.bash"
E2E_RUN_DIR=$E2E_TMP
e2e_sample_copy data >/dev/null
mkdir -p "$E2E_TMP/tables" "$E2E_TMP/release"
cp "$E2E_SAMPLE/INTRO" "$E2E_TMP/release/"
sums() { (cd "$1" && md5sum -- *); }

e2e_case "export from a relative -C into a relative OUTDIR"
run export -C data export ../tables
expect_status 0 export
expect_file_content "$E2E_TMP/export.err" "" "standard error"
[[ $(cd "$E2E_TMP/tables" && echo *) == "company.csv references.csv services.csv states.csv tariffs.csv" ]] ||
  e2e_fail "the tables are $(cd "$E2E_TMP/tables" && echo *)"
expect_file_content "$E2E_TMP/tables/company.csv" \
  $'holding,operating,statusDate\r\nMeridian Holdings,Lakeshore Bell,09/30/91\r\n' "company.csv"
e2e_pass "five tables"

e2e_case "import into a release of its own; the reports print the same"
echo "an earlier release" >"$E2E_TMP/release/MASTER.TR"
chmod 640 "$E2E_TMP/release/MASTER.TR"
run import -C release import ../tables
expect_status 0 import
expect_file_content "$E2E_TMP/import.out" $'no findings in 4 files\n' "the check's report"
[[ $(cd "$E2E_TMP/release" && echo *) == "DETAIL.TR INTRO MASTER.SVC MASTER.TR MASTER.TR.bak" ]] ||
  e2e_fail "the release holds $(cd "$E2E_TMP/release" && echo *)"
expect_file_content "$E2E_TMP/release/MASTER.TR.bak" $'an earlier release\n' "MASTER.TR.bak"
[[ $(stat -c %a "$E2E_TMP/release/MASTER.TR") == 640 ]] ||
  e2e_fail "MASTER.TR has mode $(stat -c %a "$E2E_TMP/release/MASTER.TR"), not the earlier 640"
for words in "report all" "report all --format json" "list services" "report coverage"; do
  # shellcheck disable=SC2086
  cmp -s <("$E2E_BIN" -C "$E2E_TMP/data" $words) <("$E2E_BIN" -C "$E2E_TMP/release" $words) ||
    e2e_fail "$words prints otherwise after the round trip"
done
e2e_pass "the same reports"

e2e_case "a fault in a table: the release as it was"
before=$(sums "$E2E_TMP/release")
cp -R "$E2E_TMP/tables" "$E2E_TMP/faulty"
printf 'state,tariff,name\r\nNY,01,One\r\n' >"$E2E_TMP/faulty/tariffs.csv"
run faulty -C release import ../faulty
expect_status 1 faulty
expect_err faulty $'tariffs.csv:2:4: error: tariff "01" is not 3 digits\nona-tariff: nothing imported: 1 error'
[[ $(sums "$E2E_TMP/release") == "$before" ]] || e2e_fail "the release changed"
e2e_pass "nothing written"

e2e_case "an error of the check puts the earlier release back"
printf 'state,service,slot1,slot2,slot3,slot4\r\nNY,1010,999,,,\r\n' >"$E2E_TMP/faulty/references.csv"
cp "$E2E_TMP/tables/tariffs.csv" "$E2E_TMP/faulty/"
release() { (cd "$E2E_TMP/release" && md5sum DETAIL.TR INTRO MASTER.SVC MASTER.TR); }
before=$(release)
run unknown -C release import ../faulty
expect_status 1 unknown
grep -q '^DETAIL.TR:3:11: error: tariff NY:999 is not in MASTER.TR' "$E2E_TMP/unknown.out" ||
  e2e_fail "the check's finding is missing: $(cat "$E2E_TMP/unknown.out")"
expect_err unknown "ona-tariff: the imported release has errors: the earlier release is back in place"
[[ $(release) == "$before" ]] || e2e_fail "the earlier release is not back"
[[ $(cd "$E2E_TMP/release" && echo *) == "DETAIL.TR INTRO MASTER.SVC MASTER.TR" ]] ||
  e2e_fail "the release holds $(cd "$E2E_TMP/release" && echo *)"
e2e_pass "back in place"

e2e_case "data files that are links: written through them, the earlier bytes kept beside their files"
mkdir -p "$E2E_TMP/linked" "$E2E_TMP/store"
cp "$E2E_SAMPLE/INTRO" "$E2E_TMP/linked/"
echo "an earlier detail" >"$E2E_TMP/store/detail.tr"
ln -s ../store/detail.tr "$E2E_TMP/linked/DETAIL.TR"
run linked -C linked import ../tables
expect_status 0 linked
[[ -L "$E2E_TMP/linked/DETAIL.TR" ]] || e2e_fail "DETAIL.TR is no longer a link"
cmp -s "$E2E_TMP/store/detail.tr" "$E2E_TMP/release/DETAIL.TR" ||
  e2e_fail "the link's file does not hold the imported DETAIL.TR"
expect_file_content "$E2E_TMP/store/detail.tr.bak" $'an earlier detail\n' "detail.tr.bak"
[[ $(cd "$E2E_TMP/linked" && echo *) == "DETAIL.TR INTRO MASTER.SVC MASTER.TR" ]] ||
  e2e_fail "the release holds $(cd "$E2E_TMP/linked" && echo *)"
e2e_pass "through the link"

e2e_case "a spreadsheet"
run xlsx -C data report coverage --format xlsx -o ../coverage.xlsx
expect_status 0 xlsx
unzip -p "$E2E_TMP/coverage.xlsx" xl/worksheets/sheet1.xml | grep -q '<c r="A2" t="inlineStr"><is><t>1010</t></is></c>' ||
  e2e_fail "the sheet's first code is not the text 1010"
e2e_pass "unzip reads it"
