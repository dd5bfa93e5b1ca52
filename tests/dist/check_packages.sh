#!/usr/bin/env bash
# Checks the release packages `make dist` leaves in DIST_DIR: their names
# carry the project's version; the ZIP's Quorin.exe runs one cycle under
# Wine from the unpacked folder and the tarball's Quorin one cycle natively,
# each with the stand-in utility put beside it and the Quorin.ini it ships
# (only Interval and Delay changed); each Quorin.ini lists the optional keys
# with their defaults; the Debian package has the expected layout and
# control files, a unit that systemd-analyze rates at most 3.0, maintainer
# scripts that manage the service (run with recording stand-ins for
# deb-systemd-helper, deb-systemd-invoke and systemctl), and lintian finds
# no error.
#
#   tests/dist/check_packages.sh DIST_DIR LMUTIL LMUTIL_EXE
#
# LMUTIL and LMUTIL_EXE are the stand-in utility of the native and the
# Windows build. Each case works in a sandbox kept when it fails.
set -u
dist=$(cd "$1" && pwd) standin=$2 standin_exe=$3
src="$(cd "$(dirname "$0")/../.." && pwd)"
mode=linux quorin="" lmutil=""
. "$src/tests/e2e/lib.sh"
sandbox_begin dist

version=$(sed -n 's/^project(Quorin VERSION \([0-9.]*\) .*/\1/p' "$src/CMakeLists.txt")
zip="$dist/Quorin-$version-win64.zip"
tarball="$dist/Quorin-$version-linux-x86_64.tar.gz"
deb="$dist/quorin_${version}_amd64.deb"
support=(Quorin-Users.htm Quorin_Help.htm mnu_radaz.css mnu_arrow.gif mnu_blank.gif sl01.png sl02.png)

# Unpacks archive $1 into the case's sandbox $2 and sets $prog to the one
# folder it holds; the HTML directory is the shipped "html" beside it.
unpack() {
  mkdir -p "$sandbox/$2"
  (cd "$sandbox/$2" && cmake -E tar xf "$1")
  prog="$sandbox/$2/$(basename "$1" | sed 's/\.zip$//; s/\.tar\.gz$//')"
  html="$prog/html"
}

# The files every package's program directory holds, the help page naming
# this version, and no stand-in utility.
check_program_directory() {
  local f
  check "$exe in the package" test -x "$prog/$exe"
  for f in "${support[@]}" Quorin.ini; do check "$f in the package" test -s "$prog/$f"; done
  check "the help page names version $version" grep -q "Quorin $version<" "$prog/Quorin_Help.htm"
  check "no utility shipped" test ! -e "$prog/$utility"
  check "an empty html directory" test -d "$html"
}

# Puts the stand-in and the demo report beside the program and turns the
# shipped Quorin.ini into one cycle with a delay of $1 seconds.
prepare_one_cycle() {
  cp "$2" "$prog/$utility"
  cp "$src/tools/demo/lmstat-report.txt" "$prog/lmutil-report.txt"
  sed -i "s/^Interval:.*/Interval: 0/; s/^Delay:.*/Delay: $1/; s/^Sound:.*/Sound: 0/" "$prog/Quorin.ini"
}

# The pages of one cycle of the demo report, and the servers as the shipped
# Quorin.ini gives them with the separator $1.
check_one_cycle() {
  check "exit code 0 (was $rc)" test "$rc" = 0
  check "the report landed" cmp -s "$prog/lmutil-report.txt" "$html/Quorin.txt"
  check "a user of the report is on the USERS page" grep -q carla "$html/Quorin-Users.htm"
  check "the help page was copied" grep -q "Quorin $version<" "$html/Quorin_Help.htm"
  check "the utility was asked for two servers separated by '$1'" \
    grep -qF "lmstat -a -c 27000@licsrv1${1}27000@licsrv2" "$prog/lmutil-calls.txt"
}

case_names_carry_the_project_version() {
  check "the version is read from CMakeLists.txt" test -n "$version"
  local f
  for f in "$zip" "$tarball" "$deb"; do check "$(basename "$f") exists" test -s "$f"; done
  check "nothing else in $dist" test "$(ls "$dist" | wc -l)" = 3
}

# The optional keys in Quorin.ini $1, each commented out with its default,
# and the keys of $2 beyond them (UncRoot on Linux).
check_optional_keys() {
  local line
  for line in "Timeout: 300" "History: 0" "ServerState: 0" ${2:+"$2"}; do
    check "$(basename "$(dirname "$1")")'s Quorin.ini has ';    $line'" grep -q "^;    $line"$'\r\\?$' "$1"
  done
  check "$(basename "$(dirname "$1")")'s Quorin.ini has a Metrics: example" grep -q '^;    Metrics: .*quorin\.prom' "$1"
}

# Every optional key of the shipped Quorin.ini set to its default: one cycle
# must run as with none of them.
uncomment_optional_keys() {
  sed -i -E 's/^;    (Timeout|History|ServerState):/\1:/' "$prog/Quorin.ini"
}

case_windows_zip_runs_one_cycle_under_wine() {
  mode=wine exe=Quorin.exe utility=lmutil.exe
  unpack "$zip" zip
  check_program_directory
  check "README-Windows.txt names lmutil's origin and STOP" \
    grep -q 'licence server software' "$prog/README-Windows.txt"
  check "README-Windows.txt gives the task that starts Quorin at boot" \
    grep -q 'schtasks /create /tn Quorin /tr .* /sc onstart /ru .* /rp' "$prog/README-Windows.txt"
  check "the Windows Quorin.ini has CR LF line ends" grep -q $'\r$' "$prog/Quorin.ini"
  check "Quorin.exe carries no debugging sections" \
    bash -c "! x86_64-w64-mingw32-objdump -h '$prog/Quorin.exe' | grep -q debug"
  check "Quorin.exe needs no MinGW runtime DLL" \
    bash -c "! x86_64-w64-mingw32-objdump -p '$prog/Quorin.exe' | grep -qiE 'DLL Name: (libstdc|libgcc|libwinpthread)'"
  check_optional_keys "$prog/Quorin.ini"
  prepare_one_cycle 4 "$standin_exe"
  uncomment_optional_keys
  run_quorin
  check_one_cycle ";"
}

case_linux_tarball_runs_one_cycle() {
  mode=linux exe=Quorin utility=lmutil
  unpack "$tarball" tarball
  check_program_directory
  check "Quorin is stripped" bash -c "file '$prog/Quorin' | grep -q ', stripped'"
  check "libstdc++ and libgcc are linked in" \
    bash -c "! objdump -p '$prog/Quorin' | grep -qE 'NEEDED +(libstdc\+\+|libgcc_s)'"
  check_optional_keys "$prog/Quorin.ini" "UncRoot: /mnt"
  check "README-Linux.txt shows how to make the quorin user" grep -q 'adduser --system' "$prog/README-Linux.txt"
  check "README-Linux.txt has a service unit" grep -q '^   ExecStart=/opt/quorin/Quorin$' "$prog/README-Linux.txt"
  prepare_one_cycle 1 "$standin"
  uncomment_optional_keys
  run_quorin
  check_one_cycle ":"
  check "the help page has no HISTORY button with History: 0" \
    bash -c "! grep -q 'href=\"Quorin-History.htm\"' '$html/Quorin_Help.htm'"
  sed -i 's/^History: 0/History: 30/' "$prog/Quorin.ini"
  run_quorin
  check "exit code 0 with History: 30 (was $rc)" test "$rc" = 0
  check "with History: 30 the help page's bar links HISTORY as the USERS page's does" \
    bash -c "grep -q 'href=\"Quorin-History.htm\"' '$html/Quorin_Help.htm' && grep -q 'href=\"Quorin-History.htm\"' '$html/Quorin-Users.htm'"
}

# The Debian package's files, control fields and scripts.
case_debian_package_layout() {
  prog="$sandbox/deb"
  mkdir -p "$prog/root" "$prog/control"
  dpkg-deb -x "$deb" "$prog/root" && dpkg-deb -e "$deb" "$prog/control"
  local root="$prog/root" f
  check "Package quorin" test "$(dpkg-deb -f "$deb" Package)" = quorin
  check "Version $version" test "$(dpkg-deb -f "$deb" Version)" = "$version"
  check "Architecture amd64" test "$(dpkg-deb -f "$deb" Architecture)" = amd64
  check "Depends on adduser and the C library" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q adduser && dpkg-deb -f '$deb' Depends | grep -q libc6"
  check "the program in /usr/lib/quorin" test -x "$root/usr/lib/quorin/Quorin"
  for f in "${support[@]}"; do check "$f in /usr/lib/quorin" test -s "$root/usr/lib/quorin/$f"; done
  check "no utility shipped" test ! -e "$root/usr/lib/quorin/lmutil"
  check "Quorin.ini beside the program links to /etc/quorin" \
    test "$(readlink "$root/usr/lib/quorin/Quorin.ini")" = /etc/quorin/Quorin.ini
  check "Quorin.ini is a conffile" grep -qx /etc/quorin/Quorin.ini "$prog/control/conffiles"
  check "the Linux Quorin.ini separates servers with ':'" \
    grep -q '^Servers: 27000@licsrv1:27000@licsrv2' "$root/etc/quorin/Quorin.ini"
  check "the pages go to /var/lib/quorin" grep -q '^HtmlPath: /var/lib/quorin$' "$root/etc/quorin/Quorin.ini"
  check "the HTML directory is shipped" test -d "$root/var/lib/quorin"
  check_optional_keys "$root/etc/quorin/Quorin.ini" "UncRoot: /mnt"
  check "the Metrics: example is a file the service may write" \
    grep -q '^;    Metrics: /var/lib/quorin/quorin.prom$' "$root/etc/quorin/Quorin.ini"
  check "copyright and changelog" \
    test -s "$root/usr/share/doc/quorin/copyright" -a -s "$root/usr/share/doc/quorin/changelog.gz"
  check "the README in /usr/share/doc/quorin" \
    bash -c "zcat '$root/usr/share/doc/quorin/README.md.gz' | grep -q '^## Installing on Linux'"
  check "Depends on init-system-helpers for deb-systemd-helper" \
    bash -c "dpkg-deb -f '$deb' Depends | grep -q init-system-helpers"
  check_debian_unit "$root/lib/systemd/system/quorin.service"
  check_debian_scripts "$prog/control"
}

check_debian_unit() {
  check "quorin.service runs the program" grep -qx 'ExecStart=/usr/lib/quorin/Quorin' "$1"
  check "quorin.service stops it with STOP" grep -qx 'ExecStop=/usr/lib/quorin/Quorin STOP' "$1"
  check "quorin.service runs as quorin" grep -qx 'User=quorin' "$1"
  check_unit_hardening "$1"
}

# The unit's sandbox rated by systemd-analyze (0 safest, 10 least safe), and
# what Quorin needs of it kept: the network for lmutil, its HTML directory
# writable, /mnt (UncRoot) visible, /proc/locks for STOP.
check_unit_hardening() {
  local analysis rating exposure complaint
  analysis=$(systemd-analyze security --offline=true "$1" 2>&1)
  rating=$(grep 'Overall exposure level' <<<"$analysis")
  exposure=$(sed -n 's/.*: \([0-9]*\.[0-9]\) .*/\1/p' <<<"$rating")
  complaint=$(grep -m1 'quorin.service:[0-9]*:' <<<"$analysis")
  echo "    ${rating#→ }"
  check "systemd takes every line of the unit (${complaint:-no complaint})" test -z "$complaint"
  check "systemd-analyze rates the unit (${exposure:-no figure})" test -n "$exposure"
  check "the unit's exposure $exposure is at most 3.0" test "$(tr -d . <<<"${exposure:-99.9}")" -le 30
  check "the unit writes /var/lib/quorin" grep -qx 'ReadWritePaths=/var/lib/quorin' "$1"
  check "the unit lets lmutil reach the servers" \
    bash -c "grep -q '^RestrictAddressFamilies=.*AF_INET .*AF_INET6' '$1' && ! grep -q '^PrivateNetwork=yes' '$1' && ! grep -q '^IPAddressDeny=' '$1'"
  check "the unit leaves /mnt and /proc/locks readable" \
    bash -c "! grep -qE '^(InaccessiblePaths|TemporaryFileSystem|ProcSubset=pid)' '$1'"
}

check_debian_scripts() {
  local script
  for script in postinst prerm postrm; do
    check "$script is executable" test -x "$1/$script"
    check "$script is valid sh" sh -n "$1/$script"
    check "$script stops at the first error" grep -qx 'set -e' "$1/$script"
  done
  check "postinst makes the system user" grep -q 'adduser --system' "$1/postinst"
  check "postinst gives it the HTML directory" grep -q 'chown quorin:quorin /var/lib/quorin' "$1/postinst"
  check "postrm removes the pages only on purge" grep -q '"$1" = purge' "$1/postrm"
}

# The maintainer scripts of the package, run as dpkg runs them with their
# system paths (/etc/quorin, /var/lib/quorin, /run/systemd/system) moved
# into $system and stand-ins on the PATH that record every call to
# $system/calls: deb-systemd-helper answers "debian-installed" and
# "was-enabled" with $installed and $enabled (0 yes, 1 no).
prepare_scripts() {
  system="$prog/system" stubs="$prog/stubs"
  rm -rf "$system" && mkdir -p "$system/etc/quorin" "$system/var/lib/quorin" "$stubs"
  local script name
  for script in postinst prerm postrm; do
    sed -e "s#/run/systemd/system#$system/run/systemd/system#g" \
        -e "s#/var/lib/quorin#$system/var/lib/quorin#g" -e "s#/etc/quorin#$system/etc/quorin#g" \
        "$prog/control/$script" > "$prog/$script"
  done
  for name in deb-systemd-helper deb-systemd-invoke systemctl adduser getent chown; do
    printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$name" "$system" > "$stubs/$name"
  done
  cat >> "$stubs/deb-systemd-helper" <<'STUB'
case "$1 $2" in
  "debian-installed "*) exit "${installed:-1}" ;;
  "--quiet was-enabled") exit "${enabled:-1}" ;;
esac
STUB
  printf '#!/bin/sh\necho "getent $*" >> "%s/calls"\nexit 2\n' "$system" > "$stubs/getent"
  chmod +x "$stubs"/*
}

# Runs maintainer script $1 with the arguments after it; the calls it made
# are in $calls, one a line.
run_script() {
  local script=$1; shift
  : > "$system/calls"
  PATH="$stubs:$PATH" installed=${installed:-1} enabled=${enabled:-1} sh "$prog/$script" "$@"
  script_rc=$?
  calls=$(cat "$system/calls")
}

# Checks that the script of the last run_script ended well and made exactly
# the calls given, one an argument.
check_calls() {
  local what=$1; shift
  local expected
  expected=$(printf '%s\n' "$@")
  check "$what: exit 0 (was $script_rc)" test "$script_rc" = 0
  check "$what: the calls were as expected, not: ${calls//$'\n'/ | }" test "$calls" = "${expected%$'\n'}"
}

case_debian_scripts_manage_the_service() {
  prog="$sandbox/scripts"
  mkdir -p "$prog/control" && dpkg-deb -e "$deb" "$prog/control"
  prepare_scripts
  local unit=quorin.service user="adduser --system --group --quiet --home $system/var/lib/quorin --no-create-home quorin"
  local own="chown quorin:quorin $system/var/lib/quorin" state="deb-systemd-helper update-state $unit"
  local asked="deb-systemd-helper debian-installed $unit" reload="systemctl --system daemon-reload"

  mkdir -p "$system/run/systemd/system"
  installed=1 enabled=1 run_script postinst configure
  check_calls "install: user made, service left disabled and stopped" \
    "getent passwd quorin" "$user" "$own" "$asked" "$state" "$reload"
  installed=0 enabled=1 run_script prerm upgrade "$version"
  check_calls "upgrade, prerm: the service runs on" 
  installed=0 enabled=0 run_script postinst configure 0.9
  check_calls "upgrade of an enabled service: enabled again and restarted when running" \
    "getent passwd quorin" "$user" "$own" "$asked" "deb-systemd-helper --quiet was-enabled $unit" \
    "deb-systemd-helper enable $unit" "$state" "$reload" "deb-systemd-invoke try-restart $unit"
  installed=0 enabled=1 run_script postinst configure 0.9
  check_calls "upgrade of a disabled service: stays disabled" \
    "getent passwd quorin" "$user" "$own" "$asked" "deb-systemd-helper --quiet was-enabled $unit" \
    "$state" "$reload" "deb-systemd-invoke try-restart $unit"
  run_script prerm remove
  check_calls "remove: the service stopped before its files go" "deb-systemd-invoke stop $unit"
  run_script postrm remove
  check_calls "remove, postrm: systemd forgets the unit" "$reload"

  rm -rf "$system/run/systemd"
  installed=0 enabled=0 run_script postinst configure 0.9
  check_calls "upgrade without systemd: links kept, nothing started" \
    "getent passwd quorin" "$user" "$own" "$asked" "deb-systemd-helper --quiet was-enabled $unit" \
    "deb-systemd-helper enable $unit" "$state"
  run_script prerm remove
  check_calls "remove without systemd: nothing to stop"
  run_script postrm remove
  check_calls "remove without systemd: nothing to reload"
}

# Purge takes the configuration and what the package and the program put in
# /var/lib/quorin, and keeps the usage logs and the usage history.
case_debian_purge_keeps_the_logs_and_history() {
  prog="$sandbox/purge"
  mkdir -p "$prog/control" && dpkg-deb -e "$deb" "$prog/control"
  prepare_scripts
  local pages="$system/var/lib/quorin" f
  local gone=(Quorin-Servers.htm Quorin-Products.htm Quorin-Users.htm Quorin-Vault.htm
              Quorin-History.htm "${support[@]}" Quorin.bat Quorin.txt quorin.prom quorin.prom.tmp)
  local kept=(z_Log_2026-12-01.log z_Log_2026-12-17.log Quorin-History-2026-11.txt
              Quorin-History-2026-12.txt Quorin-History.csv)
  for f in "${gone[@]}" "${kept[@]}"; do echo x > "$pages/$f"; done
  echo "Servers: 27000@lic1" > "$system/etc/quorin/Quorin.ini"
  touch "$system/etc/quorin/Quorin.ini.dpkg-old"

  run_script postrm purge
  check_calls "purge: the service's links forgotten" "deb-systemd-helper purge quorin.service"
  check "purge removes /etc/quorin" test ! -e "$system/etc/quorin"
  for f in "${gone[@]}"; do check "purge removes $f" test ! -e "$pages/$f"; done
  for f in "${kept[@]}"; do check "purge keeps $f" test -s "$pages/$f"; done

  for f in "${kept[@]}"; do rm "$pages/$f"; done
  run_script postrm purge
  check "purge of a directory that holds nothing else removes it" test ! -e "$pages"
  run_script postrm purge
  check "purge again, with nothing left: exit 0 (was $script_rc)" test "$script_rc" = 0
}

# The script that case_debian_package_in_a_throwaway_root runs in a mount
# namespace of its own: the machine's root as the lower layer of an overlay
# at $root, so that dpkg, adduser and deb-systemd-helper run for real in a
# chroot and every change they make lands in $layer. systemd seems to run
# there (/run/systemd/system); systemctl is a stand-in that records its
# calls. After each step the state that matters goes to $prog/<step>.txt.
throwaway_root_script() {
  cat <<'SCRIPT'
set -u
mkdir -p "$layer/upper" "$layer/work" "$root"
mount -t overlay overlay -o "lowerdir=/,upperdir=$layer/upper,workdir=$layer/work" "$root" || exit 3
mount --rbind /dev "$root/dev" && mount -t proc proc "$root/proc" || exit 3
mkdir -p "$root/run/systemd/system" "$root/usr/local/sbin"
printf '#!/bin/sh\necho "systemctl $*" >> /systemctl-calls\n' > "$root/usr/local/sbin/systemctl"
printf '#!/bin/sh\nexit 0\n' > "$root/usr/sbin/policy-rc.d"
chmod +x "$root/usr/local/sbin/systemctl" "$root/usr/sbin/policy-rc.d"
cp "$deb" "$root/old.deb" && cp "$new_deb" "$root/new.deb"
state() {
  { echo "rc $1"; cat "$root/systemctl-calls" 2>/dev/null
    chroot "$root" getent passwd quorin >/dev/null && echo "user quorin"
    chroot "$root" dpkg-query -W -f='status ${db:Status-Abbrev} ${Version}\n' quorin 2>/dev/null
    [ -L "$root/etc/systemd/system/multi-user.target.wants/quorin.service" ] && echo enabled
    [ -d "$root/var/lib/quorin" ] && chroot "$root" stat -c 'pages %U' /var/lib/quorin
    ls "$root/var/lib/quorin" "$root/etc/quorin" "$root/usr/lib/quorin" 2>/dev/null | sed 's/^/file /'
    grep -h '^Servers:' "$root/etc/quorin/Quorin.ini" 2>/dev/null
  } > "$prog/$2.txt"
  rm -f "$root/systemctl-calls"
}
chroot "$root" dpkg -i /old.deb > "$prog/dpkg.txt" 2>&1; state $? install
# The administrator sets the servers, enables the service, and Quorin runs.
sed -i 's/^Servers:.*/Servers: 27000@site/' "$root/etc/quorin/Quorin.ini"
chroot "$root" /usr/bin/systemctl --root=/ --quiet enable quorin.service
for f in Quorin-Users.htm Quorin_Help.htm Quorin.bat Quorin.txt z_Log_2026-12-17.log \
         Quorin-History-2026-12.txt Quorin-History.csv; do echo x > "$root/var/lib/quorin/$f"; done
rm -f "$root/systemctl-calls"
chroot "$root" dpkg -i /new.deb >> "$prog/dpkg.txt" 2>&1; state $? upgrade
chroot "$root" dpkg -r quorin >> "$prog/dpkg.txt" 2>&1; state $? remove
chroot "$root" dpkg -P quorin >> "$prog/dpkg.txt" 2>&1; state $? purge
SCRIPT
}

# A real install, upgrade, removal and purge with dpkg, where the machine
# allows a mount namespace and an overlay (as root); skipped elsewhere.
case_debian_package_in_a_throwaway_root() {
  prog="$sandbox/real"
  mkdir -p "$prog/unpacked"
  dpkg-deb -R "$deb" "$prog/unpacked"
  sed -i "s/^Version: .*/Version: $version+1/" "$prog/unpacked/DEBIAN/control"
  dpkg-deb --root-owner-group -b "$prog/unpacked" "$prog/new.deb" >/dev/null
  throwaway_root_script > "$prog/throwaway.sh"
  deb=$deb new_deb="$prog/new.deb" prog=$prog root="$prog/root" layer="$prog/layer" \
    unshare -m bash "$prog/throwaway.sh" > "$prog/unshare.txt" 2>&1
  local unshare_rc=$?
  if [ "$unshare_rc" = 3 ] || [ ! -s "$prog/install.txt" ]; then
    echo "    skipped: no mount namespace with an overlay here ($(head -1 "$prog/unshare.txt"))"
    return
  fi
  local has=(grep -qx) lacks=(bash -c '! grep -qx "$0" "$1"')
  check "install: exit 0" "${has[@]}" "rc 0" "$prog/install.txt"
  check "install: the user quorin made" "${has[@]}" "user quorin" "$prog/install.txt"
  check "install: quorin owns /var/lib/quorin" "${has[@]}" "pages quorin" "$prog/install.txt"
  check "install: the service left disabled" "${lacks[@]}" enabled "$prog/install.txt"
  check "install: nothing started" "${lacks[@]}" ".*start.*" "$prog/install.txt"
  check "upgrade: exit 0" "${has[@]}" "rc 0" "$prog/upgrade.txt"
  check "upgrade: the new version installed" "${has[@]}" "status ii  $version+1" "$prog/upgrade.txt"
  check "upgrade: a running service restarted" "${has[@]}" "systemctl .*try-restart quorin.service" "$prog/upgrade.txt"
  check "upgrade: the service still enabled" "${has[@]}" enabled "$prog/upgrade.txt"
  check "upgrade: the edited Quorin.ini kept" "${has[@]}" "Servers: 27000@site" "$prog/upgrade.txt"
  check "remove: exit 0" "${has[@]}" "rc 0" "$prog/remove.txt"
  check "remove: the service stopped" "${has[@]}" "systemctl .*stop quorin.service" "$prog/remove.txt"
  check "remove: the program gone" "${lacks[@]}" "file Quorin" "$prog/remove.txt"
  check "remove: Quorin.ini kept" "${has[@]}" "Servers: 27000@site" "$prog/remove.txt"
  check "purge: exit 0" "${has[@]}" "rc 0" "$prog/purge.txt"
  check "purge: Quorin.ini gone" "${lacks[@]}" "file Quorin.ini" "$prog/purge.txt"
  check "purge: the pages gone" "${lacks[@]}" "file Quorin-Users.htm" "$prog/purge.txt"
  check "purge: the service's links gone" "${lacks[@]}" enabled "$prog/purge.txt"
  local f
  for f in z_Log_2026-12-17.log Quorin-History-2026-12.txt Quorin-History.csv; do
    check "purge: $f kept" "${has[@]}" "file $f" "$prog/purge.txt"
  done
  [ "$case_ok" = 1 ] || sed 's/^/    dpkg: /' "$prog/dpkg.txt"
}

case_debian_package_passes_lintian() {
  prog="$sandbox/lintian"
  mkdir -p "$prog"
  lintian --fail-on error "$deb" > "$prog/lintian.txt" 2>&1
  local lintian_rc=$?
  check "lintian reports no error (exit $lintian_rc)" test "$lintian_rc" = 0
  check "no E: line" bash -c "! grep -q '^E:' '$prog/lintian.txt'"
  [ "$case_ok" = 1 ] || sed 's/^/    lintian: /' "$prog/lintian.txt"
}

run_case case_names_carry_the_project_version
run_case case_windows_zip_runs_one_cycle_under_wine
run_case case_linux_tarball_runs_one_cycle
run_case case_debian_package_layout
run_case case_debian_scripts_manage_the_service
run_case case_debian_purge_keeps_the_logs_and_history
run_case case_debian_package_in_a_throwaway_root
run_case case_debian_package_passes_lintian
mode=linux
sandbox_end check_packages
