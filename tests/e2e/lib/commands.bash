# Shared helpers for the end-to-end scripts that run the program's commands without a
# terminal. Sourced after tmux.bash, once e2e_init has run:
#   source "$(dirname "${BASH_SOURCE[0]}")/lib/commands.bash"
#   E2E_RUN_DIR=$E2E_TMP/elsewhere    # the working directory of every run

# run <name> <argument...>: runs the program in $E2E_RUN_DIR without a terminal; its
# standard output in $E2E_TMP/<name>.out, standard error in <name>.err, status in $status.
run() {
  local name=$1
  shift
  status=0
  (cd "$E2E_RUN_DIR" && "$E2E_BIN" "$@" </dev/null >"$E2E_TMP/$name.out" \
    2>"$E2E_TMP/$name.err") || status=$?
}

# expect_status <wanted> <name>
expect_status() {
  [[ $status == "$1" ]] ||
    e2e_fail "status $status, wanted $1; stderr: '$(cat "$E2E_TMP/$2.err")'"
}

# expect_err <name> <text>: standard error is exactly the text and a line end.
expect_err() { expect_file_content "$E2E_TMP/$1.err" "$2"$'\n' "standard error"; }
