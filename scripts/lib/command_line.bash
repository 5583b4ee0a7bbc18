# Sourced by the scripts of the tree, first thing, as
#   source "<path to>/scripts/lib/command_line.bash"
#   script_options "<the options the script takes>" "$@"
# --help (or -h) prints the script's opening comment and ends it with status 0; any other
# word that starts with "-" and is not one of its options is a usage error: the reason
# and the usage lines of that comment on standard error, status 2. Nothing has run yet.
script_options() {
  local accepted=" $1 " word usage
  shift
  for word in "$@"; do
    case $word in
      -h | --help)
        sed -n '2,/^[^#]/{/^[^#]/d; s/^# \{0,1\}//; p}' "$0"
        exit 0
        ;;
      -*)
        [[ $accepted == *" $word "* ]] && continue
        usage=$(sed -n '2,/^[^#]/{s/^#   \(\(scripts\|bench\)\/.*\)/\1/p}' "$0")
        [[ -n $usage ]] || usage=$(basename "$(dirname "$0")")/$(basename "$0")
        printf '%s: unknown option %s\n' "$(basename "$0")" "$word" >&2
        sed '1s/^/usage: /; 2,$s/^/       /' <<<"$usage" >&2
        exit 2
        ;;
    esac
  done
}
