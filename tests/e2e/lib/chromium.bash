# Debian's chromium, headless, for the end-to-end scripts of the web view. Sourced after
# web.bash, once e2e_init has run:
#
#   chromium_find || exit 77         # $CHROMIUM; a SKIP line when it is not installed
#   chromium_run <what> <options...> # with a new empty profile each time
chromium_find() {
  if ! CHROMIUM=$(command -v chromium); then
    echo "SKIP: chromium is not installed (scripts/install-deps installs it)"
    return 1
  fi
}

chromium_run() {
  local what=$1 profile
  shift
  profile=$(mktemp -d "$E2E_TMP/profile.XXXXXX")
  local flags=(--headless --disable-gpu --disable-quic --no-first-run
    --disable-background-networking --disable-component-update --disable-sync
    "--user-data-dir=$profile")
  # Chromium's sandbox cannot start as root.
  [[ $(id -u) == 0 ]] && flags+=(--no-sandbox)
  timeout $((60 * E2E_TIME_SCALE)) "$CHROMIUM" "${flags[@]}" "$@" 2>"$E2E_TMP/chromium.err" ||
    web_fail "chromium ($what) failed: $(tail -n 5 "$E2E_TMP/chromium.err")"
}
