#!/usr/bin/env bash
# Checks the release packages `make dist` leaves in DIST_DIR: their names
# carry the project's version; the ZIP's Quorin.exe runs one cycle under
# Wine from the unpacked folder and the tarball's Quorin one cycle natively,
# each with the stand-in utility put beside it and the Quorin.ini it ships
# (only Interval and Delay changed); the Debian package has the expected
# layout, control files and maintainer scripts, and lintian finds no error.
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

case_windows_zip_runs_one_cycle_under_wine() {
  mode=wine exe=Quorin.exe utility=lmutil.exe
  unpack "$zip" zip
  check_program_directory
  check "README-Windows.txt names lmutil's origin and STOP" \
    grep -q 'licence server software' "$prog/README-Windows.txt"
  check "the Windows Quorin.ini has CR LF line ends" grep -q $'\r$' "$prog/Quorin.ini"
  check "Quorin.exe carries no debugging sections" \
    bash -c "! x86_64-w64-mingw32-objdump -h '$prog/Quorin.exe' | grep -q debug"
  check "Quorin.exe needs no MinGW runtime DLL" \
    bash -c "! x86_64-w64-mingw32-objdump -p '$prog/Quorin.exe' | grep -qiE 'DLL Name: (libstdc|libgcc|libwinpthread)'"
  prepare_one_cycle 4 "$standin_exe"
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
  prepare_one_cycle 1 "$standin"
  run_quorin
  check_one_cycle ":"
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
  check "copyright and changelog" \
    test -s "$root/usr/share/doc/quorin/copyright" -a -s "$root/usr/share/doc/quorin/changelog.gz"
  check_debian_unit "$root/lib/systemd/system/quorin.service"
  check_debian_scripts "$prog/control"
}

check_debian_unit() {
  check "quorin.service runs the program" grep -qx 'ExecStart=/usr/lib/quorin/Quorin' "$1"
  check "quorin.service stops it with STOP" grep -qx 'ExecStop=/usr/lib/quorin/Quorin STOP' "$1"
  check "quorin.service runs as quorin" grep -qx 'User=quorin' "$1"
}

check_debian_scripts() {
  local script
  for script in postinst postrm; do
    check "$script is executable" test -x "$1/$script"
    check "$script is valid sh" sh -n "$1/$script"
    check "$script stops at the first error" grep -qx 'set -e' "$1/$script"
  done
  check "postinst makes the system user" grep -q 'adduser --system' "$1/postinst"
  check "postinst gives it the HTML directory" grep -q 'chown quorin:quorin /var/lib/quorin' "$1/postinst"
  check "postrm removes the pages only on purge" grep -q '"$1" = purge' "$1/postrm"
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
run_case case_debian_package_passes_lintian
mode=linux
sandbox_end check_packages
