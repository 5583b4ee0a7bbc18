#!/usr/bin/env bash
# The Debian package: cpack -G DEB from the program's build directory (its output in a
# scratch directory), the package's files and control fields as dpkg-deb reads them,
# lintian's verdict on it, and the unpacked program run on a copy of the sample data.
#
#   bash package.sh <path-to-ona-tariff> <path-to-sample-dir>
set -euo pipefail
[[ $# == 2 ]] || { echo "usage: $0 <path-to-ona-tariff> <path-to-sample-dir>" >&2; exit 2; }
bin=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sample=$(cd "$2" && pwd)
doc=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../doc" && pwd)
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The build directory: the nearest one above the program that holds CPack's configuration.
build=$(dirname "$bin")
while [[ ! -f $build/CPackConfig.cmake ]]; do
  [[ $build != / ]] || fail "no CPackConfig.cmake in a directory above $bin"
  build=$(dirname "$build")
done

tmp=$(mktemp -d "${TMPDIR:-/tmp}/ona-package.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

echo "--- cpack -G DEB with $build/CPackConfig.cmake"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/out" >"$tmp/cpack.log" 2>&1 ||
  fail "cpack failed: $(cat "$tmp/cpack.log")"
debs=("$tmp"/out/*.deb)
[[ ${#debs[@]} == 1 && -f ${debs[0]} ]] || fail "cpack made ${#debs[@]} packages: ${debs[*]}"
deb=${debs[0]}
field() { dpkg-deb -f "$deb" "$1"; }
version=$(field Version)
arch=$(dpkg --print-architecture)
[[ $(basename "$deb") == "ona-tariff_${version}_${arch}.deb" ]] ||
  fail "the package is named $(basename "$deb"), wanted ona-tariff_${version}_${arch}.deb"
echo "ok: $(basename "$deb")"

echo "--- the files: exactly the program, its manual page, its completion, its systemd unit, its copyright file and its changelog, owned by root"
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k 3 >"$tmp/files"
cat >"$tmp/wanted" <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/ona-tariff
drwxr-xr-x root/root ./usr/lib/
drwxr-xr-x root/root ./usr/lib/systemd/
drwxr-xr-x root/root ./usr/lib/systemd/system/
-rw-r--r-- root/root ./usr/lib/systemd/system/ona-tariff.service
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/ona-tariff
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/ona-tariff/
-rw-r--r-- root/root ./usr/share/doc/ona-tariff/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/ona-tariff/copyright
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/ona-tariff.1.gz
EOF
diff -u "$tmp/wanted" "$tmp/files" || fail "the package's file list differs (- wanted, + found)"
echo "ok: $(grep -c '^-' "$tmp/files") files"

echo "--- the control fields"
[[ $(field Package) == ona-tariff ]] || fail "Package is '$(field Package)'"
[[ $(field Architecture) == "$arch" ]] || fail "Architecture is '$(field Architecture)'"
[[ $(field Section) == utils ]] || fail "Section is '$(field Section)'"
[[ $(field Maintainer) == *?\ \<?*@?*\> ]] || fail "Maintainer is '$(field Maintainer)'"
[[ -n $(field Description) ]] || fail "there is no Description"
depends=$(field Depends)
# Each package named in Depends, without its version.
depends_names=" $(sed 's/(.*)//; s/[[:space:]]//g' <<<"${depends//[,|]/$'\n'}" | xargs) "
[[ $depends_names == *" libncursesw6 "* ]] || fail "Depends does not name libncursesw6: $depends"
echo "ok: Package ona-tariff, Version $version, Depends: $depends"

echo "--- lintian: no error"
command -v lintian >/dev/null || fail "lintian is not installed (scripts/install-deps installs it)"
status=0
lintian --fail-on error --display-level '>=pedantic' "$deb" >"$tmp/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges is not recommended!$' "$tmp/lintian.log" || true
[[ $status == 0 ]] || fail "lintian ended with status $status"
echo "ok: lintian reports no error"

echo "--- unpacked: the files as built, and the program runs"
dpkg-deb -x "$deb" "$tmp/root"
program=$tmp/root/usr/bin/ona-tariff
zcat "$tmp/root/usr/share/man/man1/ona-tariff.1.gz" | cmp -s - "$doc/ona-tariff.1" ||
  fail "the packaged manual page is not doc/ona-tariff.1"
cmp -s "$tmp/root/usr/share/bash-completion/completions/ona-tariff" \
  "$doc/ona-tariff.bash-completion" ||
  fail "the packaged completion is not doc/ona-tariff.bash-completion"
cmp -s "$tmp/root/usr/share/doc/ona-tariff/copyright" "$doc/copyright" ||
  fail "the packaged copyright file is not doc/copyright"
# The changelog is signed by the maintainer the Maintainer field names, and its latest
# entry is the package's version.
maintainer=$(field Maintainer)
zcat "$tmp/root/usr/share/doc/ona-tariff/changelog.gz" >"$tmp/changelog"
changelog=$(<"$doc/changelog.in")
printf '%s\n' "${changelog//@ONA_MAINTAINER@/$maintainer}" | cmp -s - "$tmp/changelog" ||
  fail "the packaged changelog is not doc/changelog.in signed by '$maintainer'"
[[ $(head -n 1 "$tmp/changelog") == "ona-tariff ($version) "* ]] ||
  fail "the changelog's latest entry is '$(head -n 1 "$tmp/changelog")', not version $version"
# The unit runs the packaged program on the loopback address; nothing enables it.
sed 's|@ONA_BINDIR@|/usr/bin|g' "$doc/ona-tariff.service.in" |
  cmp -s - "$tmp/root/usr/lib/systemd/system/ona-tariff.service" ||
  fail "the packaged unit is not doc/ona-tariff.service.in for /usr/bin"
grep -qx 'ExecStart=/usr/bin/ona-tariff -C /srv/ona-tariff serve --listen 127.0.0.1:8080' \
  "$tmp/root/usr/lib/systemd/system/ona-tariff.service" || fail "the unit's ExecStart is not as wanted"
dpkg-deb -e "$deb" "$tmp/control"
for script in preinst postinst prerm postrm; do
  [[ ! -e $tmp/control/$script ]] || fail "the package has a $script script"
done
# Every shared library the unpacked program links comes from a package that Depends
# names; one it loads only through another library (libmicrohttpd's TLS libraries) comes
# from a package that those depend on in turn, as the installed packages declare it.
closure=" "
queue=($depends_names)
while ((${#queue[@]} > 0)); do
  package=${queue[0]}
  queue=("${queue[@]:1}")
  [[ $closure == *" $package "* ]] && continue
  closure+="$package "
  queue+=($(dpkg-query -W -f='${Depends}, ${Pre-Depends}' "$package" 2>/dev/null |
    sed 's/([^)]*)//g; s/|/,/g; s/:any//g' | tr ',' '\n' | sed 's/[[:space:]]//g'))
done
linked=" $(readelf -d "$program" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | xargs) "
while read -r library; do
  owners=""
  for path in "$library" "${library#/usr}" "/usr$library"; do  # /lib is /usr/lib
    owners=$(dpkg -S "$path" 2>/dev/null | cut -d: -f1 | tr ',' '\n' | sed 's/[[:space:]]//g') &&
      break
  done
  wanted=$closure
  [[ $linked == *" $(basename "$library") "* ]] && wanted=$depends_names
  declared=no
  for owner in $owners; do
    [[ $wanted == *" $owner "* ]] && declared=yes
  done
  [[ $declared == yes ]] ||
    fail "the program loads $library (from: $(xargs <<<"$owners")), which Depends does not bring"
done < <(ldd "$program" | awk '$2 == "=>" && $3 ~ /^\// { print $3 }')

status=0
out=$(cd / && "$program" --version 2>&1) || status=$?
[[ $status == 0 && $out == "ona-tariff $version" ]] ||
  fail "'ona-tariff --version' printed '$out' with status $status, wanted 'ona-tariff $version', 0"
echo "ok: $out"

cp -R "$sample" "$tmp/data"
status=0
out=$(cd / && "$program" -C "$tmp/data" check 2>&1) || status=$?
[[ $status == 0 ]] || fail "'ona-tariff -C <sample> check' ended with status $status: $out"
echo "ok: the sample checks clean: $(tail -n 1 <<<"$out")"
